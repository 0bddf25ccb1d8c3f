// "Ouvrir": a file of a folder picked in the file-open dialog and opened with
// the desktop's default program, the folder made first.
#include "common/RecordingPrompter.h"
#include "modules/HomeItem/AppSettings.h"
#include "modules/ui/OpenFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test makes its own recorder, so calls never carry over from one test to the next, but m_dir
// is shared. New tests need folder names of their own, and none may create BADGE directly under
// m_dir, because the last test checks that it is absent.
class tst_openfile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void chosenFileIsOpened()
    {
        ScopedRecordingPrompter prompter;
        const QString folder = m_dir.filePath(QStringLiteral("a/b/BADGE"));
        // The space and the accent make the URL comparison below cover names that need encoding.
        // The file itself is never created.
        const QString file = QDir(folder).filePath(QStringLiteral("liste é.pdf"));
        // The answer has to be queued before the call, which goes through the dialog and on to the
        // opening in one go.
        prompter.fileAnswers << file;
        openFileFromFolder(nullptr, QStringLiteral("ZYV"), folder, QStringLiteral("OUVRIR FICHIER"),
                           QStringLiteral("pdf(*.pdf)"));
        QVERIFY(QDir(folder).exists()); // made with its parents
        // The order counts as well: the dialog comes first, then the opening.
        QCOMPARE(prompter.kinds(), (QStringList{"openFileName", "openUrl"}));
        QCOMPARE(prompter.calls[0].title, QStringLiteral("OUVRIR FICHIER"));
        QCOMPARE(prompter.calls[0].text, folder);
        QCOMPARE(prompter.calls[0].filter, QStringLiteral("pdf(*.pdf)"));
        QCOMPARE(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(file)});
    }

    void cancelOpensNothing()
    {
        ScopedRecordingPrompter prompter;
        // No file answer is queued, which stands for a dialog the user cancelled.
        const QString folder = m_dir.filePath(QStringLiteral("cancel"));
        openFileFromFolder(nullptr, QStringLiteral("ZYV"), folder, QStringLiteral("OUVRIR FICHIER"),
                           QString());
        QCOMPARE(prompter.kinds(), QStringList{"openFileName"});
        QVERIFY(prompter.calls[0].filter.isEmpty());
        QVERIFY(prompter.openedUrls.isEmpty());
    }

    // A file stands where a folder of the path should be: no dialog.
    void folderThatCannotBeMade()
    {
        ScopedRecordingPrompter prompter;
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path runs through a plain file, so neither EVT nor BADGE can be created below it.
        const QString folder = m_dir.filePath(QStringLiteral("blocker/EVT/BADGE"));
        openFileFromFolder(nullptr, QStringLiteral("Tamvero Zyv"), folder, QStringLiteral("OUVRIR FICHIER"),
                           QString());
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, QStringLiteral("Tamvero Zyv"));
        // The message shows the folder with the platform's separators, backslashes on Windows, so
        // the expected text is converted too.
        QCOMPARE(prompter.last().text, QStringLiteral("Désolé ... \nImpossible de créer le dossier ") +
                                           QDir::toNativeSeparators(folder));
        QVERIFY(prompter.openedUrls.isEmpty());
    }

    // The folders come from the template by whole segments: a profile folder
    // holding a placeholder's name is left as it is.
    void eventFolders_data()
    {
        QTest::addColumn<QString>("screenFolder");
        QTest::addColumn<QString>("expected"); // under the profile
        QTest::newRow("main window") << ""
                                     << "Desktop/ZYV-File/EVT 1";
        QTest::newRow("badge screen") << "BADGE"
                                      << "Desktop/ZYV-File/EVT 1/BADGE";
    }

    void eventFolders()
    {
        QFETCH(QString, screenFolder);
        QFETCH(QString, expected);
        ScopedRecordingPrompter prompter;
        // The first folder is exactly a placeholder's name and the second holds two inside a
        // longer name. Both must survive, while the later ZYVEVENT of the template becomes "EVT
        // 1".
        const QString profile = m_dir.filePath(QStringLiteral("ZYVEVENT/ZYVITEM et ZYVIMPRESSION"));
        AppSettings settings;
        // The template is stored with native separators, which is why the folder given to the
        // dialog is converted back before it is compared.
        settings.folder_impression = QDir::toNativeSeparators(
            QDir(profile).filePath(QStringLiteral("Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM")));
        openEventFile(nullptr, QStringLiteral("ZYV"), settings, QStringLiteral("EVT 1"), screenFolder);
        const QString folder = QDir(profile).filePath(expected);
        // The folder exists even though the dialog was cancelled, since it is made beforehand.
        QVERIFY2(QDir(folder).exists(), qPrintable(folder));
        QCOMPARE(prompter.kinds(), QStringList{"openFileName"});
        QCOMPARE(prompter.last().title, QStringLiteral("OUVRIR FICHIER"));
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(prompter.last().text)), folder);
    }

    void eventCodeThatCannotNameAFolder()
    {
        ScopedRecordingPrompter prompter;
        AppSettings settings;
        settings.folder_impression = m_dir.filePath(QStringLiteral("ZYVEVENT/ZYVIMPRESSION/ZYVITEM"));
        for (const QString &screen : {QString(), QStringLiteral("BADGE")}) {
            // Without this the second pass would also list the first pass's warning.
            prompter.clear();
            openEventFile(nullptr, QStringLiteral("ZYV"), settings, QStringLiteral(".."), screen);
            QCOMPARE(prompter.kinds(), QStringList{"warning"});
            QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
        }
        // If the ".." segment were merely dropped from the template, the badge screen's folder
        // would land here.
        QVERIFY(!QDir(m_dir.filePath(QStringLiteral("BADGE"))).exists());
    }
};

QTEST_MAIN(tst_openfile)
#include "tst_openfile.moc"
