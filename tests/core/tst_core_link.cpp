// The widget-free core on its own. This test links zyvcore alone, and every
// object of it, without Qt Widgets: a widget, dialog, prompter or wait-cursor
// call anywhere in the core leaves an undefined symbol here. It then draws
// an attestation page whose QR code zbar reads, organises a small tree of
// submissions on disk, enciphers and deciphers a participant QR text and
// looks up an option set.
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/ItemAttestation/AttestationPage.h"
#include "modules/manifestation/Mo_manifestation_organizer.h"
#include "modules/manifestation/OptionSets.h"
#include "modules/platform/CredentialStore.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace
{

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Every path below `root`, relative, sorted.
QStringList tree(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

Json typeOptions()
{
    return Json::parse(R"({"types_soumission": {"1": "Poster", "2": "Oral"}})");
}

} // namespace

class tst_core_link : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    // A Gui application for the fonts, and no Widgets library in the process.
    void noWidgets()
    {
        QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
        QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt5Gui"));
        QVERIFY(!mapped.contains("libQt5Widgets"));
    }

    // A page for a numeric participant id carries the check address with
    // the enciphered ids; zbarimg reads it from the PNG file.
    void attestationPage()
    {
        attestation::PageSetup setup;
        setup.texts = {"Attestation de participation", "a participé à l'atelier", "organisé à Dakar",
                       "Dakar, le 3 mars 2026"};
        setup.nlines = {2, 2, 3};
        setup.geometry = {500, 1470, 150, 60, 0};
        setup.signatories = {{1, "Le Président", "Jean DUPONT", {"Université de Dakar"}, false}};
        QImage tpl(1200, 849, QImage::Format_RGB32);
        tpl.fill(QColor(250, 244, 225));
        setup.templateImage = tpl;
        setup.event = Json{{"eventid", 57}, {"event", "ATT"}};
        setup.checkAddressBase =
            attestation::checkAddressBase("https://verify.example.org/php-rest-api/api/");
        QCOMPARE(setup.checkAddressBase, QStringLiteral("https://verify.example.org"));

        attestation::RunImages images(1);
        attestation::AttestationPage page;
        QString error;
        auto next = std::make_shared<int>(0);
        const attestation::KeySource key = [next](int bound) { return (*next)++ % bound; };
        QVERIFY2(attestation::drawAttestationPage(setup, {"NDIAYE Fatou", "Participant", "Dakar", "1203"},
                                                  images, key, &page, &error),
                 qPrintable(error));
        QVERIFY(page.attestationQr);
        QCOMPARE(page.image.size(), QSize(2400, 1697));
        QCOMPARE(page.identity, QStringLiteral("NDIAYE Fatou, Dakar"));

        const QString png = tmp.filePath("page.png");
        QVERIFY(page.image.save(png, "PNG"));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        QVERIFY(zbar.waitForFinished(60000));
        QCOMPARE(zbar.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(zbar.readAllStandardOutput()).trimmed(),
                 QStringLiteral("https://verify.example.org?data=") + page.cipherText);
    }

    // Two submissions sorted by their type's label: the copies on disk.
    void organisedTree()
    {
        const QString docs = tmp.filePath("RESUMES");
        QVERIFY(writeFile(QDir(docs).filePath("a.pdf"), "A"));
        QVERIFY(writeFile(QDir(docs).filePath("b.pdf"), "B"));
        const Json subs = Json::array({
            Json{{"ID", 1}, {"submissionref", "R1"}, {"type_s", 1}, {"doc_resume", "a.pdf"}},
            Json{{"ID", 2}, {"submissionref", "R2"}, {"type_s", "02"}, {"doc_resume", "b.pdf"}},
            Json{{"ID", 3}, {"submissionref", "R3"}, {"type_s", 1}, {"doc_resume", "absent.pdf"}},
        });
        ManifestationOrganizer organizer;
        organizer.now = [] { return QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7)); };
        const Json r = organizer.organize(subs, Json::object(), typeOptions(), docs, docs, {"type_s"});
        QCOMPARE(r.value("message", std::string()), std::string("2 fichiers organisés, 1 erreurs"));
        const QString work = QDir(docs).filePath("Manifestation_2025-03-14_09-05-07");
        QCOMPARE(tree(work), (QStringList{"Oral", "Oral/b.pdf", "Poster", "Poster/a.pdf"}));
        QCOMPARE(readFile(QDir(work).filePath("Poster/a.pdf")), QByteArray("A"));
        QCOMPARE(readFile(QDir(work).filePath("Oral/b.pdf")), QByteArray("B"));
        QVERIFY(QFile::exists(QDir(docs).filePath("a.pdf")));
    }

    // The program's alphabet from its settings, one event key: the text
    // comes back whole, and only the key opens it.
    void participantQrText()
    {
        qputenv("APPDATA", tmp.filePath("AppData").toUtf8());
        qputenv("USERPROFILE", tmp.path().toUtf8());
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        ZyvWindowBase w;
        HomeItem::Data_(w);
        CredentialStore::setInstance(nullptr);
        QVERIFY(!w.settings.alpha_num.isEmpty());
        RecordTable table;
        table.appendRecord(Json{{"custid", 118}, {"firstname", "Hélène"}, {"lastname", "Dupré"}});
        const auto entries = ParticipantQr::entriesByTrancheList(table, {0}, QStringLiteral("EV24"));
        QCOMPARE(entries.size(), std::size_t(1));
        const QString text = entries[0].text;
        QCOMPARE(text, QStringLiteral("{\"tool\": \"zyv\", \"custid\": 118, \"event\": \"EV24\", \"name\": "
                                      "\"Hélène Dupré\"}"));
        const Json key = "123456789";
        const auto enciphered = ParticipantQr::_encryptCaesarCipher_(w, key, text);
        QVERIFY2(enciphered.ok, qPrintable(enciphered.error));
        QVERIFY(enciphered.text != text && !enciphered.text.contains("zyv"));
        const auto deciphered = ParticipantQr::_decryptCaesarCipher_(w, key, enciphered.text);
        QVERIFY(deciphered.ok);
        QCOMPARE(deciphered.text, text);
        QVERIFY(ParticipantQr::_decryptCaesarCipher_(w, Json("987654321"), enciphered.text).text != text);
    }

    // A code in any key form finds its label, the event's list first.
    void optionSet()
    {
        const manifestation::CodedColumn *type = manifestation::codedColumn("TYPE_S");
        QVERIFY(type);
        const Json db = Json::parse(R"({"liste_types_soumission": {"2": "Communication orale"}})");
        QCOMPARE(manifestation::tableLabel(*type, Json("01"), Json::object(), typeOptions()),
                 std::string("Poster"));
        QCOMPARE(manifestation::tableLabel(*type, Json(2), db, typeOptions()),
                 std::string("Communication orale"));
        QCOMPARE(manifestation::tableLabel(*type, Json(3), db, typeOptions()), std::string());
    }
};

QTEST_MAIN(tst_core_link)
#include "tst_core_link.moc"
