// The organiser on temporary folders: levels, labels, names, hostile
// values, a second run and a work folder that cannot be made. The dialog and
// the window's action are tst_organize_dialog.
#include "common/testsupport.h"
#include "manifestation/submission_records.h"
#include "modules/manifestation/Mo_manifestation_organizer.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace submission_records;

namespace
{

// Every path below `root`, relative, sorted.
QStringList tree(const QString &root)
{
    // Symbolic links to folders are listed but not entered, so a link planted in a test shows up
    // once and its target is not walked.
    QStringList out;
    // Hidden and System widen the listing to dot files and dangling links, so a leftover with an
    // unusual name makes a comparison fail instead of going unseen.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, while the tests compare with literal lists.
    out.sort();
    return out;
}

// Discipline codes 1 and 2 have labels that differ only in case. organizerTree uses them to check
// that both go to one folder, spelled like the label met first.
Json options()
{
    return Json::parse(R"({"types_soumission": {"1": "Poster", "2": "Oral"},
                           "disciplines": {"1": "Santé", "2": "SANTÉ", "3": "Agro"}})");
}
// The labels for eventsoustheme travel in a table of their own, passed to the organiser ahead of
// options(): 4 gives Eau and 5 gives Sols.
Json dbOptions()
{
    return Json::parse(R"({"liste_sousthemes": {"4": "Eau", "5": "Sols"}})");
}

// Every run in these tests happens at this same second, so work folder names can be written out in
// advance and a second run is bound to meet the name of the first.
const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 5, 7));

// A documents folder inside a parent that also holds a planted file, and
// the organiser with a fixed clock.
struct Folders {
    // Deletes the whole tree when the struct goes out of scope, so no test leaves files for the
    // next.
    QTemporaryDir parent;
    QString docs;
    ManifestationOrganizer organizer;
    Folders()
    {
        docs = QDir(parent.path()).filePath(QStringLiteral("RESUMES"));
        QDir().mkpath(docs);
        // One level above the documents folder, so "../secret.pdf" would reach it if a document
        // name were followed as a path. organizerHostile also points a link at it.
        QVERIFY(testsupport::writeFile(QDir(parent.path()).filePath(QStringLiteral("secret.pdf")), "secret"));
        organizer.now = [] { return kNow; };
    }
    void doc(const QString &name, const QByteArray &bytes = "pdf")
    {
        QVERIFY(testsupport::writeFile(QDir(docs).filePath(name), bytes));
    }
    // The documents folder is given twice: first as the place documents are read from, then as the
    // place the work folder is made in. organizerWorkFolderFails passes two different paths there.
    Json run(const Json &subs, const QStringList &columns)
    {
        return organizer.organize(subs, dbOptions(), options(), docs, docs, columns);
    }
    // kNow written with two digits for each part: 9:05:07 becomes 09-05-07. A further run in the
    // same folder adds _1 to this.
    QString work() const { return QStringLiteral("Manifestation_2025-03-14_09-05-07"); }
};

// The child of copyIsWholeOrAbsent: copies argv[3] to argv[4] with files
// capped at 3 MiB; "kill" leaves the cap's signal to end the program at the
// first write past it, "fail" makes that write fail instead.
int copyChild(char *argv[])
{
    // This must come before the copy starts. Once the signal is ignored, a write past the limit
    // returns an error that copyDocument can see and clean up after.
    if (qstrcmp(argv[2], "fail") == 0)
        std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap{};
    getrlimit(RLIMIT_FSIZE, &cap);
    // 3 << 20 is 3145728 bytes, less than the 8 MiB source, so the copy is certain to hit the
    // limit part of the way through. Only the soft limit changes, which needs no privilege.
    cap.rlim_cur = 3 << 20;
    // 3 keeps a failed setup apart from a failed copy, which gives 1; the parent test accepts only
    // 1.
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0)
        return 3;
    return ManifestationOrganizer::copyDocument(QString::fromLocal8Bit(argv[3]),
                                                QString::fromLocal8Bit(argv[4]))
               ? 0
               : 1;
}

} // namespace

