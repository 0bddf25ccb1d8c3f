// What "Imprimer" decides before the attestation run, without the screen:
// the order of its refusals, where the template comes from, and which
// persons a selection gives once the table was sorted.
#include "common/StandinProcess.h"
#include "screens/ATTESTATION_M/AttestationPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using attestation_screen::PrintBlock;
// Lets the enum be held in a QVariant, which is how QTest keeps the cells of its data tables. The
// PrintBlock column and its QFETCH below depend on it.
Q_DECLARE_METATYPE(attestation_screen::PrintBlock)

namespace
{

const char kServed[] = "/ressources/eventitem/EVT1/EVT1-Certificat-Participation.png";
// No file is ever saved under this path, so the rows using it exercise the fall-back to the local
// template.
const char kAbsent[] = "/ressources/eventitem/EVT1/EVT1-Certificat-Stage.png";

// Creates the missing parent folders first, because QImage::save does not. False means that either
// step failed. The size is what later tells one white image from another.
bool savePng(const QString &path, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path, "PNG");
}

// `text` begins with `start`; an empty `start` wants an empty text.
bool begins(const QString &text, const QString &start)
{
    // Every text starts with the empty string, so without this case an unexpected message would
    // pass as "no message".
    return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
}

} // namespace

class tst_attprint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Must stay below m_data: members are built in order of declaration, and the options take the
    // path of the temporary folder, which has to exist by then.
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};

