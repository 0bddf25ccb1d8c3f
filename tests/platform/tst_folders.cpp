// Folders, font files and facts about the host.
#include "common/testsupport.h"
#include "modules/platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace
{
// Sets an environment variable for the life of the scope.
class EnvGuard
{
public:
    // The members are initialised in declared order before the body runs, so both the presence
    // flag and the old value are read while the variable is still as it was.
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        // A null array asks for the variable to be removed. An empty array that is not null takes
        // the other branch and sets the variable to empty text, which a program can tell apart
        // from unset.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        // The flag decides, not the value: a variable that was unset must be removed again, or
        // later tests would see it as set but empty.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard. The callers here pass string
    // literals, which do.
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Creates or truncates the file with four bytes that are no real font. The lookup tests expect
// such a file to be found, so they rest on names and not on content.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("font");
}
} // namespace

class tst_folders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foldersFollowEnvironment()
    {
        // Declared before the guards, so destroyed after them: the environment is back to its old
        // values before the folders are removed.
        QTemporaryDir appData, profile;
        QVERIFY(appData.isValid() && profile.isValid());
        // The slash added here must not come back: with /tmp/x/ in the variable, the check below
        // expects /tmp/x.
        EnvGuard a("APPDATA", appData.path().toUtf8() + "/");
        EnvGuard u("USERPROFILE", profile.path().toUtf8());
        QCOMPARE(platform::appDataDir(), appData.path());
        QCOMPARE(platform::userProfileDir(), profile.path());
        // The test makes no Desktop folder in the profile, so the path has to be built from the
        // profile alone, whether or not the folder exists.
        QCOMPARE(platform::desktopDir(), profile.path() + QStringLiteral("/Desktop"));
        QVERIFY(QFileInfo(platform::tempDir()).isDir());
    }

    void foldersWithoutEnvironment()
    {
        // The null arrays make both guards unset their variables, which forces the fallbacks. The
        // profile must then be the home path, while the application data folder need only be
        // non-empty.
        EnvGuard a("APPDATA", QByteArray());
        EnvGuard u("USERPROFILE", QByteArray());
        QCOMPARE(platform::userProfileDir(), QDir::homePath());
        QVERIFY(!platform::appDataDir().isEmpty());
    }

    void fontFoundCaseInsensitivelyInFontsFolder_data()
    {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("asked");
        QTest::newRow("upper on disk") << "ARIAL.TTF"
                                       << "arial.ttf";
        QTest::newRow("lower on disk") << "alger.ttf"
                                       << "ALGER.TTF";
        QTest::newRow("mixed") << "BrushSci.ttf"
                               << "BRUSHSCI.TTF";
        // The extension differs in case here as well as the stem, and the name has a hyphen.
        QTest::newRow("not in table") << "Special-Font.OTF"
                                      << "special-font.otf";
    }
    void fontFoundCaseInsensitivelyInFontsFolder()
    {
        QFETCH(QString, onDisk);
        QFETCH(QString, asked);
        QTemporaryDir fonts;
        touch(fonts.filePath(onDisk));
        EnvGuard env("ZYV_FONTS_DIR", fonts.path().toUtf8());
        // Shows that the override is in force before the lookup, so a hit below cannot be put down
        // to a fonts folder of the host.
        QCOMPARE(platform::fontsDir(), fonts.path());
        QString path, error;
        QVERIFY2(platform::findFontFile(asked, &path, &error), qPrintable(error));
        // The answer must carry the spelling on disk, not the one asked for: asking for arial.ttf
        // gives a path ending in ARIAL.TTF. On a disk that respects case the asked spelling would
        // not open.
        QCOMPARE(path, fonts.filePath(onDisk));
    }

