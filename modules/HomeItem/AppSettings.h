#pragma once
// The built-in configuration that every window carries, filled by
// HomeItem::Data_. Members are declared in the order Data_ sets them; the
// records among the settings (EVENTDATA, USERDATA and the two tables) live on
// ZyvWindowBase beside this value.
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

struct AppSettings {
    bool isAppInProduction = false;
    QString deskversion;
    int deskversioncode = 0;
    QString AppNameMain;
    QString dir_main;
    QString TitleWindow;
    // c_emptyDataFrame, EVENTDATA: on ZyvWindowBase; a list screen's shown
    // table TABLEDATAFRAME: on ListScreen (ListState)
    QStringList STATUTDATA;
    QString c_WindowName;
    // The administrator code, from the credential store; empty when none is
    // configured. Compare through adminPasswordMatches, never directly.
    QString AdminPassword;
    QStringList c_CompteType;
    QString database;
    QString c_baseItem_value;
    QStringList c_CertificatType;
    QStringList liste_alpha_low;
    QStringList liste_alpha_up;
    QStringList liste_autre;
    QStringList liste_num;
    // Alphabet of the participant QR cipher, one character per position.
    QString alpha_num;
    QString folder_impression;
    QString folder_event;
    QStringList c_BadgeTemplate9P;
    QStringList c_BadgeTemplate4P;
    // Base addresses by role, each ending with "/": api, image, document,
    // useritem, eventitem, qrimage, infomedia, googlePlayStoreUrl.
    nlohmann::ordered_json apipath = nlohmann::ordered_json::object();
    // USERDATA: on ZyvWindowBase
    QString URL_INSTALLATEUR;
    QString NOM_FICHIER_INSTALLATEUR;
    // Address answered by the connectivity probe.
    QString probe_url;
    // The maker's contact, printed on every badge back.
    QString c_MakerPhone = QStringLiteral("+33 6 00 00 00 00");
    QString c_MakerWebsite = QStringLiteral("www.tamvero.com");

    // One base address of apipath ("" when the key is missing).
    QString apiPath(const std::string &key) const;
    // False whenever no administrator code is configured.
    bool adminPasswordMatches(const QString &code) const;
};
