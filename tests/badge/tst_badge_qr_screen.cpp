// The badge screen's QR and upload actions, driven through its menu against
// the stand-in: the images belong to the rows as shown (after a header sort
// too), zbar reads them back, the service receives what was made, and only a
// super-administrator can do any of it.
#include "common/testsupport.h"

#include <QtTest>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <optional>

#include "common/QrDecode.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/context/AppContext.h"
#include "modules/platform/CredentialStore.h"
#include "screens/BADGE_M/BADGE.h"

using nlohmann::ordered_json;

using testsupport::writeJson;

namespace
{

// The same event code goes into the fixture, the screen's event record and the expected names. A
// QR file for participant 2 is therefore EVQ-Cust-2.png.
const char kEvent[] = "EVQ";
const char kToken[] = "tok-super";
// The event's ekey, used both to build the screen and in readBack() to decipher the images, so a
// readable text shows that the images were made with this key.
const char kKey[] = "59";
const QString kQrUpload = QStringLiteral("/php-rest-api/api/cust_upload_qrimage.php");
const QString kResUpload = QStringLiteral("/php-rest-api/api/event_upload_ressources.php");
const QString kTitle = QStringLiteral("Tamvero Zyv");

struct Person {
    const char *custid; // as the service gives it
    // For "007" this is 7: the image is expected as EVQ-Cust-7.png and the QR text as custid 7,
    // without the zeros.
    qint64 id;          // the one form in names and texts
    const char *firstname;
    const char *lastname;
};

// Unique last names, loaded in custid order; a sort by last name mixes them up.
const Person kPeople[] = {
    {"1", 1, "Zoé", "Ouattara"},  {"2", 2, "Éric", "Zongo"},       {"007", 7, "Ali", "Barry"},
    {"8", 8, "Mariam", "Traoré"}, {"9", 9, "Jean", "Sawadogo"},    {"10", 10, "Aïcha", "Kaboré"},
    {"11", 11, "Paul", "Diallo"}, {"12", 12, "Fanta", "Compaoré"},
};

// Builds the participants.json records with both JSON types for custid. "007" stays a string
// because a number would lose its zeros, while "8" becomes the number 8, so the screen has to cope
// with a column of mixed types.
ordered_json participants()
{
    ordered_json out = ordered_json::array();
    for (const Person &p : kPeople) {
        ordered_json r = ordered_json::object();
        if (QByteArray(p.custid).startsWith('0'))
            r["custid"] = p.custid;
        else
            r["custid"] = QByteArray(p.custid).toInt();
        r["event"] = kEvent;
        r["firstname"] = p.firstname;
        r["lastname"] = p.lastname;
        r["custtype"] = "PARTICIPANT";
        out.push_back(r);
    }
    return out;
}

// Finds the fixture person behind a table row by the last name shown. It relies on last names
// being unique in kPeople. The pointer goes into that static array, and it is null for an unknown
// name, so callers check it before use.
const Person *personByLastname(const QString &lastname)
{
    for (const Person &p : kPeople)
        if (QString::fromUtf8(p.lastname) == lastname)
            return &p;
    return nullptr;
}

// The participant QR text, written out independently of the program.
QString expectedText(const Person &p)
{
    // The blanks after colons and commas count, since the whole text is compared. Ali Barry gives
    // {"tool": "zyv", "custid": 7, "event": "EVQ", "name": "Ali Barry"}. The id fills %1 first,
    // then the three strings fill the remaining places in one pass, so a percent sign inside a
    // name would not be taken for a place.
    return QStringLiteral("{\"tool\": \"zyv\", \"custid\": %1, \"event\": \"%2\", \"name\": \"%3 %4\"}")
        .arg(p.id)
        .arg(QLatin1String(kEvent), QString::fromUtf8(p.firstname), QString::fromUtf8(p.lastname));
}

// Names of the multipart parts in the order they were sent. Callers compare the list as it is, so
// a changed order fails as well as a missing part.
QStringList partNames(const ordered_json &entry)
{
    QStringList out;
    for (const auto &p : entry["parts"])
        out << QString::fromStdString(p["name"].get<std::string>());
    return out;
}

// Plain form fields have an empty filename in the journal, so the first part with a non-empty one
// is the file. A request without a file gives a null string.
QString fileNameSent(const ordered_json &entry)
{
    for (const auto &p : entry["parts"])
        if (!p["filename"].get<std::string>().empty())
            return QString::fromStdString(p["filename"].get<std::string>());
    return QString();
}

// Sorted by name, so results can be compared without knowing in which order files were made. A
// folder that does not exist also gives an empty list, which is why some tests check separately
// that the folder is there.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Also notes whether the wait cursor was still up when a box came.
class CursorPrompter : public RecordingPrompter
{
public:
    // One entry per message box, in order. Comparing with a list of a single false therefore
    // checks two things: exactly one box came, and the wait cursor had been taken down before it.
    QList<bool> cursorUp;
    void message(QWidget *parent, Kind kind, const QString &title, const QString &text) override
    {
        // Read at the moment the box is asked for; after the action has returned, the cursor would
        // be gone either way and the check would show nothing.
        cursorUp << (QGuiApplication::overrideCursor() != nullptr);
        RecordingPrompter::message(parent, kind, title, text);
    }
};

} // namespace