// Each test makes its own temporary folders, so none depends on the order of the others. The
// organiser tests compare two views of one run: the Json it returns and the tree it leaves on
// disk. copyIsWholeOrAbsent also needs the main() at the end, which lets this same program act as
// its child.
class tst_manifestation_organize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void organizerNothingDownloaded()
    {
        Folders f;
        Json subs = Json::array();
        // None of r1.pdf to r5.pdf is written to disk, so each submission counts as one error and
        // its name is reported in submission order.
        for (int i = 1; i <= 5; ++i)
            subs.push_back(sub({{"ID", i}, {"doc_resume", "r" + std::to_string(i) + ".pdf"}}));
        const Json r = f.run(subs, {"nom"});
        QCOMPARE(r.value("message", std::string()), std::string("0 fichiers organisés, 5 erreurs"));
        const Json &b = r["body"];
        QCOMPARE(b["missing_files"], Json::parse(R"(["r1.pdf","r2.pdf","r3.pdf","r4.pdf","r5.pdf"])"));
        // The work folder exists even when nothing could be copied, but no level folder is made
        // for a document that is not there.
        QCOMPARE(b["folders"], Json::array());
        QCOMPARE(QString::fromStdString(b["work_folder"].get<std::string>()),
                 QDir(f.docs).filePath(f.work()));
        // tree() goes into sub-folders, so a single entry also proves that the work folder is
        // empty.
        QCOMPARE(tree(f.docs), QStringList{f.work()});
    }

    // The main paths: levels, labels, Sans_, identifiers, counters, times.
    void organizerTree()
    {
        Folders f;
        f.doc("a.pdf", "A");
        f.doc("b.pdf", "B");
        f.doc("export.pdf", "E");
        // An unusual mode, owner read only, so the check at the end can tell a copied mode from a
        // default one.
        QFile::setPermissions(QDir(f.docs).filePath("a.pdf"), QFileDevice::ReadOwner | QFileDevice::ReadUser);
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
        {
            // setFileTime needs an open file. The inner scope closes it again before the organiser
            // reads the document.
            QFile a(QDir(f.docs).filePath("a.pdf"));
            QVERIFY(a.open(QIODevice::ReadWrite));
            QVERIFY(a.setFileTime(old, QFileDevice::FileModificationTime));
            QVERIFY(a.setFileTime(old, QFileDevice::FileAccessTime));
        }
        // Nine submissions, three good. 1, "1" and "01" all lead to Poster, and " b.pdf " is found
        // once its spaces are trimmed. The second asks for a.pdf in the same folder as the first,
        // because its label SANTÉ matches Santé, so its copy becomes a_1.pdf. The remaining six
        // each count as one error.
        const Json subs = Json::array({
            sub({{"ID", 1}, {"id", 9}, {"type_s", 1}, {"discipline", 1}, {"doc_resume", "a.pdf"}}),
            sub({{"ID", nullptr}, {"id", 2}, {"type_s", "1"}, {"discipline", "2"}, {"doc_resume", "a.pdf"}}),
            sub({{"id", "3"}, {"type_s", "01"}, {"discipline", 3}, {"doc_resume", " b.pdf "}}),
            sub({{"ID", 4}, {"type_s", 7}, {"discipline", 1}, {"doc_resume", "b.pdf"}}),  // unknown code
            sub({{"ID", 5}, {"type_s", ""}, {"discipline", 1}, {"doc_resume", "b.pdf"}}), // empty code
            sub({{"ID", 6}, {"type_s", 2}, {"discipline", nullptr}, {"doc_resume", "b.pdf"}}),
            sub({{"ID", 7}, {"type_s", 2}, {"doc_resume", "export.pdf"}}),
            sub({{"ID", 8}, {"type_s", 2}, {"doc_resume", ""}}),
            sub({{"ID", 10}, {"type_s", 2}, {"doc_resume", nullptr}}),
        });
        const Json r = f.run(subs, {"type_s", "discipline"});
        QCOMPARE(r.value("message", std::string()), std::string("3 fichiers organisés, 6 erreurs"));
        const QString w = f.work();
        // Oral is absent because type 2 occurs only in submissions that fail.
        QCOMPARE(tree(QDir(f.docs).filePath(w)),
                 (QStringList{"Poster", "Poster/Agro", "Poster/Agro/b.pdf", "Poster/Santé",
                              "Poster/Santé/a.pdf", "Poster/Santé/a_1.pdf"}));
        // Santé and SANTÉ share the first spelling; a null or missing code
        // fails its submission before any folder is made.
        Json folders = r["body"]["folders"];
        // Folders are reported in the order they were first used, Santé before Agro, not in the
        // sorted order of the tree.
        QCOMPARE(folders.size(), std::size_t(2));
        QVERIFY(
            QString::fromStdString(folders[0]["folder"].get<std::string>()).endsWith(w + "/Poster/Santé"));
        // ID wins over id, hence 1 and not 9. The second submission has a null ID: its document is
        // copied here, yet it adds no identifier, and its id of 2 is not used instead.
        QCOMPARE(folders[0]["submission_ids"], Json::parse("[1]"));
        // Without an ID the id is used, and it keeps its Json type: the text "3" is not turned
        // into a number.
        QCOMPARE(folders[1]["submission_ids"], Json::parse(R"(["3"])"));
        // Of the six errors only one adds a name here, an empty one. Submissions refused for their
        // codes are counted but their documents are not reported as missing.
        QCOMPARE(r["body"]["missing_files"], Json::parse(R"([""])"));
        const QFileInfo copy(QDir(f.docs).filePath(w + "/Poster/Santé/a.pdf"));
        QCOMPARE(copy.lastModified(), old);
        // Compared before anything opens the copy, since reading a file may move its access time.
        QCOMPARE(copy.lastRead(), old);
        // The raw mode is read with stat because QFileInfo also reports what the current user may
        // do, which would blur the comparison with 0400.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(copy.filePath()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0400));
        QCOMPARE(QFile(copy.filePath()).size(), 1);
    }

    // The translated criteria find a key spelled with capitals, as every
    // chosen column does; the exact key comes first.
    void organizerTranslatedKeysInCapitals()
    {
        Folders f;
        f.doc("a.pdf");
        // The first submission has only capitalised keys: 2, 3 and "5" give Oral/Agro/Sols. The
        // second holds TYPE_S 2 beside type_s 1 and must land in Poster, which shows that the
        // exact spelling is tried before the other.
        const Json subs = Json::array({
            sub({{"ID", 1},
                 {"TYPE_S", 2},
                 {"Discipline", 3},
                 {"EventSousTheme", "5"},
                 {"doc_resume", "a.pdf"}}),
            sub({{"ID", 2},
                 {"TYPE_S", 2},
                 {"type_s", 1},
                 {"discipline", 1},
                 {"eventsoustheme", 4},
                 {"doc_resume", "a.pdf"}}),
        });
        const Json r = f.run(subs, {"type_s", "discipline", "eventsoustheme"});
        QCOMPARE(r.value("message", std::string()), std::string("2 fichiers organisés, 0 erreurs"));
        QCOMPARE(tree(QDir(f.docs).filePath(f.work())),
                 (QStringList{"Oral", "Oral/Agro", "Oral/Agro/Sols", "Oral/Agro/Sols/a.pdf", "Poster",
                              "Poster/Santé", "Poster/Santé/Eau", "Poster/Santé/Eau/a.pdf"}));
    }

    // export.* names count as taken; a run in the same second gets its own
    // work folder; Sans_ for a gap, an empty value and null.
    void organizerNamesAndSecondRun()
    {
        // The export.* names are kept free for the lists that the window's organise action writes
        // beside the copies, so a document called export.pdf is stored as export_1.pdf.
        Folders f;
        f.doc("export.pdf");
        f.doc("abstract");
        f.doc("r.final.pdf");
        // All four values of revue count as absent, so everything meets in Sans_revue. abstract is
        // asked for twice and has no extension, so the number goes at its end: abstract_1.
        // r.final.pdf keeps both its dots.
        const Json subs = Json::array({
            sub({{"ID", 1}, {"revue", ""}, {"doc_resume", "export.pdf"}}),
            sub({{"ID", 2}, {"revue", nullptr}, {"doc_resume", "abstract"}}),
            sub({{"ID", 3}, {"doc_resume", "r.final.pdf"}}),
            sub({{"ID", 4}, {"doc_resume", "abstract"}}),
        });
        f.run(subs, {"revue"});
        // The tree of the first run is compared only after this second one, so the comparison also
        // shows that the second run added nothing to the first folder.
        const Json second = f.run(subs, {"revue"});
        QVERIFY(QString::fromStdString(second["body"]["work_folder"].get<std::string>())
                    .endsWith(f.work() + QStringLiteral("_1")));
        QCOMPARE(tree(QDir(f.docs).filePath(f.work())),
                 (QStringList{"Sans_revue", "Sans_revue/abstract", "Sans_revue/abstract_1",
                              "Sans_revue/export_1.pdf", "Sans_revue/r.final.pdf"}));
        QCOMPARE(second["body"]["folders"][0]["submission_ids"], Json::parse("[1,2,3,4]"));
    }

    // Hostile values and document names: nothing is read or written outside
    // the documents folder and the work folder.
    void organizerHostile_data()
    {
        // value becomes the folder name through column c, and doc is the document asked for. Rows
        // with an empty copied expect no copy at all.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("copied"); // path below the work folder, or empty
        // A value made only of dots would name the current or the parent folder, so it is treated
        // as no value and gives Sans_c.
        QTest::newRow("dot-dot value") << ".."
                                       << "a.pdf"
                                       << "Sans_c/a.pdf";
        QTest::newRow("dot value") << "."
                                   << "a.pdf"
                                   << "Sans_c/a.pdf";
        // Each separator becomes a dash, so the value stays a single folder name: "../../x" gives
        // "..-..-x", which no longer climbs.
        QTest::newRow("path value") << "../../x"
                                    << "a.pdf"
                                    << "..-..-x/a.pdf";
        QTest::newRow("absolute value") << "/tmp"
                                        << "a.pdf"
                                        << "-tmp/a.pdf";
        // NUL is a reserved device name on Windows, so an underscore is added to make it an
        // ordinary folder name.
        QTest::newRow("device value") << "NUL"
                                      << "a.pdf"
                                      << "NUL_/a.pdf";
        QTest::newRow("control value") << "a\nb"
                                       << "a.pdf"
                                       << "a-b/a.pdf";
        QTest::newRow("parent document") << "v"
                                         << "../secret.pdf"
                                         << "";
        QTest::newRow("escaped parent") << "v"
                                        << "%2e%2e/secret.pdf"
                                        << "";
        // No folder called sub exists, so the copy can only come from a.pdf in the documents
        // folder itself: the last part of the name is what counts. By the same rule
        // "../secret.pdf" finds nothing there.
        QTest::newRow("sub-folder document") << "v"
                                             << "sub/a.pdf"
                                             << "v/a.pdf";
        QTest::newRow("absolute document") << "v"
                                           << "/etc/passwd"
                                           << "";
        // The link lies inside the documents folder but leads out of it, so being found by name is
        // not enough to be copied.
        QTest::newRow("link document") << "v"
                                       << "link.pdf"
                                       << "";
        QTest::newRow("folder document") << "v"
                                         << "dir"
                                         << "";
        // On NTFS this would name a second stream of a.pdf. It must not be taken for a.pdf, which
        // does exist.
        QTest::newRow("stream document") << "v"
                                         << "a.pdf:x"
                                         << "";
    }
    void organizerHostile()
    {
        QFETCH(QString, value);
        QFETCH(QString, doc);
        QFETCH(QString, copied);
        Folders f;
        f.doc("a.pdf");
        QVERIFY(QFile::link(QDir(f.parent.path()).filePath("secret.pdf"), QDir(f.docs).filePath("link.pdf")));
        QVERIFY(QDir(f.docs).mkdir("dir"));
        // Taken after the link and the folder are planted and before the run, so any later
        // difference comes from the organiser.
        const QStringList parentBefore = tree(f.parent.path());
        const Json r = f.run(
            Json::array({sub({{"ID", 1}, {"c", value.toStdString()}, {"doc_resume", doc.toStdString()}})}),
            {"c"});
        const QString work = QDir(f.docs).filePath(f.work());
        QStringList after = tree(f.parent.path());
        // Paths in the two lists start from different roots, so those of the work folder get its
        // prefix before they are removed. What is left must equal the earlier list, which catches
        // a file made, moved or deleted anywhere else under the parent.
        for (const QString &p : tree(work))
            after.removeAll(QStringLiteral("RESUMES/") + f.work() + '/' + p);
        after.removeAll(QStringLiteral("RESUMES/") + f.work());
        QCOMPARE(after, parentBefore);
        QCOMPARE(r["body"]["success"].get<int>(), copied.isEmpty() ? 0 : 1);
        if (!copied.isEmpty())
            QVERIFY2(tree(work).contains(copied), qPrintable(tree(work).join(',')));
        for (const QString &p : tree(work))
            QVERIFY(!QFile(QDir(work).filePath(p)).readAll().contains("secret"));
    }

    // A copy shows under its final name only once whole: one whose write
    // fails half-way leaves nothing, one whose program is killed half-way
    // leaves nothing under that name.
    void copyIsWholeOrAbsent_data()
    {
        // The two rows select the child's mode: "fail" lets copyDocument notice the error, "kill"
        // gives it no chance to clean up.
        QTest::addColumn<bool>("killed");
        QTest::newRow("write fails") << false;
        QTest::newRow("program killed") << true;
    }
    void copyIsWholeOrAbsent()
    {
        QFETCH(bool, killed);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("resume_66.pdf"));
        // 8 MiB against the child's limit of 3 MiB.
        QVERIFY(testsupport::writeFile(source, QByteArray(8 << 20, 'p')));
        const QString folder = dir.filePath(QStringLiteral("copies"));
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath(QStringLiteral("resume_66.pdf"));
        QProcess child;
        // The child is this test program itself. With the program name these four arguments make
        // the argc of 5 that main() looks for.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--copy-child"), killed ? QStringLiteral("kill") : QStringLiteral("fail"),
                     source, target});
        QVERIFY(child.waitForFinished(60000));
        if (killed) {
            // A program ended by a signal is reported as a crash, which confirms that the limit
            // really stopped it.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 1);
            // Only asked of the failing write. A killed child may leave a partial file under
            // another name, so there just the final name is checked.
            QCOMPARE(tree(folder), QStringList());
        }
        QVERIFY2(!QFileInfo::exists(target), qPrintable(tree(folder).join(',')));
        // Without the cap the same copy is whole, beside what a killed one left.
        QVERIFY(ManifestationOrganizer::copyDocument(source, target));
        // The full 8388608 bytes, so the partial copy of the child was neither continued nor
        // mistaken for the result.
        QCOMPARE(QFileInfo(target).size(), qint64(8 << 20));
        QVERIFY(!ManifestationOrganizer::copyDocument(source, target)); // never over a file
    }

    // A stop request raised during a run ends it before the next
    // submission; the result tells what was done.
    void organizerStops()
    {
        Folders f;
        Json subs = Json::array();
        for (int i = 1; i <= 4; ++i) {
            f.doc(QStringLiteral("r%1.pdf").arg(i));
            subs.push_back(sub({{"ID", i}, {"doc_resume", "r" + std::to_string(i) + ".pdf"}}));
        }
        // The organiser and the callback below share this one flag, so cancelling it from the
        // callback is seen by the running loop.
        const auto stop = net::CancelFlag::make();
        f.organizer.cancel = stop;
        // Called with the number of submissions done so far. Cancelling at 2 lets the second copy
        // stand and keeps the third from starting, out of four that are all available.
        f.organizer.progress = [&stop](int done, int) {
            if (done == 2)
                stop->cancel();
        };
        // With no columns there are no levels: documents go straight into the work folder, and
        // that folder is the single entry of folders.
        const Json r = f.run(subs, {});
        QCOMPARE(r["message"].get<std::string>(), std::string("2 fichiers organisés, 0 erreurs"));
        QCOMPARE(r["body"]["success"].get<int>(), 2);
        // The two submissions that were not reached are not counted as errors.
        QCOMPARE(r["body"]["error"].get<int>(), 0);
        QCOMPARE(r["body"]["folders"][0]["submission_ids"], Json::array({1, 2}));
        QCOMPARE(tree(QDir(f.docs).filePath(f.work())), (QStringList{"r1.pdf", "r2.pdf"}));
    }

    void organizerWorkFolderFails()
    {
        Folders f;
        // A plain file where a folder is needed makes "file/sub" impossible to create, whatever
        // the rights of the user.
        QVERIFY(testsupport::writeFile(QDir(f.parent.path()).filePath("file"), "x"));
        // The list of submissions is empty, so the exception can only come from preparing the work
        // folder and not from a document.
        QVERIFY_EXCEPTION_THROWN(f.organizer.organize(Json::array(), Json::object(), Json::object(), f.docs,
                                                      QDir(f.parent.path()).filePath("file/sub"), {"a"}),
                                 std::runtime_error);
    }
};

// Written out instead of using QTEST_MAIN, because the child has to be recognised before Qt Test
// reads the arguments and rejects --copy-child as unknown.
int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--copy-child") == 0)
        return copyChild(argv);
    QCoreApplication app(argc, argv);
    tst_manifestation_organize test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_manifestation_organize.moc"
