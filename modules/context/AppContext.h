#pragma once
// The one session record of the process: who is signed in, which event is
// worked on, the version the request headers announce, and the role ranking.
// Written on the GUI thread; pool threads read it, so every access copies
// under the lock and a reader sees a value whole, old or new.
#include "modules/localization/Localization.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <utility>

class AppContext
{
public:
    // The process-wide instance, made on first use.
    static AppContext &instance();

    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // Role ranking, lowest first.
    static const QStringList &USER_ROLE();

    // Records: null means "no value".
    nlohmann::ordered_json current_user() const;
    void set_current_user(const nlohmann::ordered_json &user);
    nlohmann::ordered_json current_event() const;
    void set_current_event(const nlohmann::ordered_json &event);
    nlohmann::ordered_json user_events() const;
    void set_user_events(const nlohmann::ordered_json &events);
    bool isMainUser() const;
    void set_isMainUser(bool value);
    // Null QString until the main window sets it.
    QString app_version() const;
    void set_app_version(const QString &version);

    // Slots that no part of the program fills.
    nlohmann::ordered_json USERDATA() const;
    nlohmann::ordered_json EVENTDATA() const;
    nlohmann::ordered_json CUSTTYPEDATA() const;
    nlohmann::ordered_json OPTION1DATA() const;
    nlohmann::ordered_json GATEDATA() const;
    nlohmann::ordered_json settings() const;
    QVariant database() const;
    nlohmann::ordered_json cache() const;
    nlohmann::ordered_json selected_country() const;

    Localization localization() const;
    void set_language(const QString &language);
    QString tr(const QString &key) const;

    // (allowed, refusal text); the text is empty when allowed.
    std::pair<bool, QString> user_allowed(const QString &required_role = QString()) const;

    // Empties the session members; keeps app_version, settings, database,
    // the ranking and the localisation.
    void reset();

private:
    AppContext();

    mutable QMutex m_mutex;
    nlohmann::ordered_json m_current_user;
    nlohmann::ordered_json m_user_events = nlohmann::ordered_json::object();
    bool m_isMainUser = false;
    nlohmann::ordered_json m_USERDATA;
    nlohmann::ordered_json m_EVENTDATA;
    nlohmann::ordered_json m_CUSTTYPEDATA;
    nlohmann::ordered_json m_OPTION1DATA;
    nlohmann::ordered_json m_GATEDATA;
    QString m_app_version;
    nlohmann::ordered_json m_settings = nlohmann::ordered_json::object();
    QVariant m_database;
    nlohmann::ordered_json m_cache = nlohmann::ordered_json::object();
    nlohmann::ordered_json m_current_event;
    nlohmann::ordered_json m_selected_country;
    Localization m_localization;
};