class tst_badge_qr_screen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Must stay declared before m_standin, whose initialiser reads this path. Members are built in
    // this order and destroyed in reverse, so the folder also outlives the process object that
    // serves from it.
    QTemporaryDir m_data;
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    CursorPrompter m_prompter;
    // Holds a pointer to m_prompter, so it is declared after it and released in cleanupTestCase()
    // while the prompter still exists.
    std::unique_ptr<PrompterGuard> m_guard;
    // Optional so that it can be created in initTestCase(), once m_home is known to be valid, and
    // ended explicitly in cleanupTestCase().
    std::optional<testsupport::UserFolders> m_folders;

    // Both kinds of user get the same screen apart from isSuperAdmin in the parameters, so a
    // difference in behaviour can be put down to that flag. The table starts empty.
    std::unique_ptr<BADGE> makeScreen(bool superAdmin)
    {
        const ordered_json user = {{"id", 5}, {"firstname", "Françoise"}, {"lastname", "Kaboré"}};
        const ordered_json event = {
            {"event", kEvent}, {"eventid", 7}, {"eventname", "Forum QR"}, {"ekey", kKey}};
        const ordered_json param = {{"isSuperAdmin", superAdmin}};
        return std::make_unique<BADGE>(
            user, event, QStringList{QStringLiteral("-- Sélectionnez TYPE"), QStringLiteral("PARTICIPANT")},
            param, &AppContext::instance());
    }

    // Loads the list through the menu action, then drops the boxes, cursor notes and requests
    // which that load caused. Tests can then count from zero what their own actions produce.
    std::unique_ptr<BADGE> loadedScreen(bool superAdmin)
    {
        auto s = makeScreen(superAdmin);
        s->ui->actionTableChargerListe->trigger();
        m_prompter.clear();
        m_prompter.cursorUp.clear();
        m_standin.clearJournal();
        return s;
    }

    // Lies below the temporary home that m_folders is given in initTestCase(); the program's own
    // idea of the desktop has to lead to the same place for the file checks to hold.
    QString eventFolder() const
    {
        return QDir(m_home.path()).filePath(QStringLiteral("Desktop/ZYV-File/") + QLatin1String(kEvent));
    }
    QString qrFolder() const { return QDir(eventFolder()).filePath(QStringLiteral("BADGE/QRIMAGE")); }
    QString qrFile(qint64 id) const
    {
        return QDir(qrFolder()).filePath(QStringLiteral("%1-Cust-%2.png").arg(QLatin1String(kEvent)).arg(id));
    }

    // Reads a QR image back with zbar and deciphers it with the event's key.
    QString readBack(const BADGE &s, const QString &path)
    {
        // Failures come back as text in angle brackets, not as a flag. Compared with
        // expectedText(), such a text cannot match, and the test output then shows whether zbar or
        // the deciphering failed, and why.
        QByteArray code;
        QString error;
        if (!testsupport::decodeQrFile(path, &code, &error))
            return QStringLiteral("<zbar: %1>").arg(error);
        const auto answer =
            ParticipantQr::_decryptCaesarCipher_(s, ordered_json(kKey), QString::fromUtf8(code));
        return answer.ok ? answer.text : QStringLiteral("<cipher: %1>").arg(answer.error);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_data.isValid());
        // Has to come before the first screen is made, since constructing a screen already creates
        // folders under the user's desktop.
        m_folders.emplace(m_home.path());

        const QString d = m_data.path();
        writeJson(d + "/users.json", ordered_json::array({{{"id", 5},
                                                           {"userid", 105},
                                                           {"username", "superadmin"},
                                                           {"userrole", "SUPERADMIN"},
                                                           {"password", "demo"},
                                                           {"usertoken", kToken}}}));
        writeJson(
            d + "/events.json",
            ordered_json::array({{{"eventid", 7}, {"event", kEvent}, {"ekey", kKey}, {"ispublic", 1}}}));
        writeJson(d + "/participants.json", participants());
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));

        CredentialStore::setInstance(m_store);
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(kToken)));
        AppContext::instance().set_current_event(ordered_json{{"event", kEvent}});
        m_guard = std::make_unique<PrompterGuard>(&m_prompter);
    }

    void cleanupTestCase()
    {
        // The guard goes first, while m_prompter is still alive, and the credential store is
        // withdrawn from the program before this object lets go of it.
        m_guard.reset();
        CredentialStore::setInstance(nullptr);
        m_standin.stop();
        m_folders.reset();
    }

    void init()
    {
        // Removes the whole event folder, not only the images, so that tests can tell whether an
        // action created BADGE/QRIMAGE. It also removes RESSOURCES, which each new screen makes
        // again.
        QDir(eventFolder()).removeRecursively();
        m_prompter.clear();
        m_prompter.cursorUp.clear();
        m_standin.clearJournal();
    }

    // Rows 1 to 3 after a header sort are the participants shown there; the
    // images go to the service, which keeps them, and the local files go.
    void imagesOfSortedRowsThenUpload()
    {
        auto s = loadedScreen(true);
        QTableWidget *t = s->ui->table;
        QCOMPARE(t->rowCount(), int(std::size(kPeople)));
        // The data frame's column index is used as the table's column number, so this test depends
        // on both keeping the same column order.
        const int lastnameCol = s->list.TABLEDATAFRAME.columnIndex("lastname");
        QVERIFY(lastnameCol >= 0);
        t->sortItems(lastnameCol, Qt::DescendingOrder);
        QCOMPARE(t->item(0, lastnameCol)->text(), QStringLiteral("Zongo"));

        QList<const Person *> shown;
        for (int row = 0; row < 3; ++row) {
            // Descending by last name the first rows are Zongo, Traoré and Sawadogo, ids 2, 8 and
            // 9. As loaded they would be 1, 2 and 7, so images made from the load order instead of
            // the shown order would fail below.
            shown << personByLastname(t->item(row, lastnameCol)->text());
            QVERIFY(shown.last());
        }
        // Not the first three records as loaded.
        QVERIFY(shown[1]->id != 2 && shown[2]->id != 7);

        // The fields count from 1 and include both ends: 1 to 3 means table rows 0 to 2.
        s->ui->BadgeDE->setText(QStringLiteral("1"));
        s->ui->BadgeA->setText(QStringLiteral("3"));
        s->ui->BadgeNumToPrint->setText(QStringLiteral("8")); // the range wins
        s->ui->actionCreerQrcode->trigger();
        QCOMPARE(m_prompter.kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter.last().title, kTitle);
        QCOMPARE(m_prompter.last().text, QStringLiteral("Success\nNbre data: 3"));
        QCOMPARE(m_prompter.cursorUp, QList<bool>({false}));

        QStringList expectedFiles;
        for (const Person *p : shown) {
            expectedFiles << QFileInfo(qrFile(p->id)).fileName();
            QCOMPARE(readBack(*s, qrFile(p->id)), expectedText(*p));
        }
        // The folder listing comes back in name order, so the expected names, collected in table
        // order, are sorted before the two are compared.
        QStringList sortedExpected = expectedFiles;
        sortedExpected.sort();
        QCOMPARE(filesIn(qrFolder()), sortedExpected);
        QVERIFY(m_standin.journal().empty()); // making images sends nothing

        // Upload: one post per image, then the files are gone.
        m_prompter.clear();
        s->ui->actionEnvoyerQrcode->trigger();
        const ordered_json posts = m_standin.journalFor(kQrUpload);
        QCOMPARE(posts.size(), std::size_t(3));
        QStringList sent;
        for (const ordered_json &p : posts) {
            // The image is the last part, after the three form fields. The form pairs checked next
            // hold just those three fields, since the file is not among them.
            QCOMPARE(partNames(p), QStringList({"event", "isdeleted", "cust_ressources", "qrimage"}));
            QCOMPARE(StandinProcess::pairs(p["form"]),
                     (QList<QPair<QString, QString>>{
                         {"event", kEvent}, {"isdeleted", "0"}, {"cust_ressources", "yes"}}));
            sent << fileNameSent(p);
        }
        // Sorting leaves the order of the posts open; only the set of file names has to agree with
        // the images made.
        sent.sort();
        QCOMPARE(sent, sortedExpected);
        QCOMPARE(m_prompter.last().title, kTitle);
        QCOMPARE(m_prompter.last().text, QStringLiteral("3/3 Succes\n"));
        QVERIFY(filesIn(qrFolder()).isEmpty());
        // Checked apart from the empty listing, which a deleted folder would give too: the upload
        // removes the images but leaves the folder.
        QVERIFY(QDir(qrFolder()).exists());
    }

    // A click writes the row into the list, which is then used; with the list
    // emptied the clicked row alone is used. A row the table has lost fails.
    void clickedRow()
    {
        auto s = loadedScreen(true);
        QTableWidget *t = s->ui->table;
        const int lastnameCol = s->list.TABLEDATAFRAME.columnIndex("lastname");
        t->sortItems(lastnameCol, Qt::AscendingOrder);
        // Ascending order runs Barry, Compaoré, Diallo, Kaboré, Ouattara, so table row 4 is Zoé
        // Ouattara with id 1.
        const Person *fifth = personByLastname(t->item(4, lastnameCol)->text());
        QVERIFY(fifth);

        // The signal carries the row counted from 0, while the list field shows it counted from 1:
        // row 4 becomes "5".
        emit t->cellClicked(4, 1);
        QCOMPARE(s->ui->BadgeNumToPrint->text(), QStringLiteral("5"));
        s->ui->BadgeDE->setText(QStringLiteral("2")); // a half range is no choice
        s->ui->actionCreerQrcode->trigger();
        QCOMPARE(m_prompter.last().text, QStringLiteral("Success\nNbre data: 1"));
        QCOMPARE(filesIn(qrFolder()), QStringList({QFileInfo(qrFile(fifth->id)).fileName()}));
        // The next run must write the same file again, so the old one is removed first; otherwise
        // the read-back could succeed on a leftover.
        QVERIFY(QFile::remove(qrFile(fifth->id)));

        // With the list field empty, the remembered cell in tableCurrentCell is the only choice
        // left, and it must still mean the same row.
        s->ui->BadgeNumToPrint->clear();
        s->ui->actionCreerQrcode->trigger();
        QCOMPARE(m_prompter.last().text, QStringLiteral("Success\nNbre data: 1"));
        QCOMPARE(readBack(*s, qrFile(fifth->id)), expectedText(*fifth));

        // The clicked row is past the table's end now: nothing is written.
        QDir(qrFolder()).removeRecursively();
        s->tableCurrentCell = QStringList{QStringLiteral("8"), QStringLiteral("0")};
        m_prompter.cursorUp.clear();
        s->ui->actionCreerQrcode->trigger();
        QVERIFY2(m_prompter.last().text.startsWith(QStringLiteral("Error\n: ")),
                 qPrintable(m_prompter.last().text));
        QVERIFY(m_prompter.last().text.contains(QStringLiteral("ligne 9")));
        QCOMPARE(m_prompter.cursorUp, QList<bool>({false}));
        QVERIFY(filesIn(qrFolder()).isEmpty());
    }

    // Refusals come after the folder is made, with no cursor and no file.
    void refusals()
    {
        // Nothing is loaded here. Ticking "all" would otherwise be a valid choice, so the refusal
        // can only come from the empty table.
        auto empty = makeScreen(true);
        empty->ui->ImprimerTous->setChecked(true);
        empty->ui->actionCreerQrcode->trigger();
        QCOMPARE(m_prompter.last().text,
                 QStringLiteral("Désolé ... \nAction impossible, Table de données vide"));
        QCOMPARE(m_prompter.last().title, kTitle);
        QVERIFY(QDir(qrFolder()).exists());

        auto s = loadedScreen(true);
        // Numbers count from 1, so 0 lies outside the table even though the upper end, 3, is
        // valid.
        s->ui->BadgeDE->setText(QStringLiteral("0"));
        s->ui->BadgeA->setText(QStringLiteral("3"));
        s->ui->actionCreerQrcode->trigger();
        QCOMPARE(m_prompter.last().text,
                 QStringLiteral("Désolé...\nImpression impossible. Tranche des impressions incorrecte !!!"));
        QCOMPARE(m_prompter.cursorUp, QList<bool>({false}));
        QVERIFY(filesIn(qrFolder()).isEmpty());
    }

    // Event resources: the local files go out in their order and stay.
    void eventResourcesUpload()
    {
        // The list is not loaded, since this upload works from the event's resource files and not
        // from the participants. Constructing the screen has already made the folder they go into.
        auto s = makeScreen(true);
        const QString res = s->externeRessourcesDefaut;
        QVERIFY(QDir(res).exists());
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::darkBlue);
        // Entry 0 of the pair is the local file. Saving there uses the screen's own name for the
        // header image, which the first post must then send.
        QVERIFY(img.save(s->imageHeaderBadgePath.value(0)));
        QVERIFY(img.save(QDir(res).filePath(QStringLiteral("EVQ-Certificat-.png"))));
        QVERIFY(img.save(QDir(res).filePath(QStringLiteral("EVQ-Certificat-Stage.png"))));
        QVERIFY(img.save(QDir(res).filePath(QStringLiteral("EVQ-esigne-Participation1.png"))));

        s->ui->actionUploadEventRessources->trigger();
        const ordered_json posts = m_standin.journalFor(kResUpload);
        // One header, nine certificates and one signature, in that order. Two certificate images
        // on disk are enough for nine certificate posts.
        QCOMPARE(posts.size(), std::size_t(1 + 9 + 1));
        QCOMPARE(partNames(posts[0]), QStringList({"event", "isdeleted", "event_ressources", "badgeitem",
                                                   "zyv_v", "badgeheader"}));
        QCOMPARE(fileNameSent(posts[0]), QStringLiteral("EVQ-badgeheader.png"));
        QStringList certificates;
        // Joins the last part's name and the file sent, so one text shows which image went out
        // under which certificate. Posts 1 to 9 become entries 0 to 8 of the list.
        for (std::size_t i = 1; i <= 9; ++i)
            certificates << partNames(posts[i]).last() + QLatin1Char('=') + fileNameSent(posts[i]);
        QCOMPARE(certificates.at(3), QStringLiteral("certificatstage=EVQ-Certificat-Stage.png"));
        QCOMPARE(certificates.at(0), QStringLiteral("certificatparticipation=EVQ-Certificat-.png"));
        QCOMPARE(partNames(posts[10]).last(), QStringLiteral("esigneParticipation1"));

        QCOMPARE(m_prompter.kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter.last().title, kTitle);
        const QString report = m_prompter.last().text;
        QVERIFY2(report.startsWith(QStringLiteral("ACTION RAPPORT\n\nBadge Header envoyé avec succes \n\n"
                                                  "Certificat Participation envoyé avec succes \n\n")),
                 qPrintable(report));
        QVERIFY(report.endsWith(QStringLiteral("esignature Participation 1 envoyé avec succes \n\n")));
        // The header, two certificates and one signature are still there; unlike the QR images,
        // resources are not removed after sending.
        QCOMPARE(filesIn(res).size(), 4);
    }

    // Anyone but a super-administrator: no box, no folder, no request.
    void notSuperAdmin()
    {
        // Everything a super-administrator would need is prepared: a loaded table, "all" ticked
        // and a header image. The silence checked below is then due to the missing right and not
        // to missing input.
        auto s = loadedScreen(false);
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(s->imageHeaderBadgePath.value(0)));
        s->ui->ImprimerTous->setChecked(true);
        for (QAction *a :
             {s->ui->actionCreerQrcode, s->ui->actionEnvoyerQrcode, s->ui->actionUploadEventRessources})
            a->trigger();
        // Looks at every recorded call, not just the last one, so a refusal message would fail the
        // test too.
        QVERIFY(m_prompter.calls.isEmpty());
        QVERIFY(m_standin.journal().empty());
        QVERIFY(!QDir(QDir(eventFolder()).filePath(QStringLiteral("BADGE"))).exists());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(tst_badge_qr_screen)
#include "tst_badge_qr_screen.moc"
