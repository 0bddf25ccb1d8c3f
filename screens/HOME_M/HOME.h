#pragma once
// The home screen: the current event at a glance (code, name, city, country,
// dates and its logo with the white background made transparent), the user
// cards, and "Ouvrir" over the event's home print folder.
#include "modules/HomeItem/ZyvWindowBase.h"
#include "ui/HOME/Ui_HOME.h"

#include <QMainWindow>
#include <QVariantMap>
#include <nlohmann/json.hpp>

class AppContext;

class HOME : public QMainWindow, public Ui_HOME, public ZyvWindowBase
{
    Q_OBJECT
public:
    // The records belong to the main window; only the event record is read.
    HOME(const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
         const nlohmann::ordered_json &USER_PARAM, AppContext *context, QWidget *parent = nullptr);

    void _load_event_header();
    // The event logo, fetched once the window is up (the constructor asks for
    // it); the label keeps its placeholder when none comes. The window
    // paints meanwhile, and its close ends the request within about a second.
    void _load_event_logo();
    void f_actionOuvrir();
    void f_actionQuitter();
    void _on_user_double_clicked(const QVariantMap &user_data);
    void _on_voir_tous_les_utilisateurs();

    // The text a header label shows for `key`: "---" when the record has no
    // such key or holds null there, otherwise the value as text.
    static QString headerText(const nlohmann::ordered_json &record, const char *key);
    // The event code when it can name a folder; empty otherwise, with the
    // reason in *error.
    QString usableEventCode(QString *error = nullptr) const;
    // The logo's address under "eventitem"; empty without a usable event
    // code or a logo name.
    QString logoAddress() const;

signals:
    // The logo request has ended, whatever its outcome (at once when there
    // is nothing to ask for).
    void logoSettled();

public:
    // The view's widgets are this window's own members.
    Ui_HOME *const ui = this;

    nlohmann::ordered_json USER_PARAM;
    AppContext *context = nullptr;
    // The event's resources folder; empty without a usable event code.
    QString externeRessourcesDefaut;
};
