/*
 * Fills a window with built-in settings and default records, prepares the local SQLite database,
 * and works out the service addresses and the paths of installed files. Data_ drives most of it:
 * it derives the database path from the application data folder, makes the folder, fills the
 * lists, then creates the tables through a short-lived connection that is closed before it
 * returns. Failures in the folder or database steps reach the caller as SettingsError. The service
 * and probe addresses are read from the environment on each call, with the constants below as
 * fallback.
 */
#include "modules/HomeItem/HomeItem.h"

#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/platform/CredentialStore.h"
#include "modules/platform/Folders.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using nlohmann::ordered_json;

namespace
{

// The service every installed copy talks to; the tests and the demo point
// ZYV_SERVICE_URL at the local stand-in instead.
const char kServiceHost[] = "https://zyv.tamvero.com";
const char kProbeAddress[] = "http://www.google.com/";

const char kCredentialService[] = "ZYV";
const char kAdminPasswordKey[] = "adminpassword";

// The four lists of the QR cipher alphabet. Their characters and order are
// shared with the service and the QR readers: never edit them.
const char kAlphaLow[] = "abcdefghijklmnopqrstuvwxyz"
                         "àâäáãåæçéèêëíìîïñóòôöõœúùûüýÿ";
// Lines up with kAlphaLow position by position: index 0 is a there and A here, and index 26 is à
// there and À here.
const char kAlphaUp[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                        "ÀÂÄÁÃÅÆÇÉÈÊËÍÌÎÏÑÓÒÔÖÕŒÚÙÛÜÝŸ";
const char kAutre[] = " \n\t!\"#$%&'()*+,-./:;<=>?@[]^_`{|}~«»°€£§’";
const char kNum[] = "0123456789";

// IF NOT EXISTS lets this run at every settings set-up without touching stored rows. For the same
// reason, a column added here does not reach a table that already exists on a user's machine; that
// needs a separate ALTER TABLE.
const char kCreateTableUser[] =
    "CREATE TABLE IF NOT EXISTS tableuser ( id INTEGER PRIMARY KEY AUTOINCREMENT, type_compte TEXT, nom "
    "TEXT, "
    "prenom TEXT, email TEXT, phone TEXT, password TEXT, dateadd TEXT, datetimestamp INTEGER );";
const char kCreateTableCustomer[] =
    "CREATE TABLE IF NOT EXISTS tablecustomer ( id INTEGER PRIMARY KEY AUTOINCREMENT, categorie TEXT, nom "
    "TEXT, "
    "quantite INTEGER, prix INTEGER, fournisseur TEXT, description TEXT, etat TEXT, date_reception TEXT, "
    "commentaire TEXT, dateadd TEXT, datetimestamp INTEGER );";

// Splits a UTF-8 literal into one-character strings, keeping its order. The split is by UTF-16
// unit, which works because each character in the four lists fits in a single QChar; one outside
// that range, such as an emoji, would come out as two broken halves.
QStringList characters(const char *utf8)
{
    QStringList out;
    for (const QChar c : QString::fromUtf8(utf8))
        out << QString(c);
    return out;
}

// The value is trimmed before the test, so a variable that is unset, empty or only spaces gives
// the fallback.
QString fromEnvOr(const char *name, const char *fallback)
{
    QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty())
        value = QString::fromUtf8(fallback);
    return value;
}

QString readAdminPassword()
{
    // A store that cannot be read counts as no code configured: the account
    // screen then refuses every code.
    const CredentialResult r = CredentialStore::instance().get(QString::fromLatin1(kCredentialService),
                                                               QString::fromLatin1(kAdminPasswordKey));
    return r.found() ? r.value : QString();
}

// Each inner pair starts with a string, so the JSON library reads the outer braces as an object,
// not as a list of lists. The result has one column with an empty name and no records.
ordered_json emptyTable()
{
    return ordered_json{{"columns", ordered_json::array({""})}, {"records", ordered_json::array()}};
}

// Each key is present from the start, so code that looks a field up before a user is loaded finds
// an empty text or a zero. ListeSimple, for one, fails on a user record that lacks firstname or
// lastname.
ordered_json defaultUser()
{
    ordered_json u = ordered_json::object();
    u["firstname"] = "";
    u["lastname"] = "";
    u["username"] = "";
    u["usercode"] = 0;
    u["userphoto"] = "";
    u["event"] = "";
    u["eventcode"] = "";
    u["email"] = "";
    u["phone"] = "";
    u["city"] = "";
    u["country"] = "";
    u["password"] = "";
    u["dateadd"] = "";
    u["isdeleted"] = 0;
    u["isconnected"] = 0;
    u["userid"] = 0;
    return u;
}

// The host must come without a trailing slash, as serviceHost returns it, since each path begins
// with one. Each path also ends with a slash because callers append a file name directly: "api"
// followed by "event_read.php".
ordered_json servicePaths(const QString &host)
{
    const std::string h = host.toStdString();
    ordered_json p = ordered_json::object();
    p["api"] = h + "/php-rest-api/api/";
    p["image"] = h + "/ressources/image/";
    p["document"] = h + "/ressources/document/";
    p["useritem"] = h + "/ressources/useritem/";
    p["eventitem"] = h + "/ressources/eventitem/";
    p["qrimage"] = h + "/ressources/qrimage/";
    p["infomedia"] = h + "/ressources/infomedia/";
    p["googlePlayStoreUrl"] = h + "/ressources/googleplay/";
    return p;
}

void makeDatabaseFolder(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return;
    // mkpath also makes missing parent folders, so the two levels ZYV and database are created in
    // one call on a first start.
    if (!QDir().mkpath(dir))
        throw SettingsError(QStringLiteral("Impossible de créer le dossier de la base de données :\n%1")
                                .arg(QDir::toNativeSeparators(dir)));
}

// Opens the file, creating it when missing, and runs both CREATE statements. An error is only
// noted inside the block and thrown at the end, so the connection is closed and removed on failure
// as well as on success.
void makeTables(const QString &file)
{
    // One connection per call, under a name no other thread or window uses.
    static QAtomicInt counter;
    const QString name = QStringLiteral("zyv-settings-%1").arg(counter.fetchAndAddRelaxed(1));
    QString error;
    {
        // The inner block ends the life of db and query before removeDatabase is called. Qt
        // requires this: removing a connection while an object still uses it logs a warning and
        // leaves that object unusable.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open()) {
            error = QStringLiteral("Impossible d'ouvrir la base de données :\n%1\n%2")
                        .arg(QDir::toNativeSeparators(file), db.lastError().text());
        } else {
            QSqlQuery query(db);
            for (const char *statement : {kCreateTableUser, kCreateTableCustomer}) {
                if (!query.exec(QString::fromLatin1(statement))) {
                    error = QStringLiteral("Impossible de créer les tables de la base de données :\n%1\n%2")
                                .arg(QDir::toNativeSeparators(file), query.lastError().text());
                    // Stopping here keeps the message of the first statement that failed.
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw SettingsError(error);
}

} // namespace

// These defaults matter to f_fetchUserEventsByEmail, which runs on an instance; the direct readers
// take both values from the window. The timeout is in seconds.
HomeItem::HomeItem() : appname(QStringLiteral("ZYV")), timeout(15) {}

QString HomeItem::serviceHost()
{
    QString host = fromEnvOr("ZYV_SERVICE_URL", kServiceHost);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString HomeItem::probeAddress()
{
    return fromEnvOr("ZYV_PROBE_URL", kProbeAddress);
}

// The order counts. dir_main must be set before its folder is made and before the database path is
// built from it. Calling this again overwrites USERDATA and EVENTDATA with defaults, so loaded
// records have to be assigned afterwards, as openEventScreen does.
void HomeItem::Data_(ZyvWindowBase &w)
{
    AppSettings &s = w.settings;
    s.isAppInProduction = true;
    s.deskversion = QStringLiteral("1.46.0.0");
    s.deskversioncode = 46;
    s.AppNameMain = QStringLiteral("ZYV");
    s.dir_main =
        QDir::toNativeSeparators(QDir(platform::appDataDir()).filePath(QStringLiteral("ZYV/database")));
    makeDatabaseFolder(s.dir_main);
    s.TitleWindow = QStringLiteral("Tamvero Zyv");
    w.c_emptyDataFrame = emptyTable();
    w.EVENTDATA = ordered_json::object();
    s.STATUTDATA =
        QStringList{QStringLiteral("-- Sélectionnez STATUT "), QStringLiteral("Attente"),
                    QStringLiteral("Valide"), QStringLiteral("Brouillon"), QStringLiteral("Corbeille")};
    s.c_WindowName = QStringLiteral("Tamvero Zyv");
    s.AdminPassword = readAdminPassword();
    s.c_CompteType = QStringList{QStringLiteral("---"), QStringLiteral("ADMIN"), QStringLiteral("AGENT"),
                                 QStringLiteral("AUTRE")};
    s.database = QDir::toNativeSeparators(QDir(s.dir_main).filePath(QStringLiteral("zyvdatabase.db")));
    s.c_baseItem_value = QStringLiteral("----");
    s.c_CertificatType = QStringList{QStringLiteral("-- selectionnez ici --"),
                                     QStringLiteral("Participation"),
                                     QStringLiteral("Communication"),
                                     QStringLiteral("Reconnaissance"),
                                     QStringLiteral("Stage"),
                                     QStringLiteral("Evaluation"),
                                     QStringLiteral("Designation"),
                                     QStringLiteral("Merite"),
                                     QStringLiteral("Felicitation"),
                                     QStringLiteral("Formation")};
    s.liste_alpha_low = characters(kAlphaLow);
    s.liste_alpha_up = characters(kAlphaUp);
    s.liste_autre = characters(kAutre);
    s.liste_num = characters(kNum);
    // The loop below appends, so without this a second call on the same window would double the
    // alphabet.
    s.alpha_num.clear();
    // The joining order is lower case, upper case, digits, then the rest, which differs from the
    // order in which the lists are filled above.
    for (const QStringList *list : {&s.liste_alpha_low, &s.liste_alpha_up, &s.liste_num, &s.liste_autre})
        s.alpha_num += list->join(QString());
    const QDir profile(platform::userProfileDir());
    s.folder_impression = QDir::toNativeSeparators(
        profile.filePath(QStringLiteral("Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM")));
    s.folder_event =
        QDir::toNativeSeparators(profile.filePath(QStringLiteral("Desktop/ZYV-File/ZYVEVENT/RESSOURCES")));
    // The first entry is a placeholder, so the list index equals the template number: index 3 is
    // "Template 3". The same holds for the shorter list below.
    s.c_BadgeTemplate9P = QStringList{QStringLiteral(":::")};
    for (int i = 1; i <= 7; ++i)
        s.c_BadgeTemplate9P << QStringLiteral("Template %1").arg(i);
    s.c_BadgeTemplate4P = QStringList{QStringLiteral(":::")};
    for (int i = 1; i <= 5; ++i)
        s.c_BadgeTemplate4P << QStringLiteral("Template %1").arg(i);
    const QString host = serviceHost();
    s.apipath = servicePaths(host);
    // When this throws, the default user, the installer settings and the probe address below have
    // not been set yet.
    makeTables(s.database);
    w.USERDATA = defaultUser();
    s.URL_INSTALLATEUR = host + QStringLiteral("/ressources/setup/Tamvero_Zyv_Setup.exe");
    s.NOM_FICHIER_INSTALLATEUR = QStringLiteral("Tamvero_Zyv_Setup.exe");
    s.probe_url = probeAddress();
}

QString HomeItem::_ressources_intern_path_(const QString &relative_path)
{
    return resourcePathIn(QCoreApplication::applicationDirPath(), relative_path);
}

QString HomeItem::resourcePathIn(const QString &programDir, const QString &relative_path)
{
    const QDir program(programDir);
    // A bundled installation keeps its data files in _internal.
    const QString base = program.exists(QStringLiteral("_internal"))
                             ? program.filePath(QStringLiteral("_internal"))
                             : program.absolutePath();
    // Backslashes are turned into slashes first because cleanPath treats them as separators only
    // on Windows. With an _internal folder in /opt/zyv, "ressources\images\a.png" gives
    // /opt/zyv/_internal/ressources/images/a.png.
    QString relative = relative_path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::toNativeSeparators(QDir::cleanPath(base + QLatin1Char('/') + relative));
}
