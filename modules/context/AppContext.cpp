/*
 * Keeps the session state of the process behind one mutex and ranks the signed-in user against a
 * required role. The accessors lock, copy and release, so two calls in a row may see different
 * states. user_allowed works on one copy of the user for that reason, and reset clears the session
 * under a single lock.
 */
#include "modules/context/AppContext.h"

#include <QMutexLocker>

using nlohmann::ordered_json;

AppContext::AppContext() = default;

// Held through a pointer that is never deleted, so no static destructor takes the record away from
// code still running at exit.
AppContext &AppContext::instance()
{
    // Made once, on first use, and kept for the life of the process.
    static AppContext *context = new AppContext;
    return *context;
}

const QStringList &AppContext::USER_ROLE()
{
    // The position in this list is the rank that user_allowed compares; inserting or moving a role
    // changes what the others may do.
    static const QStringList roles = {QStringLiteral("VIEWER"),     QStringLiteral("USER"),
                                      QStringLiteral("SCANNER"),    QStringLiteral("SUPERVISOR"),
                                      QStringLiteral("ADMIN"),      QStringLiteral("ADMINPLUS"),
                                      QStringLiteral("SUPERADMIN"), QStringLiteral("ZYV")};
    return roles;
}

// The return value is copied before the lock is released. The name is pasted after "m_", so the
// accessor current_user needs a member called m_current_user.
#define ZYV_LOCKED_GET(type, name)                                                                           \
    type AppContext::name() const                                                                            \
    {                                                                                                        \
        QMutexLocker lock(&m_mutex);                                                                         \
        return m_##name;                                                                                     \
    }
#define ZYV_LOCKED_SET(type, name)                                                                           \
    void AppContext::set_##name(const type &value)                                                           \
    {                                                                                                        \
        QMutexLocker lock(&m_mutex);                                                                         \
        m_##name = value;                                                                                    \
    }

ZYV_LOCKED_GET(ordered_json, current_user)
ZYV_LOCKED_SET(ordered_json, current_user)
ZYV_LOCKED_GET(ordered_json, current_event)
ZYV_LOCKED_SET(ordered_json, current_event)
ZYV_LOCKED_GET(ordered_json, user_events)
ZYV_LOCKED_SET(ordered_json, user_events)
ZYV_LOCKED_GET(bool, isMainUser)
ZYV_LOCKED_GET(QString, app_version)
ZYV_LOCKED_SET(QString, app_version)
ZYV_LOCKED_GET(ordered_json, USERDATA)
ZYV_LOCKED_GET(ordered_json, EVENTDATA)
ZYV_LOCKED_GET(ordered_json, CUSTTYPEDATA)
ZYV_LOCKED_GET(ordered_json, OPTION1DATA)
ZYV_LOCKED_GET(ordered_json, GATEDATA)
ZYV_LOCKED_GET(ordered_json, settings)
ZYV_LOCKED_GET(QVariant, database)
ZYV_LOCKED_GET(ordered_json, cache)
ZYV_LOCKED_GET(ordered_json, selected_country)

void AppContext::set_isMainUser(bool value)
{
    // Written out because the header takes the bool by value, while ZYV_LOCKED_SET would define a
    // function taking a const reference.
    QMutexLocker lock(&m_mutex);
    m_isMainUser = value;
}

#undef ZYV_LOCKED_GET
#undef ZYV_LOCKED_SET

Localization AppContext::localization() const
{
    QMutexLocker lock(&m_mutex);
    return m_localization;
}

void AppContext::set_language(const QString &language)
{
    QMutexLocker lock(&m_mutex);
    m_localization.set_language(language);
}

QString AppContext::tr(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_localization.tr(key);
}

std::pair<bool, QString> AppContext::user_allowed(const QString &required_role) const
{
    // current_user() takes the lock itself. The mutex is not recursive, so holding it around this
    // call would deadlock.
    const ordered_json user = current_user();
    // Null, {} and [] all mean that nobody is signed in; any other value that is not an object
    // ends as an unknown user below.
    if (user.is_null() || ((user.is_object() || user.is_array()) && user.empty()))
        return {false, QStringLiteral("Désolé, vous n'êtes pas connecté.")};

    const QStringList &roles = USER_ROLE();
    int current = -1;
    if (user.is_object()) {
        const auto role = user.find("userrole");
        if (role != user.end() && role->is_string())
            current = roles.indexOf(QString::fromStdString(role->get<std::string>()));
    }
    if (current < 0)
        return {false, QStringLiteral("Désolé, Utilisateur inconnu.")};

    // A name outside the list, the empty default included, is refused whatever rank the user has.
    const int required = roles.indexOf(required_role);
    if (required < 0)
        return {false, QStringLiteral("Désolé, Rôle demandé invalide.")};

    // An equal rank is enough. ADMIN (4) passes where SUPERVISOR (3) is required, while USER (1)
    // is refused there.
    if (required > current)
        return {false, QStringLiteral("Désolé, Accès refusé à cette partie\n\n"
                                      "Vous n'etes pas autorisés à utiliser cette partie du Logiciel")};
    return {true, QString()};
}

void AppContext::reset()
{
    QMutexLocker lock(&m_mutex);
    m_current_user = nullptr;
    m_user_events = ordered_json::object();
    m_isMainUser = false;
    m_USERDATA = nullptr;
    m_EVENTDATA = nullptr;
    m_CUSTTYPEDATA = nullptr;
    m_OPTION1DATA = nullptr;
    m_GATEDATA = nullptr;
    m_current_event = nullptr;
    m_selected_country = nullptr;
    // clear() empties the object but leaves it an object, whereas the members above set to nullptr
    // become JSON null.
    m_cache.clear();
}
