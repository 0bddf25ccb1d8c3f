// Built-in settings and the local database, on a real SQLite file under a
// temporary APPDATA.
#include "common/testsupport.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/platform/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using nlohmann::ordered_json;

namespace
{

// Columns of a table as (name, type) pairs, read back from the file.
QList<QPair<QString, QString>> tableColumns(const QString &file, const QString &table)
{
    QList<QPair<QString, QString>> out;
    {
        // A named connection keeps this probe apart from others. The inner block makes db and the
        // query go out of scope before removeDatabase(), which otherwise warns that the connection
        // is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(file);
        // A file that does not open leaves the list empty, and the caller's comparison then fails.
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (q.next())
                out << qMakePair(q.value(1).toString(), q.value(2).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return out;
}

} // namespace

// Each settings test creates a ZyvWindowBase, lets HomeItem::Data_() fill it and then inspects the
// settings, the records and the SQLite file it made. Data_() takes its folders and addresses from
// environment variables, so these have to be set before the call; init() points them into a
// temporary folder and swaps in a credential store held in memory. The failure tests block one
// step and check which values were filled before it. cleanup() takes the store and the address
// variables away again.
class tst_settingsdata : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Carries the name of the test function, so each function starts with its own database folder.
    // Data rows of one function share it, and with it the database file made by the first row.
    QString m_appData;
    QString m_profile;
    // Shared with CredentialStore, so a test can still fill the store or make it fail after init()
    // has installed it.
    std::shared_ptr<MemoryCredentialStore> m_store;

private Q_SLOTS:
    // Runs before each test function and each data row. It only names the folders and does not
    // create them, because Data_() has to do that.
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // Not yet existing, with a blank and an accent on the way.
        m_appData = m_tmp.filePath(QStringLiteral("Données %1/Roaming").arg(QTest::currentTestFunction()));
        m_profile = m_tmp.filePath(QStringLiteral("Profil Été"));
        qputenv("APPDATA", m_appData.toUtf8());
        qputenv("USERPROFILE", m_profile.toUtf8());
        // Values from the surrounding shell are removed, so the built-in addresses apply unless a
        // test sets its own.
        qunsetenv("ZYV_SERVICE_URL");
        qunsetenv("ZYV_PROBE_URL");
        // A fresh store each time means that no administrator code is left over from an earlier
        // row.
        m_store = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_store);
    }

    // Checks the settings three ways: the key order of the record, the values of the fields, and
    // the folders made from the environment.
    void everySettingInOrderWithItsValue()
    {
        ZyvWindowBase w;
        HomeItem::Data_(w);
        // ordered_json keeps the order of insertion, so the keys can be compared as a sequence.
        // The plain JSON type of the same library would sort them by name.
        const ordered_json r = w.settingsAsRecord();
        QStringList keys;
        for (auto it = r.begin(); it != r.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The 28 keys are checked for order and for completeness: a setting added to the record
        // must be added here at the same place. The probe address is a field of the settings but
        // not part of this record.
        QCOMPARE(
            keys,
            (QStringList{
                "isAppInProduction", "deskversion",      "deskversioncode",   "AppNameMain",
                "dir_main",          "TitleWindow",      "c_emptyDataFrame",  "EVENTDATA",
                "STATUTDATA",        "c_WindowName",     "AdminPassword",     "c_CompteType",
                "database",          "c_baseItem_value", "c_CertificatType",  "liste_alpha_low",
                "liste_alpha_up",    "liste_autre",      "liste_num",         "alpha_num",
                "folder_impression", "folder_event",     "c_BadgeTemplate9P", "c_BadgeTemplate4P",
                "apipath",           "USERDATA",         "URL_INSTALLATEUR",  "NOM_FICHIER_INSTALLATEUR"}));

        const AppSettings &s = w.settings;
        QCOMPARE(s.isAppInProduction, true);
        // The version text is expected again in folderThatCannotBeMadeReachesTheCaller(), so a new
        // version means changing both places and the code below.
        QCOMPARE(s.deskversion, QStringLiteral("1.46.0.0"));
        QCOMPARE(s.deskversioncode, 46);
        QCOMPARE(s.AppNameMain, QStringLiteral("ZYV"));
        QCOMPARE(s.TitleWindow, QStringLiteral("Tamvero Zyv"));
        QCOMPARE(s.c_WindowName, QStringLiteral("Tamvero Zyv"));
        QCOMPARE(s.STATUTDATA,
                 (QStringList{"-- Sélectionnez STATUT ", "Attente", "Valide", "Brouillon", "Corbeille"}));
        QCOMPARE(s.c_CompteType, (QStringList{"---", "ADMIN", "AGENT", "AUTRE"}));
        QCOMPARE(s.c_baseItem_value, QStringLiteral("----"));
        QCOMPARE(s.c_CertificatType,
                 (QStringList{"-- selectionnez ici --", "Participation", "Communication", "Reconnaissance",
                              "Stage", "Evaluation", "Designation", "Merite", "Felicitation", "Formation"}));
        QCOMPARE(s.c_BadgeTemplate9P, (QStringList{":::", "Template 1", "Template 2", "Template 3",
                                                   "Template 4", "Template 5", "Template 6", "Template 7"}));
        QCOMPARE(s.c_BadgeTemplate4P,
                 (QStringList{":::", "Template 1", "Template 2", "Template 3", "Template 4", "Template 5"}));
        QCOMPARE(s.NOM_FICHIER_INSTALLATEUR, QStringLiteral("Tamvero_Zyv_Setup.exe"));
        // Only the scheme and the end are fixed here. That the host is the same as for the other
        // addresses is left to serviceAddressesFollowOneHost().
        QVERIFY(s.URL_INSTALLATEUR.startsWith(QLatin1String("https://")));
        QVERIFY(s.URL_INSTALLATEUR.endsWith(QLatin1String("/ressources/setup/Tamvero_Zyv_Setup.exe")));

        // Folders: from the environment, joined as paths of this system.
        QCOMPARE(QDir::fromNativeSeparators(s.dir_main), QDir::cleanPath(m_appData + "/ZYV/database"));
        // The database file lies directly in dir_main, under APPDATA.
        QCOMPARE(QDir::fromNativeSeparators(s.database),
                 QDir::cleanPath(m_appData + "/ZYV/database/zyvdatabase.db"));
        // The two output folders hang under USERPROFILE instead and still carry their
        // placeholders, since no event is known at this point.
        QCOMPARE(QDir::fromNativeSeparators(s.folder_impression),
                 QDir::cleanPath(m_profile + "/Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM"));
        QCOMPARE(QDir::fromNativeSeparators(s.folder_event),
                 QDir::cleanPath(m_profile + "/Desktop/ZYV-File/ZYVEVENT/RESSOURCES"));
        QVERIFY(!QDir(m_profile).exists()); // templates only: nothing made there

        // Records.
        QCOMPARE(w.EVENTDATA, ordered_json::object());
        // The outer braces build an object with the two members "columns" and "records", the
        // latter an empty array.
        const ordered_json emptyTable = {{"columns", {""}}, {"records", ordered_json::array()}};
        QCOMPARE(w.c_emptyDataFrame, emptyTable);
        // Compared as dumped text, so the order of the members and their types count too: usercode
        // must be the number 0, not the text "0".
        QCOMPARE(w.USERDATA.dump(),
                 std::string(R"({"firstname":"","lastname":"","username":"","usercode":0,"userphoto":"",)"
                             R"("event":"","eventcode":"","email":"","phone":"","city":"","country":"",)"
                             R"("password":"","dateadd":"","isdeleted":0,"isconnected":0,"userid":0})"));
    }

    // An empty first column means that the variable is not set at all, and an empty host means
    // that the built-in one is expected.
    void serviceAddressesFollowOneHost_data()
    {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("host");
        QTest::newRow("built-in") << QByteArray() << QString();
        QTest::newRow("stand-in") << QByteArray("http://127.0.0.1:8765")
                                  << QStringLiteral("http://127.0.0.1:8765");
        QTest::newRow("trailing slash")
            << QByteArray("http://127.0.0.1:9/") << QStringLiteral("http://127.0.0.1:9");
    }

    void serviceAddressesFollowOneHost()
    {
        QFETCH(QByteArray, env);
        QFETCH(QString, host);
        // The variable has to be set before Data_() runs, because the addresses are built during
        // that call.
        if (!env.isEmpty())
            qputenv("ZYV_SERVICE_URL", env);
        ZyvWindowBase w;
        HomeItem::Data_(w);
        const ordered_json &p = w.settings.apipath;
        QStringList keys;
        for (auto it = p.begin(); it != p.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"api", "image", "document", "useritem", "eventitem", "qrimage",
                                    "infomedia", "googlePlayStoreUrl"}));
        // The built-in host is asked for rather than written out, so changing it needs no edit
        // here. The scheme is checked separately.
        const QString expectedHost = host.isEmpty() ? HomeItem::serviceHost() : host;
        if (host.isEmpty())
            QVERIFY(expectedHost.startsWith(QLatin1String("https://")));
        for (const QString &key : keys) {
            const QString value = w.settings.apiPath(key.toStdString());
            QVERIFY2(value.startsWith(expectedHost + "/"), qPrintable(value));
            // The closing slash lets a file name be appended directly to an address.
            QVERIFY2(value.endsWith("/"), qPrintable(value));
            QVERIFY(!value.mid(expectedHost.size()).contains(QLatin1String("//")));
        }
        QCOMPARE(w.settings.apiPath("api"), expectedHost + "/php-rest-api/api/");
        QCOMPARE(w.settings.apiPath("useritem"), expectedHost + "/ressources/useritem/");
        QCOMPARE(w.settings.apiPath("eventitem"), expectedHost + "/ressources/eventitem/");
        QCOMPARE(w.settings.apiPath("qrimage"), expectedHost + "/ressources/qrimage/");
        // The installer address is a setting of its own outside apipath, yet it has to follow the
        // same host.
        QCOMPARE(w.settings.URL_INSTALLATEUR, expectedHost + "/ressources/setup/Tamvero_Zyv_Setup.exe");
    }

    // Looks at the built-in address first, then sets the variable and fills the same window again,
    // which shows that Data_() reads the environment on each call.
    void probeAddressIsASetting()
    {
        ZyvWindowBase w;
        HomeItem::Data_(w);
        QVERIFY(w.settings.probe_url.startsWith(QLatin1String("http://")));
        qputenv("ZYV_PROBE_URL", "http://127.0.0.1:1/");
        HomeItem::Data_(w);
        // Taken over exactly as given: the closing slash stays, unlike that of the service host.
        QCOMPARE(w.settings.probe_url, QStringLiteral("http://127.0.0.1:1/"));
    }

    // Names, declared types and the order of the columns are compared with what SQLite reports
    // from the file, not with the statements that made it.
    void bothTablesWithTheirColumns()
    {
        ZyvWindowBase w;
        HomeItem::Data_(w);
        // Checked first, because opening a missing file with the SQLite driver would create an
        // empty one and blur the cause of a failure.
        QVERIFY(QFile::exists(w.settings.database));
        using Cols = QList<QPair<QString, QString>>;
        QCOMPARE(tableColumns(w.settings.database, "tableuser"), (Cols{{"id", "INTEGER"},
                                                                       {"type_compte", "TEXT"},
                                                                       {"nom", "TEXT"},
                                                                       {"prenom", "TEXT"},
                                                                       {"email", "TEXT"},
                                                                       {"phone", "TEXT"},
                                                                       {"password", "TEXT"},
                                                                       {"dateadd", "TEXT"},
                                                                       {"datetimestamp", "INTEGER"}}));
        QCOMPARE(tableColumns(w.settings.database, "tablecustomer"), (Cols{{"id", "INTEGER"},
                                                                           {"categorie", "TEXT"},
                                                                           {"nom", "TEXT"},
                                                                           {"quantite", "INTEGER"},
                                                                           {"prix", "INTEGER"},
                                                                           {"fournisseur", "TEXT"},
                                                                           {"description", "TEXT"},
                                                                           {"etat", "TEXT"},
                                                                           {"date_reception", "TEXT"},
                                                                           {"commentaire", "TEXT"},
                                                                           {"dateadd", "TEXT"},
                                                                           {"datetimestamp", "INTEGER"}}));
        // No connection of ours is left behind.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    // Filling the settings creates the tables when they are missing, and a second window must
    // leave existing rows alone.
    void rowsSurviveASecondWindow()
    {
        ZyvWindowBase first;
        HomeItem::Data_(first);
        {
            // The block ends the life of the connection object, both queries and the second window
            // before the connection is removed by name below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(first.settings.database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Bound values fill the question marks in order: nom first, then prenom.
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO tableuser (nom, prenom) VALUES (?, ?)")));
            q.addBindValue(QStringLiteral("Durand"));
            q.addBindValue(QStringLiteral("Zoé"));
            QVERIFY(q.exec());
            // Kept open, as the main window keeps its own connection.
            ZyvWindowBase second;
            // Runs against the same file while the writer is still open. A step that dropped or
            // emptied the table would lose the row just written.
            HomeItem::Data_(second);
            QSqlQuery read(db);
            QVERIFY(read.exec(QStringLiteral("SELECT nom, prenom FROM tableuser")));
            QVERIFY(read.next());
            // Column 1 of this SELECT is prenom; the accent shows that the text comes back
            // unharmed.
            QCOMPARE(read.value(1).toString(), QStringLiteral("Zoé"));
            // Exactly one row: the second start has neither removed nor repeated anything.
            QVERIFY(!read.next());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    void folderThatCannotBeMadeReachesTheCaller()
    {
        // APPDATA names a file: the database folder cannot be made under it.
        QDir().mkpath(QFileInfo(m_appData).absolutePath());
        // Opening for writing creates the file. Its parent folder had to be made first, since
        // QFile creates no folders.
        QFile blocker(m_appData);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ZyvWindowBase w;
        // Reaching QFAIL means that Data_() returned normally. A SettingsError skips it and lands
        // in the handler, where its message is checked; another exception type is not caught here.
        try {
            HomeItem::Data_(w);
            QFAIL("no error");
        } catch (const SettingsError &e) {
            QVERIFY(testsupport::neutral(e.message()));
        }
        // What came before the failing step is set, nothing after it.
        QCOMPARE(w.settings.deskversion, QStringLiteral("1.46.0.0"));
        // Data_() is not undone on failure: the path of the folder is already stored when making
        // the folder fails, while the title and the user record come later and stay unset.
        QVERIFY(!w.settings.dir_main.isEmpty());
        QVERIFY(w.settings.TitleWindow.isEmpty());
        QVERIFY(w.USERDATA.is_null());
    }

    // Here the folder can be made but the file cannot, so the failure comes at a later step than
    // in the test above.
    void databaseThatCannotBeMadeReachesTheCaller()
    {
        // A folder stands where the database file should be.
        QVERIFY(QDir().mkpath(m_appData + "/ZYV/database/zyvdatabase.db"));
        ZyvWindowBase w;
        // Passes only if this exception type is thrown; a normal return or another type fails the
        // test.
        QVERIFY_EXCEPTION_THROWN(HomeItem::Data_(w), SettingsError);
        // The addresses are filled before the database is made, the user record and the installer
        // address after it. The position of a key in the settings record therefore does not tell
        // when it is filled.
        QVERIFY(!w.settings.apipath.empty());
        QVERIFY(w.USERDATA.is_null());
        QVERIFY(w.settings.URL_INSTALLATEUR.isEmpty());
        // The database connection must be given up on the failing path as well, or its name would
        // stay registered.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    }

    void fileThatIsNotADatabaseReachesTheCaller()
    {
        QVERIFY(QDir().mkpath(m_appData + "/ZYV/database"));
        QFile junk(m_appData + "/ZYV/database/zyvdatabase.db");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' lack the header of a SQLite file. SQLite reads the file only when a
        // statement runs, so opening alone would not reveal this and the error has to be noticed
        // at the first statement.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        ZyvWindowBase w;
        QVERIFY_EXCEPTION_THROWN(HomeItem::Data_(w), SettingsError);
    }

    // Checks the four character lists, their join into alpha_num, and that a second window gets
    // the same result.
    void cipherAlphabet()
    {
        ZyvWindowBase w;
        HomeItem::Data_(w);
        const AppSettings &s = w.settings;
        // 161 is the sum of the four lists: 55 + 55 + 41 + 10.
        QCOMPARE(s.alpha_num.size(), 161);
        // A set drops repeats, so an equal count means that each character has a single position
        // in the alphabet.
        QCOMPARE(QSet<QChar>(s.alpha_num.begin(), s.alpha_num.end()).size(), 161);
        QCOMPARE(s.liste_alpha_low.size(), 55);
        QCOMPARE(s.liste_alpha_up.size(), 55);
        QCOMPARE(s.liste_autre.size(), 41);
        QCOMPARE(s.liste_num, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

        int plainLower = 0;
        for (int i = 0; i < 55; ++i) {
            const QString low = s.liste_alpha_low[i];
            QCOMPARE(low.size(), 1);
            QVERIFY2(low[0].isLower(), qPrintable(low));
            // Lower and upper case lists run in step: the same index holds the same letter in
            // both.
            QCOMPARE(s.liste_alpha_up[i], low.toUpper());
            if (low[0] >= 'a' && low[0] <= 'z')
                ++plainLower;
        }
        // As no character repeats, 26 hits mean that a to z are all there; the other 29 lower case
        // letters lie outside that range.
        QCOMPARE(plainLower, 26);
        for (const QString &c : s.liste_autre) {
            QCOMPARE(c.size(), 1);
            // Keeps letters and digits out of this list, where they would repeat entries of the
            // other three.
            QVERIFY(!c[0].isLetterOrNumber());
        }
        // What a participant QR text is written with, and never the backslash.
        for (const char *c : {" ", "\n", "\t", "\"", ":", ",", "{", "}", "-"})
            QVERIFY2(s.liste_autre.contains(QString::fromLatin1(c)), c);
        QVERIFY(!s.alpha_num.contains(QLatin1Char('\\')));
        // The alphabet is the four lists, whole, one after the other.
        const QStringList lists = {s.liste_alpha_low.join(""), s.liste_alpha_up.join(""),
                                   s.liste_autre.join(""), s.liste_num.join("")};
        // at is the position in the alphabet and used the number of lists matched. If the lists
        // follow each other in the order named above, at goes 0, 55, 110, 151, 161. The loop
        // accepts another order too, as long as each list appears in one piece.
        int at = 0;
        int used = 0;
        while (at < s.alpha_num.size()) {
            bool found = false;
            for (const QString &l : lists) {
                if (s.alpha_num.mid(at, l.size()) == l) {
                    at += l.size();
                    ++used;
                    found = true;
                    break;
                }
            }
            // Also ends the loop: without a match at does not move, and the same position would be
            // tried for ever.
            QVERIFY2(found, "alpha_num is not the four lists joined");
        }
        // Since no character repeats, a list can match only once, so four matches mean that each
        // list was used exactly once.
        QCOMPARE(used, 4);

        // Each call gives the same alphabet.
        ZyvWindowBase other;
        // An alphabet shuffled for each window would pass the checks above and fail here.
        HomeItem::Data_(other);
        QCOMPARE(other.settings.alpha_num, s.alpha_num);
    }

    void administratorCode_data()
    {
        QTest::addColumn<int>("stored"); // 0 absent, 1 empty, 2 "4821", 3 store failing
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // Nine rows in which no usable code exists. Nothing typed may match then, and in
        // particular an empty entry must not match an absent or empty stored code.
        for (int stored : {0, 1, 3})
            for (const char *typed : {"", "0000", "4821"})
                QTest::addRow("stored %d, typed '%s'", stored, typed) << stored << QString(typed) << false;
        QTest::newRow("right code") << 2 << QStringLiteral("4821") << true;
        QTest::newRow("wrong code") << 2 << QStringLiteral("4822") << false;
        // One character more or less than the stored code must fail, so a comparison of the common
        // beginning is not enough.
        QTest::newRow("longer") << 2 << QStringLiteral("48210") << false;
        QTest::newRow("shorter") << 2 << QStringLiteral("482") << false;
        QTest::newRow("empty typed") << 2 << QString() << false;
    }

    void administratorCode()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        // The store is prepared before Data_() runs, so it is ready whichever later call reads it.
        // With 0 nothing is written and the fresh store from init() stays empty.
        if (stored == 1)
            m_store->set("ZYV", "adminpassword", QString());
        if (stored == 2)
            m_store->set("ZYV", "adminpassword", "4821");
        // A failing store must not stop Data_(): no error is expected here, just a code that
        // matches nothing.
        if (stored == 3)
            m_store->setFailing(true);
        ZyvWindowBase w;
        HomeItem::Data_(w);
        QCOMPARE(w.settings.adminPasswordMatches(typed), matches);
        // The record holds a yes or no in place of the code. It is true only for the stored
        // "4821"; an empty code and a failing store both count as none.
        QCOMPARE(w.settingsAsRecord()["AdminPassword"].get<bool>(), stored == 2);
        // The code itself never shows in the record of settings.
        QVERIFY(w.settingsAsRecord().dump().find("4821") == std::string::npos);
    }

    // The code every screen reads from its event record.
    void eventCode_data()
    {
        QTest::addColumn<QString>("eventdata");
        QTest::addColumn<QString>("code");
        QTest::newRow("text") << R"({"eventid":3,"event":"EVT2025"})"
                              << "EVT2025";
        // Some records carry the code as a number, which has to come out as the text "2025".
        QTest::newRow("number") << R"({"event":2025})"
                                << "2025";
        // A null code, a missing one and a missing record all give an empty text instead of an
        // exception from the JSON library.
        QTest::newRow("null code") << R"({"event":null})"
                                   << "";
        QTest::newRow("no code") << R"({"eventid":3})"
                                 << "";
        // This text parses to a JSON null, so EVENTDATA is not even an object in this row.
        QTest::newRow("no event record") << "null"
                                         << "";
    }
    void eventCode()
    {
        QFETCH(QString, eventdata);
        QFETCH(QString, code);
        ZyvWindowBase w;
        // The record is set directly and Data_() is not called: eventCode() needs nothing but
        // EVENTDATA.
        w.EVENTDATA = ordered_json::parse(eventdata.toStdString());
        QCOMPARE(w.eventCode(), code);
    }

    // Runs after each test function and data row, also when a check has failed and returned early,
    // so an address set by one test does not reach the next.
    void cleanup()
    {
        CredentialStore::setInstance(nullptr);
        qunsetenv("ZYV_SERVICE_URL");
        qunsetenv("ZYV_PROBE_URL");
    }
};

// SQLite and the settings need no GUI application. The .moc include has to follow, because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_settingsdata)
#include "tst_settingsdata.moc"
