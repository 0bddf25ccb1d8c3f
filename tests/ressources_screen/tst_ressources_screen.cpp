// The resources window: its view, the event's resources folder, "Ouvrir"
// and "Quitter".
#include "common/RecordingPrompter.h"
#include "common/testsupport.h"
#include "screens/RESSOURCES_M/RESSOURCES.h"
#include "ui/screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace
{

// The smallest record the window needs: the code names the folder, and the name is only extra
// data.
Json eventRecord(const char *code)
{
    return Json{{"event", code}, {"eventname", "Salon"}};
}

} // namespace

// Each test gets a temporary home of its own, so the folders the window makes on the Desktop stay
// out of the user's real one and checks that nothing was created start from an empty home.
class tst_ressources_screen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // Built from the path of home, so it is released before home in cleanup(). The order of the
    // members gives the same result on destruction.
    std::unique_ptr<testsupport::UserFolders> folders;

    // The path expected for an event, written out here and not taken from the window. For E1 it is
    // Desktop/ZYV-File/E1/RESSOURCES under the temporary home.
    QString folderOf(const QString &code) const
    {
        return home->filePath("Desktop/ZYV-File/" + code + "/RESSOURCES");
    }

private Q_SLOTS:
    void init()
    {
        // The directory must exist first, since the user folders are then pointed at its path.
        home = std::make_unique<QTemporaryDir>();
        folders = std::make_unique<testsupport::UserFolders>(home->path());
        testsupport::freshStore();
    }
    void cleanup()
    {
        // Reverse order of init(): the folders go while the directory is still there, then
        // QTemporaryDir deletes itself and whatever the test wrote in it.
        folders.reset();
        home.reset();
        CredentialStore::setInstance(nullptr);
    }

    void view()
    {
        // Installed before the window is built, so that a prompt raised by the constructor would
        // be recorded too; the check on calls further down expects none.
        ScopedRecordingPrompter prompter;
        RESSOURCES w(Json::object(), eventRecord("E1"), Json::object());
        QCOMPARE(w.objectName(), QStringLiteral("RESSOURCES"));
        QCOMPARE(w.windowTitle(), QStringLiteral("RESSOURCES"));
        QCOMPARE(w.size(), QSize(1101, 600));
        QCOMPARE(w.centralWidget(), w.ui.centralwidget);
        QVERIFY(w.ui.centralwidget->children().isEmpty());
        QCOMPARE(w.menuBar(), w.ui.menubar);
        QCOMPARE(w.statusBar(), w.ui.statusbar);
        QCOMPARE(w.ui.menubar->actions(),
                 (QList<QAction *>{w.ui.menuHome->menuAction(), w.ui.menuElement->menuAction()}));
        QCOMPARE(w.ui.menuHome->title(), QStringLiteral("Home"));
        QCOMPARE(w.ui.menuElement->title(), QStringLiteral("Element"));
        QVERIFY(w.ui.menuElement->actions().isEmpty());
        // The comparison covers the order as well: "Quitter" comes before "Ouvrir" in the menu.
        QCOMPARE(w.ui.menuHome->actions(), (QList<QAction *>{w.ui.actionQuitter, w.ui.actionOuvrir}));
        QCOMPARE(w.ui.actionQuitter->text(), QStringLiteral("Quitter"));
        QCOMPARE(w.ui.actionOuvrir->text(), QStringLiteral("Ouvrir"));
        QVERIFY(w.ui.actionOuvrir->icon().isNull() && w.ui.actionOuvrir->shortcut().isEmpty());
        QCOMPARE(w.ui.actionOuvrir->parent(), &w);
        // Looks each object up by its own name and expects to get the same object back, which
        // fails for an empty name or one that an earlier child already uses.
        for (QObject *o : QList<QObject *>{w.ui.centralwidget, w.ui.menubar, w.ui.menuHome, w.ui.menuElement,
                                           w.ui.statusbar, w.ui.actionQuitter, w.ui.actionOuvrir})
            QVERIFY(!o->objectName().isEmpty() && w.findChild<QObject *>(o->objectName()) == o);

        // retranslateUi puts every text back.
        w.setWindowTitle("x");
        // Changes a few texts first; without that, the comparisons after retranslateUi would pass
        // even if it did nothing.
        w.ui.menuHome->setTitle("x");
        w.ui.actionOuvrir->setText("x");
        w.ui.retranslateUi(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("RESSOURCES"));
        QCOMPARE(w.ui.menuHome->title(), QStringLiteral("Home"));
        QCOMPARE(w.ui.actionOuvrir->text(), QStringLiteral("Ouvrir"));
        QVERIFY(prompter.calls.isEmpty());

        w.show();
        QVERIFY(!w.isMaximized());
        saveScreenshot(&w, "ressources");
    }

    // The folder is made when the window is built, and a folder that already exists keeps its
    // content.
    void folderMadeAtConstruction()
    {
        const QString folder = folderOf("E1");
        // Writes a file into the folder before any window exists; it must still be readable after
        // the first window has come and gone.
        QVERIFY(testsupport::writeFile(folder + "/garder.txt", "x"));
        {
            RESSOURCES w(Json::object(), eventRecord("E1"), Json::object());
            // Converted to forward slashes so that the comparison holds whichever separator the
            // window stores.
            QCOMPARE(QDir::fromNativeSeparators(w.externeRessourcesDefaut), folder);
        }
        QCOMPARE(testsupport::readFile(folder + "/garder.txt"), QByteArray("x"));
        RESSOURCES w(Json::object(), eventRecord("E2"), Json::object());
        QVERIFY(QFileInfo(folderOf("E2")).isDir());
    }

    void ouvrir()
    {
        ScopedRecordingPrompter prompter;
        RESSOURCES w(Json::object(), eventRecord("E1"), Json::object());
        const QString folder = folderOf("E1");
        // The constructor has just made the folder. Removing it shows that "Ouvrir" makes it again
        // before the file dialog opens.
        QVERIFY(QDir(folder).removeRecursively());
        // Queues one answer for the file dialog. The file is not created, so the window passes the
        // chosen path on without needing it to exist.
        prompter.fileAnswers << folder + "/plan.png";
        w.ui.actionOuvrir->trigger();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(prompter.kinds(), (QStringList{"openFileName", "openUrl"}));
        QCOMPARE(prompter.calls[0].title, QStringLiteral("OUVRIR FICHIER"));
        // For a file dialog, the recorded text is the folder it starts in.
        QCOMPARE(QDir::fromNativeSeparators(prompter.calls[0].text), folder);
        QCOMPARE(prompter.calls[0].filter, QString());
        QCOMPARE(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder + "/plan.png")});

        prompter.clear();
        // The single queued answer is used up, so this dialog returns nothing and no URL may be
        // opened.
        w.f_actionOuvrir(); // cancelled
        QCOMPARE(prompter.kinds(), QStringList{"openFileName"});
        QVERIFY(prompter.openedUrls.isEmpty());

        w.show();
        // "Quitter" closes the window without asking: the one recorded call is still the cancelled
        // dialog.
        w.ui.actionQuitter->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(prompter.calls.size(), 1);
    }

    // No event loaded: the window opens as having none, makes no folder, and
    // "Ouvrir" says so, as the home screen does.
    void noEvent_data()
    {
        // The rows cover records that are not objects, an object without a code and one whose code
        // is empty. They must all be treated alike, without an exception from the JSON access.
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("a list") << QByteArray(R"(["E1"])");
        QTest::newRow("a text") << QByteArray(R"("E1")");
        QTest::newRow("no code") << QByteArray(R"({"eventname": "Salon"})");
        QTest::newRow("empty code") << QByteArray(R"({"event": ""})");
    }
    void noEvent()
    {
        QFETCH(QByteArray, record);
        ScopedRecordingPrompter prompter;
        RESSOURCES w(Json::object(), Json::parse(record.toStdString()), Json::object());
        // Building the window stays silent; the warning comes when the user asks for the folder.
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(w.externeRessourcesDefaut.isEmpty());
        w.ui.actionOuvrir->trigger();
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, QStringLiteral("Tamvero Zyv"));
        QVERIFY2(prompter.last().text.startsWith(QStringLiteral("Désolé")) &&
                     prompter.last().text.contains(QStringLiteral("Aucun événement chargé")),
                 qPrintable(prompter.last().text));
        // Checks the top of the path, so that not even a parent folder is left behind.
        QVERIFY(!QFileInfo::exists(home->filePath("Desktop")));
    }

    void refusedCodeAndUnmakeableFolder()
    {
        ScopedRecordingPrompter prompter;
        {
            // Joined into the path, this code would lead out of ZYV-File: Desktop/ZYV-File/../E1
            // is Desktop/E1. It is refused, and the stored folder stays empty.
            RESSOURCES w(Json::object(), eventRecord("../E1"), Json::object());
            QVERIFY(prompter.calls.isEmpty()); // nothing said at construction
            QVERIFY(w.externeRessourcesDefaut.isEmpty());
            QVERIFY(!QFileInfo::exists(home->filePath("Desktop")));
            w.f_actionOuvrir();
            QCOMPARE(prompter.kinds(), QStringList{"warning"});
            QCOMPARE(prompter.last().title, QStringLiteral("Tamvero Zyv"));
            QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
            QVERIFY(!QFileInfo::exists(home->filePath("Desktop")));
        }
        prompter.clear();
        // A plain file with the name of the parent folder makes creating anything below it fail.
        // It is written after the first block, which checks that no Desktop exists.
        QVERIFY(testsupport::writeFile(home->filePath("Desktop"), "not a folder"));
        RESSOURCES w(Json::object(), eventRecord("E1"), Json::object());
        QVERIFY(prompter.calls.isEmpty());
        w.f_actionOuvrir();
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        // Here the code is good and the disk is at fault, so the message names the folder, in the
        // platform's own separators.
        QCOMPARE(prompter.last().text,
                 "Désolé ... \nImpossible de créer le dossier " + QDir::toNativeSeparators(folderOf("E1")));
    }
};

// Widgets are created and shown, so a full application object is needed, unlike in a GUI-less
// test.
QTEST_MAIN(tst_ressources_screen)
#include "tst_ressources_screen.moc"
