// Participant QR images: the code itself, the PNG file, and the run over a
// table that the badge screen starts, all read back with zbar. The report is
// the run's value; the badge screen shows it (tst_badge_qr_screen).
#include "common/QrDecode.h"
#include "common/testsupport.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ParticipantQrImages.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/imaging/QrImage.h"
#include "modules/platform/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using imaging::QrImage;
using nlohmann::ordered_json;

// Needed for the JSON columns of failuresWriteNothing_data(), and placed before them because the
// declaration must be visible where the type is first used.
Q_DECLARE_METATYPE(ordered_json)

namespace
{

// The event key used for most runs: text with blanks around it, a sign and more digits than 64
// bits hold. It reduces to a shift of 77, so enciphered and plain texts differ.
const char kKey[] = " -123456789012345678901234567890 ";

// The starting values cannot come from a real picture, so a file that is missing or is no PNG
// fails the comparisons instead of passing by accident.
struct Png {
    quint32 width = 0;
    quint32 height = 0;
    int bitDepth = -1;
    int colourType = -1;
};

// The header chunk, read from the bytes rather than through an image reader.
Png pngHeader(const QByteArray &bytes)
{
    // 33 bytes are the 8-byte signature plus the whole header chunk: length, type, 13 bytes of
    // data and checksum. The size is checked first because the reads below index the bytes
    // directly.
    Png p;
    if (bytes.size() < 33 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return p;
    // PNG stores numbers with the highest byte first. The cast to uchar matters where char is
    // signed: a width of 740 is 0x02E4, and its last byte would otherwise be widened to a negative
    // number and spoil the upper bits.
    const auto u32 = [&bytes](int at) {
        return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
               (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
    };
    p.width = u32(16);
    p.height = u32(20);
    p.bitDepth = uchar(bytes[24]);
    p.colourType = uchar(bytes[25]);
    return p;
}

// A file that cannot be opened gives an empty array, which pngHeader() answers with its starting
// values.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The city is an extra column that must not reach the text in the code.
ordered_json person(ordered_json custid, const std::string &first, const std::string &last)
{
    return ordered_json{
        {"custid", std::move(custid)}, {"firstname", first}, {"lastname", last}, {"city", "Lomé"}};
}

// The name is inserted as it is, without JSON escapes, so it suits only names free of quotes,
// backslashes and control characters. It goes in last, so a percent sign in it would not be taken
// for a placeholder.
QString expectedText(qint64 id, const QString &name)
{
    return QStringLiteral("{\"tool\": \"zyv\", \"custid\": %1, \"event\": \"EV24\", \"name\": \"%2\"}")
        .arg(id)
        .arg(name);
}

} // namespace

// Checks the images from the inside out: the QR code alone, one PNG file, then whole runs over a
// table. Each run writes into m_folder, which init() obtains before every test and every data row,
// and cleanup() deletes afterwards, so no test sees another's files. Results are judged by reading
// the files back through decodedFile() and by listing the folder with filesInFolder(), not by
// trusting the run's own report.
class tst_qrimages : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    ZyvWindowBase m_w;
    ordered_json m_event;
    QString m_folder;

    // Five rows with five different ids after normalisation: 118, 7, 12, 40 and 5. They mix
    // numbers, zeros, a fraction and blanks, and every name stays within the cipher's alphabet, so
    // all five can give an image.
    RecordTable people() const
    {
        RecordTable t;
        t.appendRecord(person(118, "Hélène", "Dupré"));
        t.appendRecord(person("007", "Jean-Noël", "Œuvray"));
        t.appendRecord(person(12.9, "", "Ÿsolde"));
        t.appendRecord(person(" 40 ", "Zoé", "D'Arc « La Pucelle »"));
        t.appendRecord(person(5, "Ana", "Ñúñez"));
        return t;
    }

    // The deciphered content of one written file, read by the zbarimg tool.
    QString decodedFile(const QString &path)
    {
        QByteArray raw;
        QString error;
        if (!testsupport::decodeQrFile(path, &raw, &error)) {
            // Test macros such as QVERIFY return without a value and cannot be used in a function
            // that returns a string. The failure is therefore turned into a text that matches no
            // expectation.
            qWarning() << error;
            return QStringLiteral("<unreadable>");
        }
        const auto d = ParticipantQr::_decryptCaesarCipher_(m_w, kKey, QString::fromUtf8(raw));
        // If deciphering fails, its message is returned, so the failed comparison shows the cause.
        return d.ok ? d.text : d.message;
    }

    // Sorted by name as text, not by number, so 118 comes before 12 and 5 after 40. Folders are
    // listed too, which writeFailureKeepsTheEarlierFiles() relies on.
    QStringList filesInFolder() const
    {
        // Hidden too: no temporary file may stay behind.
        return QDir(m_folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("APPDATA", m_tmp.filePath("appdata").toUtf8());
        // The accents and the blank in the profile folder put a non-ASCII path through every write
        // and through the external reader.
        qputenv("USERPROFILE", m_tmp.filePath("Profil Été").toUtf8());
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        HomeItem::Data_(m_w);
        m_event = ordered_json{{"event", "EV24"}, {"ekey", kKey}, {"name", "Salon"}};
    }

    // Qt Test calls this before each test function and again for each data row. cleanup() has
    // removed the folder by then, so each one starts with an empty folder.
    void init()
    {
        QString error;
        m_folder = imaging::participantQrFolder(m_w, "EV24", &error);
        QVERIFY2(!m_folder.isEmpty(), qPrintable(error));
    }

    void cleanup() { QDir(m_folder).removeRecursively(); }

    // Level H, the smallest version: the byte capacities of versions 1, 2
    // and 40 at level H are 7, 14 and 1273.
    void smallestVersionAtLevelH_data()
    {
        // The sizes come in pairs around each limit: 7 bytes still fit version 1 and 8 need
        // version 2. The last row fills the largest version completely.
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("version");
        QTest::newRow("7") << 7 << 1;
        QTest::newRow("8") << 8 << 2;
        QTest::newRow("14") << 14 << 2;
        QTest::newRow("15") << 15 << 3;
        QTest::newRow("1273") << 1273 << 40;
    }
    void smallestVersionAtLevelH()
    {
        QFETCH(int, bytes);
        QFETCH(int, version);
        // Digits would fit a denser mode: the 8-bit mode must still be used.
        QByteArray data(bytes, '7');
        QrImage code;
        QVERIFY(QrImage::encode(data, &code));
        QCOMPARE(code.version(), version);
        // Each version adds four modules per side: version 1 has 21 and version 40 has 177.
        QCOMPARE(code.modules(), 17 + 4 * version);
        QCOMPARE(testsupport::decodeQr(code.toImage(4, 4)), QList<QByteArray>{data});
    }

    void tooLongForAnyVersion()
    {
        QrImage code;
        QString error;
        // One byte more than version 40 holds. The length in the message is counted in bytes, not
        // characters, which differ as soon as the text has accents.
        QVERIFY(!QrImage::encode(QByteArray(1274, 'a'), &code, &error));
        QCOMPARE(error, QStringLiteral("Le texte (1274 octets) est trop long pour un code QR"));
    }

    // The file: 1-bit PNG, 20 px per module, 4 modules of white around,
    // and zbar reads back the exact bytes (non-ASCII included).
    void pngFile()
    {
        const QByteArray data = QStringLiteral("Ça va, Œdipe ? « 42 » €").toUtf8();
        QrImage code;
        QVERIFY(QrImage::encode(data, &code));
        const QString path = QDir(m_folder).filePath("code.png");
        // A file of that name already exists and is not a picture. Saving must replace it whole,
        // as leftover bytes would show up in the comparisons below.
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        // Closing flushes the junk to disk before the picture is saved over it. Left open, the
        // buffered bytes could be written later, on top of the new file.
        junk.close();
        QString error;
        QVERIFY2(code.savePng(path, 20, 4, &error), qPrintable(error));
        const QByteArray bytes = readAll(path);
        const Png png = pngHeader(bytes);
        QCOMPARE(png.bitDepth, 1);
        // The white border adds 4 modules on each side, hence the 8. These 29 bytes need version 4
        // with 33 modules, so the picture is 20 * 41 = 820 pixels wide.
        QCOMPARE(png.width, quint32(20 * (code.modules() + 8)));
        QCOMPARE(png.height, png.width);
        QByteArray decoded;
        QVERIFY2(testsupport::decodeQrFile(path, &decoded, &error), qPrintable(error));
        QCOMPARE(decoded, data);

        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        // Quiet zone white, the finder's corner black at (80, 80), one module
        // exactly 20 px wide.
        for (int i = 0; i < 80; ++i) {
            QCOMPARE(image.pixelColor(i, 200).lightness(), 255);
            QCOMPARE(image.pixelColor(200, i).lightness(), 255);
        }
        QCOMPARE(image.pixelColor(80, 80).lightness(), 0);
        // The finder is 7 modules wide: its top edge runs from pixel 80 to 219, the separator
        // starts at 220. Together the two checks pin the module width to the pixel.
        QCOMPARE(image.pixelColor(80 + 6 * 20 + 19, 80).lightness(), 0);
        QCOMPARE(image.pixelColor(80 + 7 * 20, 80).lightness(), 255); // separator
        // One module in from the corner lies the white ring of the finder, so the pattern is drawn
        // and not just filled black.
        QCOMPARE(image.pixelColor(80 + 20, 80 + 20).lightness(), 255);
    }

    void folderOfTheEvent()
    {
        // Separators are brought to one form before comparing, since the function may answer with
        // those of the platform.
        QCOMPARE(QDir::fromNativeSeparators(m_folder),
                 QDir::cleanPath(m_tmp.filePath("Profil Été/Desktop/ZYV-File/EV24/BADGE/QRIMAGE")));
        QVERIFY(QFileInfo(m_folder).isDir());
        QString error;
        // An event code that would climb out of the folder gives an empty path and an error text,
        // which is also how init() recognises a failure.
        QCOMPARE(imaging::participantQrFolder(m_w, "../EV24", &error), QString());
        QVERIFY(testsupport::neutral(error));
    }

    // Rows chosen by position, repeats kept: one file per participant, named
    // by the one id form, holding the enciphered text in its exact form.
    void imagesOfChosenRows()
    {
        const RecordTable table = people();
        // Position 1 is listed twice. The run counts six images, one per position, but the second
        // one for id 7 lands on the same name, so five files remain.
        const auto run =
            imaging::createParticipantQrImages(m_w, table, {1, 0, 2, 3, 4, 1}, m_event, m_folder);
        QVERIFY(run.ok);
        QCOMPARE(run.count, 6);
        QCOMPARE(run.message, QStringLiteral("Success\nNbre data: 6"));
        QCOMPARE(filesInFolder(), (QStringList{"EV24-Cust-118.png", "EV24-Cust-12.png", "EV24-Cust-40.png",
                                               "EV24-Cust-5.png", "EV24-Cust-7.png"}));
        QCOMPARE(run.files.size(), 6);
        // The list of files follows the positions, and position 1 is participant 7. The folder
        // listing above is sorted and could not show this.
        QCOMPARE(QFileInfo(run.files.first()).fileName(), QStringLiteral("EV24-Cust-7.png"));

        const QDir dir(m_folder);
        QCOMPARE(decodedFile(dir.filePath("EV24-Cust-118.png")), expectedText(118, "Hélène Dupré"));
        QCOMPARE(decodedFile(dir.filePath("EV24-Cust-7.png")), expectedText(7, "Jean-Noël Œuvray"));
        // This row has no first name, so the text keeps the joining blank in front of the last
        // name.
        QCOMPARE(decodedFile(dir.filePath("EV24-Cust-12.png")), expectedText(12, " Ÿsolde"));
        QCOMPARE(decodedFile(dir.filePath("EV24-Cust-40.png")), expectedText(40, "Zoé D'Arc « La Pucelle »"));
        QCOMPARE(decodedFile(dir.filePath("EV24-Cust-5.png")), expectedText(5, "Ana Ñúñez"));
        // The code holds the enciphered text, never the plain one.
        QByteArray raw;
        QVERIFY(testsupport::decodeQrFile(dir.filePath("EV24-Cust-5.png"), &raw));
        // Every plain text contains this word, so finding it in the raw content would mean the
        // cipher had been skipped.
        QVERIFY(!raw.contains("zyv"));

        for (const QString &name : filesInFolder()) {
            const QString path = dir.filePath(name);
            const Png png = pngHeader(readAll(path));
            QCOMPARE(png.bitDepth, 1);
            QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOther);
            QImage image(path);
            QrImage code;
            // The text read back is enciphered and encoded again, which gives the version the file
            // should have, and with it the expected width. The versions may differ from file to
            // file, as the texts differ in length.
            QVERIFY(QrImage::encode(
                ParticipantQr::_encryptCaesarCipher_(m_w, kKey, decodedFile(path)).text.toUtf8(), &code));
            QCOMPARE(int(png.width), 20 * (code.modules() + 8));
            QCOMPARE(image.size(), QSize(int(png.width), int(png.width)));
        }
    }

    void rerunReplacesTheFiles()
    {
        const QString path = QDir(m_folder).filePath("EV24-Cust-5.png");
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        // The same row twice in one run: the second write must replace the first just as the first
        // replaces the old content. The report counts 2, the folder holds one file.
        const auto run = imaging::createParticipantQrImages(m_w, people(), {4, 4}, m_event, m_folder);
        QVERIFY(run.ok);
        QCOMPARE(run.message, QStringLiteral("Success\nNbre data: 2"));
        QCOMPARE(decodedFile(path), expectedText(5, "Ana Ñúñez"));
        QCOMPARE(filesInFolder(), QStringList{"EV24-Cust-5.png"});
    }

    // Any row that cannot give its image stops the run before the first
    // file: one message, nothing written, never a "Success".
    void failuresWriteNothing_data()
    {
        // Replacing index 3 leaves three good rows before the broken one. An image written before
        // all rows were checked would therefore be found in the folder.
        QTest::addColumn<int>("broken"); // row replaced, -1 for none
        QTest::addColumn<ordered_json>("record");
        QTest::addColumn<ordered_json>("event");
        QTest::addColumn<QString>("message");
        const ordered_json event{{"event", "EV24"}, {"ekey", kKey}};
        ordered_json noLast = person(9, "A", "B");
        noLast.erase("lastname");
        QTest::newRow("no lastname") << 3 << noLast << event
                                     << QStringLiteral("Error\n: ligne 4 : le champ « lastname » manque");
        QTest::newRow("id with letters")
            << 3 << person("12a", "A", "B") << event
            << QStringLiteral("Error\n: ligne 4 : l'identifiant « 12a » n'est pas un nombre entier");
        // The 1410 bytes are those of the enciphered text. The plain one has only 1359, but the
        // shift turns some ASCII characters into ones that take more bytes in UTF-8. The
        // participant's id can be named here because the text itself was built.
        QTest::newRow("too long for a QR code")
            << 3 << person(9, "A", std::string(1300, 'b')) << event
            << QStringLiteral("Error\n: ligne 4 (participant 9) : Le texte (1410 octets) est trop long "
                              "pour un code QR");
        // With -1 no row is replaced and the empty record goes unused: the event alone is at
        // fault, so the message names no line.
        QTest::newRow("no key") << -1 << ordered_json() << ordered_json{{"event", "EV24"}}
                                << QStringLiteral(
                                       "Error\n: la clé de chiffrement de l'événement (ekey) manque");
        QTest::newRow("key not a number")
            << -1 << ordered_json() << ordered_json{{"event", "EV24"}, {"ekey", "12a"}}
            << QStringLiteral(
                   "Error\n: la clé de chiffrement de l'événement (ekey) n'est pas un nombre entier");
        QTest::newRow("no event code") << -1 << ordered_json() << ordered_json{{"ekey", 3}}
                                       << QStringLiteral("Error\n: le code de l'événement (event) manque");
    }
    void failuresWriteNothing()
    {
        QFETCH(int, broken);
        QFETCH(ordered_json, record);
        QFETCH(ordered_json, event);
        QFETCH(QString, message);
        RecordTable table;
        const RecordTable good = people();
        // A row index is never -1, so such a case keeps the good table as it is.
        for (std::size_t i = 0; i < good.rowCount(); ++i)
            table.appendRecord(int(i) == broken ? record : good.row(i));
        const auto run = imaging::createParticipantQrImages(m_w, table, {0, 1, 2, 3, 4}, event, m_folder);
        QVERIFY(!run.ok);
        QCOMPARE(run.count, 0);
        QCOMPARE(run.message, message);
        // A failed run lists nobody as refused: that list belongs to runs that go on without some
        // participants.
        QVERIFY(run.refused.empty());
        QCOMPARE(filesInFolder(), QStringList());
    }

    // A participant whose text holds a character outside the cipher's
    // alphabet gets no image; everyone else does, and the report names each
    // one left out with the refused character, after the count.
    void participantsTheCipherRefusesAreLeftOut()
    {
        RecordTable table = people();
        table.appendRecord(person(9, "Jürgen", "Straße")); // row 6
        table.appendRecord(person(10, "Jo \"Le\"", "B"));  // row 7: the JSON escape's backslash
        table.appendRecord(person(11, "Tab\t", "C"));      // row 8: an escape too
        // Good and refused rows alternate, so the two files can only come from a run that goes on
        // after a refusal. Unlike a missing field, a refused character leaves ok true.
        const auto run = imaging::createParticipantQrImages(m_w, table, {5, 0, 6, 4, 7}, m_event, m_folder);
        QVERIFY(run.ok);
        QCOMPARE(run.count, 2);
        QCOMPARE(run.refused.size(), std::size_t(3));
        // The refused character is that of the JSON text, not of the name: the tab is written
        // there as backslash and t, so the backslash is reported. In the name itself the tab is
        // shown as U+FFFD, which keeps each participant on one line.
        QCOMPARE(run.message, QStringLiteral("Success\nNbre data: 2\n"
                                             "Images non créées : 3 (caractère refusé par le chiffrement)\n"
                                             "ligne 6, Jürgen Straße : « ß »\n"
                                             "ligne 7, Jo \"Le\" B : « \\ »\n"
                                             "ligne 8, Tab\uFFFD C : « \\ »"));
        QCOMPARE(filesInFolder(), (QStringList{"EV24-Cust-118.png", "EV24-Cust-5.png"}));
        QCOMPARE(decodedFile(QDir(m_folder).filePath("EV24-Cust-5.png")), expectedText(5, "Ana Ñúñez"));

        // All refused: nothing written, still the counts and the names.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        const auto none = imaging::createParticipantQrImages(m_w, table, {5}, m_event, m_folder);
        // A run in which everyone is refused still counts as done. Callers that need at least one
        // image must look at count, not at ok.
        QVERIFY(none.ok);
        QCOMPARE(none.count, 0);
        QVERIFY(none.message.startsWith(QStringLiteral("Success\nNbre data: 0\n")));
        QCOMPARE(filesInFolder(), QStringList());
    }

    void rowThatTheTableNoLongerHas()
    {
        const auto run = imaging::createParticipantQrImages(m_w, people(), {0, 5}, m_event, m_folder);
        QVERIFY(!run.ok);
        QCOMPARE(run.message, QStringLiteral("Error\n: la ligne 6 n'existe pas (la liste compte 5 lignes)"));
        QCOMPARE(filesInFolder(), QStringList());
    }

    void eventCodeThatIsNotAFolderName()
    {
        // The folder passed is a good one, so the only danger is the file name:
        // "../EV24-Cust-118.png" would land one level above it. The last check looks there, where
        // the folder listing would not.
        const ordered_json event{{"event", "../EV24"}, {"ekey", 1}};
        const auto run = imaging::createParticipantQrImages(m_w, people(), {0}, event, m_folder);
        QVERIFY(!run.ok);
        QVERIFY(run.message.startsWith(QStringLiteral("Error\n: ")));
        QCOMPARE(filesInFolder(), QStringList());
        QVERIFY(!QFile::exists(QDir(m_folder).filePath("../EV24-Cust-118.png")));
    }

    // A file that cannot be written: the ones before it stay, nothing after
    // it is written, no count.
    void writeFailureKeepsTheEarlierFiles()
    {
        // A folder with the name of the target cannot be replaced by a file, which forces a write
        // error on every platform without touching permissions. It belongs to position 2, whose id
        // 12.9 is cut to 12.
        QVERIFY(QDir(m_folder).mkdir("EV24-Cust-12.png")); // a folder in the way of row 3
        const auto run =
            imaging::createParticipantQrImages(m_w, people(), {0, 1, 2, 3, 4}, m_event, m_folder);
        QVERIFY(!run.ok);
        // The count tells how many files were written before the error, 118 and 7, although the
        // message leaves it out. Positions 3 and 4 must have no files.
        QCOMPARE(run.count, 2);
        const QString text = run.message;
        QVERIFY2(text.startsWith(QStringLiteral("Error\n: ligne 3 (participant 12) : ")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Nbre")));
        QCOMPARE(filesInFolder(), (QStringList{"EV24-Cust-118.png", "EV24-Cust-12.png", "EV24-Cust-7.png"}));
        // The obstacle is still a folder: the failed write has neither removed nor replaced it.
        QVERIFY(QFileInfo(QDir(m_folder).filePath("EV24-Cust-12.png")).isDir());
        QCOMPARE(decodedFile(QDir(m_folder).filePath("EV24-Cust-7.png")),
                 expectedText(7, "Jean-Noël Œuvray"));
    }
};

// A QCoreApplication is enough here as well: QImage can load and inspect pictures without a GUI
// application.
QTEST_GUILESS_MAIN(tst_qrimages)
#include "tst_qrimages.moc"
