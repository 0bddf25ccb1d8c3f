/*
 * Presents the data the windows share as text and JSON: the event code is read out of the event
 * record, and the settings are laid out with the default records in one ordered object. Two small
 * helpers turn Qt strings and lists into JSON; numbers, flags and members that are already JSON
 * are assigned directly.
 */
#include "modules/HomeItem/ZyvWindowBase.h"

#include "modules/records/JsonText.h"

using nlohmann::ordered_json;

static ordered_json toJson(const QStringList &list)
{
    // Created as an array so that an empty list gives [] rather than null.
    ordered_json out = ordered_json::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

static ordered_json toJson(const QString &s)
{
    return s.toStdString();
}

QString ZyvWindowBase::eventCode() const
{
    return QString::fromStdString(records::jsonText(EVENTDATA, "event"));
}

ordered_json ZyvWindowBase::settingsAsRecord() const
{
    const AppSettings &s = settings;
    // ordered_json keeps members in insertion order, so moving an assignment below moves that
    // member in the output.
    ordered_json r = ordered_json::object();
    r["isAppInProduction"] = s.isAppInProduction;
    r["deskversion"] = toJson(s.deskversion);
    r["deskversioncode"] = s.deskversioncode;
    r["AppNameMain"] = toJson(s.AppNameMain);
    r["dir_main"] = toJson(s.dir_main);
    r["TitleWindow"] = toJson(s.TitleWindow);
    r["c_emptyDataFrame"] = c_emptyDataFrame;
    r["EVENTDATA"] = EVENTDATA;
    r["STATUTDATA"] = toJson(s.STATUTDATA);
    r["c_WindowName"] = toJson(s.c_WindowName);
    // A flag, unlike its neighbours: toJson here would put the code itself in the record.
    r["AdminPassword"] = !s.AdminPassword.isEmpty();
    r["c_CompteType"] = toJson(s.c_CompteType);
    r["database"] = toJson(s.database);
    r["c_baseItem_value"] = toJson(s.c_baseItem_value);
    r["c_CertificatType"] = toJson(s.c_CertificatType);
    r["liste_alpha_low"] = toJson(s.liste_alpha_low);
    r["liste_alpha_up"] = toJson(s.liste_alpha_up);
    r["liste_autre"] = toJson(s.liste_autre);
    r["liste_num"] = toJson(s.liste_num);
    r["alpha_num"] = toJson(s.alpha_num);
    r["folder_impression"] = toJson(s.folder_impression);
    r["folder_event"] = toJson(s.folder_event);
    r["c_BadgeTemplate9P"] = toJson(s.c_BadgeTemplate9P);
    r["c_BadgeTemplate4P"] = toJson(s.c_BadgeTemplate4P);
    r["apipath"] = s.apipath;
    r["USERDATA"] = USERDATA;
    r["URL_INSTALLATEUR"] = toJson(s.URL_INSTALLATEUR);
    r["NOM_FICHIER_INSTALLATEUR"] = toJson(s.NOM_FICHIER_INSTALLATEUR);
    return r;
}
