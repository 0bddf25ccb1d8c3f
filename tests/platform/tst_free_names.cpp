// The names the program picks for new files, as a disk that ignores letter
// case sees them: the key two names share, then every function that picks
// names, over a folder holding some names already and over the names the
// same run picked before.
#include "modules/ItemAttestation/AttestationFiles.h"
#include "modules/manifestation/Mo_manifestation_organizer.h"
#include "modules/manifestation/SubmissionDocuments.h"
#include "modules/platform/FreeNames.h"
#include "modules/records/ListFileNames.h"
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

using Json = nlohmann::ordered_json;

// Two code points that are drawn as é but are not equal to the single character é in a plain
// QString comparison.
const QString kDecomposedE = QStringLiteral("e\u0301");

// Drops the temporary folder, which differs on each run, and keeps the order, so the tests also
// check the sequence in which names are handed out.
QStringList fileNames(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

// Files below `root`, relative, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so the list is sorted to be comparable. Expected lists for
    // the organiser must be in the same order, where a.pdf comes before a_1.pdf because the full
    // stop sorts before the underscore.
    out.sort();
    return out;
}

// Returns the outcome instead of checking it here, so that a QVERIFY in the caller ends the test
// itself on failure.
bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

class tst_free_names : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("letter case") << "attest-NDIAYE-Fatou.pdf"
                                     << "attest-Ndiaye-Fatou.pdf" << true;
        QTest::newRow("accented capital") << "ÉLISE"
                                          << "élise" << true;
        // The two differ in length, six letters against seven, so a key that maps one character to
        // one character cannot match them; ß has to become ss.
        QTest::newRow("sharp s") << "Straße"
                                 << "STRASSE" << true;
        QTest::newRow("capital sharp s") << QStringLiteral("STRA\u1E9EE") << "strasse" << true;
        QTest::newRow("ligature") << QStringLiteral("\uFB01chier") << "FICHIER" << true;
        // Small sigma has two forms, one used at the end of a word. Both, and the capital, must
        // give the same key.
        QTest::newRow("final sigma") << "ΟΔΟΣ"
                                     << "οδος" << true;
        // Needs normalisation besides case folding: the first name has five code units and the
        // second six, for the same visible text.
        QTest::newRow("combining accent") << "Santé" << QStringLiteral("Sant") + kDecomposedE << true;
        // The capital folds to two code points, i and a combining dot, so this also needs a
        // mapping that can lengthen the text.
        QTest::newRow("dotted capital I")
            << QStringLiteral("\u0130stanbul") << QStringLiteral("i\u0307stanbul") << true;
        // Dotless ı upper-cases to I, as a disk that compares through
        // upper case sees it, though it folds to itself.
        QTest::newRow("dotless i") << "Işık"
                                   << "IŞIK" << true;
        // Follows from the upper-case rule: both words become ILIK. They clash although neither
        // contains a capital.
        QTest::newRow("dotless and dotted small i") << "ılık"
                                                    << "ilik" << true;
        // Only the dotless i merges with its dotted form. The ş stays distinct from s, so IŞIK and
        // ISIK remain two names.
        QTest::newRow("cedilla kept") << "Işık"
                                      << "Isik" << false;
        // Each letter takes two QChars, so folding one QChar at a time would leave the pair
        // different.
        QTest::newRow("outside the basic plane")
            << QStringLiteral("\U00010400") << QStringLiteral("\U00010428") << true;
        QTest::newRow("accent kept") << "Santé"
                                     << "Sante" << false;
        QTest::newRow("other letter") << "a.pdf"
                                      << "b.pdf" << false;
    }
    void keys()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only equality of the keys is tested, so their text may change freely. The rows expecting
        // false keep the key from merging names that a disk holds apart.
        QCOMPARE(platform::nameKey(a) == platform::nameKey(b), same);
    }

    // Each picker in a folder that holds `onDisk`; `inputs` are what the
    // picker is given in one run, `expected` the names it picks.
    void pickers_data()
    {
        // The text in this column selects a branch in pickers(). Rows for numbered names leave the
        // inputs empty, and the length of their expected list tells the picker how many names to
        // produce.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected");

        // Attestation unit files: identities, in one run.
        QTest::newRow("unit: case in one run")
            << "unit" << QStringList() << QStringList{"NDIAYE Fatou", "Ndiaye Fatou", "ndiaye FATOU"}
            << QStringList{"attest-NDIAYE-Fatou.pdf", "attest-Ndiaye-Fatou2.pdf", "attest-ndiaye-FATOU3.pdf"};
        // The accent is dropped from the file name first and the clash is then found without
        // regard to case: Élise becomes Elise, which ELISE meets, so the second name gets a 2.
        // Each keeps its own capitals.
        QTest::newRow("unit: accents and case")
            << "unit" << QStringList() << QStringList{"Élise FAYE UCAD", "ELISE Faye ucad"}
            << QStringList{"attest-Elise-FAYE-UCAD.pdf", "attest-ELISE-Faye-ucad2.pdf"};
        // The plain name and number 2 are both taken on disk in other letter cases, extension
        // included, so the pick is 3.
        QTest::newRow("unit: on disk in another case")
            << "unit" << QStringList{"ATTEST-SALL-MOUSSA.PDF", "attest-sall-moussa2.pdf"}
            << QStringList{"Sall Moussa"} << QStringList{"attest-Sall-Moussa3.pdf"};
        // Merged attestation files, badge sheets and lots: numbered names.
        QTest::newRow("merged") << "merged" << QStringList{"ATTESTATION-Participation-20260303-1.PDF"}
                                << QStringList()
                                << QStringList{"attestation-Participation-20260303-2.pdf",
                                               "attestation-Participation-20260303-3.pdf"};
        // Gaps are filled: with 1 and 3 taken, the two names asked for are 2 and 4. The leading
        // space belongs to the names.
        QTest::newRow("badge sheets") << "sheets" << QStringList{" BADGE-R-1.pdf", " badge-r-3.pdf"}
                                      << QStringList() << QStringList{" badge-r-2.pdf", " badge-r-4.pdf"};
        QTest::newRow("badge lots") << "lots" << QStringList{" Badge-Recto-1.pdf"} << QStringList()
                                    << QStringList{" badge-recto-2.pdf"};
        // List exports: one name per export; each extension counted apart.
        QTest::newRow("list") << "csv" << QStringList{"evt  liste.csv", "EVT LISTE-1.CSV", "EVT  Liste.xlsx"}
                              << QStringList() << QStringList{"EVT Liste-2.csv"};
        // Here the number starts at 1 and follows the name without a hyphen, unlike the list
        // above. The taken plain name has two spaces after EVT while the numbered one has a single
        // space, so the spacing in these rows matters.
        QTest::newRow("simple list") << "simple" << QStringList{"EVT  LISTE SIMPLE.PDF"} << QStringList()
                                     << QStringList{"EVT Liste Simple1.pdf"};
        // Organiser: "value|document" per submission, one column; the copies
        // made, below the work folder.
        QTest::newRow("organiser: sharp s folders")
            << "organiser" << QStringList() << QStringList{"Straße|a.pdf", "STRASSE|b.pdf", "strasse|c.pdf"}
            << QStringList{"Straße/a.pdf", "Straße/b.pdf", "Straße/c.pdf"};
        // The two spellings of Santé look alike but differ in code points. They must share one
        // folder, named as the first submission wrote it.
        QTest::newRow("organiser: combining accent")
            << "organiser" << QStringList() << QStringList{"Santé|a.pdf", "Sant" + kDecomposedE + "|b.pdf"}
            << QStringList{"Santé/a.pdf", "Santé/b.pdf"};
        // Each document is alone in its folder and is still numbered, so these names count as
        // taken before any copy is made. The number goes before the extension, whose case is kept.
        QTest::newRow("organiser: document named as a list")
            << "organiser" << QStringList() << QStringList{"x|EXPORT.CSV", "y|Export.pdf"}
            << QStringList{"x/EXPORT_1.CSV", "y/Export_1.pdf"};
        // x and X share one folder, so the second copy of a.pdf would land on the first and is
        // numbered instead.
        QTest::newRow("organiser: same document twice")
            << "organiser" << QStringList() << QStringList{"x|a.pdf", "X|a.pdf"}
            << QStringList{"x/a.pdf", "x/a_1.pdf"};
        QTest::newRow("organiser: dotless i folders")
            << "organiser" << QStringList() << QStringList{"Işık|a.pdf", "IŞIK|b.pdf"}
            << QStringList{"Işık/a.pdf", "Işık/b.pdf"};
        // A document name of 255 bytes twice: the numbered copy's stem is
        // cut, between two characters, so that it fits in 255 bytes too.
        const QString e = QString(QChar(0x00E9)), smile = QStringLiteral("\U0001F600");
        // In bytes, the first name is 2 + 124 × 2 + 5 = 255. With _1.pdf, keeping all 124 letters
        // would give 256, so one goes and the result is 254. For the emoji, 2 + 62 × 4 + 5 = 255;
        // keeping 62 would again give 256, so 61 remain and the result is 252. The c before the
        // extension is cut in both.
        const struct {
            const char *tag;
            QString name, numbered;
        } long255[] = {{"organiser: 255 bytes twice, two-byte letters", "ab" + e.repeated(124) + "c.pdf",
                        "ab" + e.repeated(123) + "_1.pdf"},
                       {"organiser: 255 bytes twice, four-byte emoji", "ab" + smile.repeated(62) + "c.pdf",
                        "ab" + smile.repeated(61) + "_1.pdf"}};
        for (const auto &[tag, name, numbered] : long255) {
            // Checks the arithmetic of the row itself: a name of another length would no longer
            // test the limit.
            QCOMPARE(name.toUtf8().size(), 255);
            QStringList copies{"x/" + name, "x/" + numbered};
            // Matches the order of filesBelow(). The numbered name comes first here, since its
            // underscore sorts before the further letter or emoji that the full name has at that
            // place.
            copies.sort();
            QTest::newRow(tag) << "organiser" << QStringList() << QStringList{"x|" + name, "x|" + name}
                               << copies;
        }
        // Downloaded documents keep their names: a second document under
        // the same name is refused (empty), the same one again is not.
        QTest::newRow("documents") << "documents" << QStringList()
                                   << QStringList{"cv.pdf",        "a/CV.PDF", "straße.pdf",
                                                  "b/STRASSE.pdf", "cv.pdf",   "ﬁn.pdf",
                                                  "FIN.pdf",       "ışık.pdf", "c/IŞIK.pdf"}
                                   << QStringList{"cv.pdf", "", "straße.pdf", "", "cv.pdf",
                                                  "ﬁn.pdf", "", "ışık.pdf",   ""};
    }
    void pickers()
    {
        QFETCH(QString, picker);
        QFETCH(QStringList, onDisk);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString folder = tmp.path();
        // The files must exist before a picker runs, as they are what it has to avoid.
        for (const QString &name : onDisk)
            QVERIFY(touch(QDir(folder).filePath(name)));

        QStringList got;
        if (picker == QLatin1String("unit")) {
            // One object serves the whole loop and carries the names already picked. The loop
            // itself writes no file, so a fresh object for each identity would hide clashes within
            // the run.
            platform::TakenNames taken;
            for (const QString &identity : inputs)
                got << QFileInfo(attestation::unitFilePath(folder, identity, &taken)).fileName();
        } else if (picker == QLatin1String("merged")) {
            // All the names are asked for in one call, so the picker must keep them apart from
            // each other as well as from the files on disk.
            got =
                fileNames(attestation::mergedFilePaths(folder, "Participation", "20260303", expected.size()));
        } else if (picker == QLatin1String("sheets")) {
            got = fileNames(badge::freePaths(folder, badge::frontSheetStem, expected.size()));
        } else if (picker == QLatin1String("lots")) {
            got = fileNames(badge::freePaths(folder, badge::frontJoinedStem, expected.size()));
        } else if (picker == QLatin1String("csv")) {
            got << QFileInfo(listing::freeListFileName(folder, "EVT", "csv")).fileName();
        } else if (picker == QLatin1String("simple")) {
            got << QFileInfo(listing::freeSimpleListFileName(folder, "EVT")).fileName();
        } else if (picker == QLatin1String("organiser")) {
            Json subs = Json::array();
            for (const QString &input : inputs) {
                const QString value = input.section('|', 0, 0), doc = input.section('|', 1);
                // A row may name the same document twice, and the source is then made only once.
                // It has to exist because the organiser copies it.
                if (!QFileInfo::exists(QDir(folder).filePath(doc)))
                    QVERIFY(touch(QDir(folder).filePath(doc)));
                subs.push_back(Json{{"c", value.toStdString()}, {"doc_resume", doc.toStdString()}});
            }
            const Json r = ManifestationOrganizer().organize(subs, Json::object(), Json::object(), folder,
                                                             folder, {"c"});
            // Listing starts at the work folder named in the reply, so the source documents lying
            // in the temporary folder do not appear among the copies.
            got = filesBelow(QString::fromStdString(r["body"]["work_folder"].get<std::string>()));
        } else if (picker == QLatin1String("documents")) {
            // Shared by the whole loop, since a claim is judged against earlier ones. The second
            // input, a/CV.PDF, is refused because cv.pdf is held by another document, while the
            // later cv.pdf is the same document again and passes. A refusal still adds an entry,
            // so the places line up with the inputs.
            manifestation::NameClaims claims;
            for (const QString &doc : inputs) {
                const QString name = manifestation::localDocumentName(doc);
                got << (claims.claim(name, doc) ? name : QString());
            }
        } else {
            // A mistyped picker in a row fails here with a clear message.
            QFAIL("unknown picker");
        }
        // Exact comparison, letter case included: clashes are found without regard to case, but
        // the names picked must keep the spelling they were given.
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(tst_free_names)
#include "tst_free_names.moc"