private Q_SLOTS:
    void initTestCase()
    {
        // mid(1) drops the slash because QTemporaryDir::filePath accepts relative names only. The
        // 30 x 20 size is what the "service first" row expects back.
        QVERIFY(savePng(m_data.filePath(QString::fromLatin1(kServed).mid(1)), QSize(30, 20)));
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));
    }

    void printBlock_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<PrintBlock>("block");
        // The rows fix the order of refusals: loading wins over everything, then missing settings,
        // then a missing type. Here no settings are read either, yet loading is what gets
        // reported.
        QTest::newRow("loading, a type chosen") << true << false << 2 << PrintBlock::SettingsLoading;
        QTest::newRow("loading over older settings") << true << true << 1 << PrintBlock::SettingsLoading;
        QTest::newRow("nothing read, on the prompt") << false << false << 0 << PrintBlock::NoSettings;
        QTest::newRow("nothing read, a type chosen") << false << false << 3 << PrintBlock::NoSettings;
        QTest::newRow("settings, back on the prompt") << false << true << 0 << PrintBlock::NoType;
        // A combo box without a current item reports index -1, which has to be refused like the
        // prompt at 0.
        QTest::newRow("settings, empty combo") << false << true << -1 << PrintBlock::NoType;
        QTest::newRow("ready") << false << true << 1 << PrintBlock::None;
    }

    void printBlock()
    {
        QFETCH(bool, loading);
        QFETCH(bool, settings);
        QFETCH(int, typeIndex);
        QFETCH(PrintBlock, block);
        QCOMPARE(attestation_screen::printBlock(loading, settings, typeIndex), block);
    }

    void templateImage_data()
    {
        QTest::addColumn<QString>("address"); // path on the stand-in
        QTest::addColumn<QString>("local");   // none, missing, text or png
        QTest::addColumn<QSize>("size");      // of the image found; invalid for none
        QTest::addColumn<bool>("unreadable");
        // Both sources hold an image here, so the size decides: 30 x 20 proves that the service's
        // was taken, 10 x 10 would be the local one.
        QTest::newRow("service first") << kServed << "png" << QSize(30, 20) << false;
        QTest::newRow("error page, local file") << kAbsent << "png" << QSize(10, 10) << false;
        // A local file that does not exist gives no image but is not reported as unreadable; that
        // report is kept for a file that is there and cannot be decoded, as in the last row.
        QTest::newRow("neither") << kAbsent << "missing" << QSize() << false;
        QTest::newRow("no local path") << kAbsent << "none" << QSize() << false;
        QTest::newRow("local file no image") << kAbsent << "text" << QSize() << true;
    }

    void templateImage()
    {
        QFETCH(QString, address);
        QFETCH(QString, local);
        QFETCH(QSize, size);
        QFETCH(bool, unreadable);
        QTemporaryDir dir;
        // "none" passes an empty path, while "missing" passes a path in a fresh folder where
        // nothing is written.
        const QString path = local == "none" ? QString() : dir.filePath("template.png");
        if (local == "png")
            QVERIFY(savePng(path, QSize(10, 10)));
        // The block matters: f is flushed and closed when it goes out of scope, so the text is on
        // disk before the template is loaded.
        if (local == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not an image") > 0);
        }
        const attestation_screen::TemplateImage found =
            attestation_screen::loadTemplateImage({path, m_standin.url(address)}, 5);
        // A default QSize is invalid, so the rows without a size demand a null image and the
        // others a non-null one.
        QCOMPARE(found.image.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(found.image.size(), size);
        QCOMPARE(found.unreadable, unreadable ? path : QString());
    }

    // Loaded dupont, martin, zola; the shown table sorted by last name
    // descending, then the widget sorted back ascending by a header click:
    // widget row r shows shown row rowRecords[r].
    void persons_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("rowCount"); // rows the widget counts
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("refusal"); // start of the selection's message
        QTest::addColumn<QString>("error");   // start of the lists' failure
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("texte");
        // Widget row 0 leads to shown row 2, which is dupont after the descending sort, hence the
        // ascending names. Martin has no custtype and gives an empty text rather than a shorter
        // list.
        QTest::newRow("all, in widget order")
            << "" << true << 3 << 1 << ""
            << "" << QStringList({"DUPONT Jean", "MARTIN Léa", "ZOLA Émile"})
            << QStringList({"VIP", "", "PRESSE"});
        // Numbers count widget rows from 1: 3 is widget row 2, then shown row 0, zola. Order and
        // repeats are kept, and type 3 takes the text from the comment field instead of custtype.
        QTest::newRow("list 3,1,3, comments")
            << "3,1,3" << false << 3 << 3 << ""
            << "" << QStringList({"ZOLA Émile", "DUPONT Jean", "ZOLA Émile"})
            << QStringList({"", "Major", ""});
        QTest::newRow("refused") << "4" << false << 3 << 1
                                 << "Désolé...\n\nAction impossible. Liste des numeros incorrecte"
                                 << "" << QStringList() << QStringList();
        // The widget claims four rows, so number 4 passes the selection, but the row mapping has
        // three entries. The failure then comes from the lists and names the row counted from 0.
        QTest::newRow("widget row without a record") << "4" << false << 4 << 1 << ""
                                                     << "ligne 3 absente" << QStringList() << QStringList();
    }

    void persons()
    {
        QFETCH(QString, list);
        QFETCH(bool, all);
        QFETCH(int, rowCount);
        QFETCH(int, typeIndex);
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        QFETCH(QStringList, names);
        QFETCH(QStringList, texte);
        const std::vector<RecordTable::Record> loaded{
            {{"lastname", "dupont"}, {"firstname", "Jean"}, {"custtype", "VIP"}, {"comment", "Major"}},
            {{"lastname", "martin"}, {"firstname", "Léa"}},
            {{"lastname", "zola"}, {"firstname", "Émile"}, {"custtype", "PRESSE"}}};
        RecordTable shown = RecordTable::fromRecords(loaded);
        // False asks for descending order, so the shown rows become zola, martin, dupont; the {2,
        // 1, 0} given below is only right for that order.
        QVERIFY(shown.sortBy({{"lastname", false}}));
        attestation_screen::SelectionInputs in;
        in.rowCount = rowCount;
        in.selectAll = all;
        in.list = list;
        const attestation_screen::Persons p =
            attestation_screen::gatherPersons(in, shown, loaded, {2, 1, 0}, typeIndex);
        QCOMPARE(p.selection.isCustomer, refusal.isEmpty());
        QVERIFY2(begins(p.selection.message, refusal), qPrintable(p.selection.message));
        // The lists count as made only when neither the selection nor the row lookup failed; the
        // two failures travel in separate messages.
        QCOMPARE(p.listed, refusal.isEmpty() && error.isEmpty());
        QVERIFY2(begins(p.error, error), qPrintable(p.error));
        QCOMPARE(p.lists.attestationNom, names);
        QCOMPARE(p.lists.attestationTexte, texte);
    }
};

QTEST_GUILESS_MAIN(tst_attprint)
#include "tst_attprint.moc"