#ifndef Q_OS_WIN
    // Left out on Windows. Elsewhere these rows need the named substitute fonts installed on the
    // host, since the test looks at the real files.
    void substitutesResolveToInstalledFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // file name of the substitute
        QTest::newRow("arial") << "arial.ttf"
                               << "LiberationSans-Regular.ttf";
        QTest::newRow("arial bold") << "arialbd.ttf"
                                    << "LiberationSans-Bold.ttf";
        QTest::newRow("arial italic") << "ariali.ttf"
                                      << "LiberationSans-Italic.ttf";
        // Upper case in this and some later rows shows that the substitute lookup ignores case
        // too.
        QTest::newRow("arial bold italic") << "ARIALBI.TTF"
                                           << "LiberationSans-BoldItalic.ttf";
        QTest::newRow("comic") << "comic.ttf"
                               << "ComicNeue-Regular.otf";
        QTest::newRow("comic bold") << "comicbd.ttf"
                                    << "ComicNeue-Bold.otf";
        QTest::newRow("comic bold italic") << "comicz.ttf"
                                           << "ComicNeue-BoldItalic.otf";
        QTest::newRow("brush script") << "BRUSHSCI.TTF"
                                      << "Z003-MediumItalic.otf";
        QTest::newRow("algerian") << "ALGER.TTF"
                                  << "C059-Bold.otf";
        QTest::newRow("times") << "times.ttf"
                               << "LiberationSerif-Regular.ttf";
        QTest::newRow("times bold") << "timesbd.ttf"
                                    << "LiberationSerif-Bold.ttf";
        QTest::newRow("courier") << "cour.ttf"
                                 << "LiberationMono-Regular.ttf";
        QTest::newRow("courier bold") << "courbd.ttf"
                                      << "LiberationMono-Bold.ttf";
    }
    void substitutesResolveToInstalledFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir emptyFonts; // a fonts folder without the Windows files
        EnvGuard env("ZYV_FONTS_DIR", emptyFonts.path().toUtf8());
        QString path, error;
        QVERIFY2(platform::findFontFile(name, &path, &error), qPrintable(error));
        QCOMPARE(QFileInfo(path).fileName(), expected);
        QVERIFY(QFileInfo(path).isFile());
        // The size floor tells a real font from an empty or dummy file; the four bytes written by
        // touch() would fail it.
        QVERIFY(QFileInfo(path).size() > 10000);
    }

    // The rows above give arial.ttf a substitute, LiberationSans-Regular.ttf, so both sources
    // could answer here. The file in the folder must be the one returned, in its own spelling.
    void fontsFolderWinsOverSubstitute()
    {
        QTemporaryDir fonts;
        touch(fonts.filePath(QStringLiteral("Arial.ttf")));
        EnvGuard env("ZYV_FONTS_DIR", fonts.path().toUtf8());
        QString path;
        QVERIFY(platform::findFontFile(QStringLiteral("arial.ttf"), &path));
        QCOMPARE(path, fonts.filePath(QStringLiteral("Arial.ttf")));
    }
#endif

    void unknownOrUnsafeNameIsAnError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "nosuchfont.ttf";
        QTest::newRow("empty") << "";
        // A lookup that cut this down to its last part would be left with arial.ttf, a name that
        // has a substitute off Windows. The whole name must be refused instead, and likewise in
        // the backslash row.
        QTest::newRow("path up") << "../fonts/arial.ttf";
        QTest::newRow("absolute") << "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        QTest::newRow("backslash") << "..\\arial.ttf";
    }
    void unknownOrUnsafeNameIsAnError()
    {
        QFETCH(QString, name);
        QTemporaryDir fonts;
        touch(fonts.filePath(QStringLiteral("other.ttf")));
        EnvGuard env("ZYV_FONTS_DIR", fonts.path().toUtf8());
        // A marker value: a failed lookup must leave the caller's path as it was and report
        // through the error text only.
        QString path = QStringLiteral("unchanged"), error;
        QVERIFY(!platform::findFontFile(name, &path, &error));
        QCOMPARE(path, QStringLiteral("unchanged"));
        QVERIFY(testsupport::neutral(error));
        QVERIFY(error.contains(name));
    }

    void hostFacts()
    {
        QVERIFY(!platform::osName().isEmpty());
        QVERIFY(!platform::osRelease().isEmpty());
#ifdef Q_OS_LINUX
        QCOMPARE(platform::osName(), QStringLiteral("Linux"));
        QCOMPARE(platform::osRelease(), QSysInfo::kernelVersion());
#endif
        const quint64 node = platform::hardwareNode();
        QVERIFY(node != 0);
        // A hardware address has six bytes, so the number must fit in 48 bits. The twelve hex
        // digits below rely on this.
        QVERIFY(node < (quint64(1) << 48));
        // Same number on every call and every thread.
        auto other = QtConcurrent::run([] { return platform::hardwareNode(); });
        // result() waits for the pool thread to finish, so the comparison has no race.
        QCOMPARE(other.result(), node);
        // Either a real interface address or a random one marked multicast.
        const QString hex = QStringLiteral("%1").arg(node, 12, 16, QLatin1Char('0')).toUpper();
        // Puts a colon between byte pairs: 0x0242AC110002 becomes 02:42:AC:11:00:02. The padding
        // to twelve digits matters, as a dropped leading zero would shift every pair.
        QString mac;
        for (int i = 0; i < 12; i += 2)
            mac += (i ? QStringLiteral(":") : QString()) + hex.mid(i, 2);
        bool isInterface = false;
        for (const auto &iface : QNetworkInterface::allInterfaces())
            isInterface = isInterface || iface.hardwareAddress().toUpper() == mac;
        // The mask is the lowest bit of the first byte. A first byte of 02 has it clear, so the
        // address must belong to an interface; a first byte of 03 passes without one.
        QVERIFY2(isInterface || (node & 0x010000000000ULL), qPrintable(mac));
    }
};

QTEST_GUILESS_MAIN(tst_folders)
#include "tst_folders.moc"
