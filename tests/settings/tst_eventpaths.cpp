// Event codes as folder names, and the output folders built from them.
#include "common/testsupport.h"
#include "modules/HomeItem/EventPaths.h"

#include <QDir>
#include <QtTest>

// The tests hand EventPaths folder templates whose last segments are placeholders and compare the
// folders it builds from an event code, a screen name and an item name. A refused name has to give
// an empty QString together with an error text that passes testsupport::neutral(). Templates are
// written with the separators of the running system and results are turned back to "/" before
// comparing, so the expected texts are the same on each platform.
class tst_eventpaths : public QObject
{
    Q_OBJECT
    const QString m_impression =
        QDir::toNativeSeparators("/home/u/Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
    // Unlike the other template, this one ends in a fixed name, RESSOURCES, which has to stay
    // behind the replaced event segment.
    const QString m_event = QDir::toNativeSeparators("/home/u/Desktop/ZYV-File/ZYVEVENT/RESSOURCES");

private Q_SLOTS:
    // Each row goes through the code check and through both folder builders, so a name stopped by
    // the check cannot slip in by another entry.
    void hostileCodesAreRefused_data()
    {
        QTest::addColumn<QString>("code");
        // Separators and the names "." and ".." would lead out of the intended folder or add a
        // level to it.
        QTest::newRow("parent step") << "../x";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("drive") << "C:";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("empty") << "";
        QTest::newRow("tab") << "\t";
        // The hex escape ends before the second x, which is no hex digit: the code is character 1
        // followed by the letter x.
        QTest::newRow("control") << "\x01x";
        QTest::newRow("question mark") << "con?";
        QTest::newRow("star") << "E*";
        QTest::newRow("quote") << "E\"1";
        QTest::newRow("angle") << "E<1>";
        QTest::newRow("pipe") << "E|1";
        // Windows drops trailing dots and blanks from names, so "EVT." and "EVT " would end up in
        // the same folder as "EVT".
        QTest::newRow("trailing dot") << "EVT.";
        QTest::newRow("trailing blank") << "EVT ";
        // Windows reserves device names whatever their case, and an extension does not free them,
        // which is why "com1.txt" is refused as well.
        QTest::newRow("device name") << "NUL";
        QTest::newRow("device name, extension") << "com1.txt";
        QTest::newRow("console input") << "CONIN$";
        QTest::newRow("console output, extension") << "conout$.log";
        // Windows also treats the superscript digits one to three as port numbers. The text is
        // given as UTF-8 because these digits lie outside ASCII.
        QTest::newRow("port, superscript one") << QString::fromUtf8("COM¹");
        QTest::newRow("printer, superscript two") << QString::fromUtf8("lpt².txt");
        QTest::newRow("port, superscript three") << QString::fromUtf8("COM³");
        QTest::newRow("port zero") << "COM0";
        QTest::newRow("newline") << "EVT\n2";
        QTest::newRow("delete") << "EVT\x7f";
    }

    void hostileCodesAreRefused()
    {
        QFETCH(QString, code);
        QString error;
        QVERIFY(!EventPaths::checkEventCode(code, &error));
        QVERIFY2(testsupport::neutral(error), qPrintable(error));
        // The refusal shows no invisible character.
        for (const QChar c : error.section('\n', 0, 0))
            QVERIFY(c.unicode() >= 0x20);

        // Cleared between calls so that the text checked next can only come from the next call.
        error.clear();
        QCOMPARE(EventPaths::impressionFolder(m_impression, code, "BADGE", "CARTE-ID", &error), QString());
        QVERIFY(testsupport::neutral(error));
        error.clear();
        QCOMPARE(EventPaths::eventFolder(m_event, code, &error), QString());
        QVERIFY(testsupport::neutral(error));
    }

    void ordinaryCodesFillTheTemplates_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "EVT2025";
        QTest::newRow("accent and hyphen") << "Salon-Été";
        QTest::newRow("inner blank and dot") << "Salon 2025.v2";
        // The code is itself the name of a placeholder. It has to come out as
        // /home/u/Desktop/ZYV-File/ZYVITEM/BADGE/CARTE-ID; replacing placeholders by text after
        // the code is inserted would overwrite it.
        QTest::newRow("placeholder name") << "ZYVITEM";
        // The device names end after one digit, so COM10 is an ordinary name, and so is CONIN
        // without its dollar sign.
        QTest::newRow("near a device name") << "COM10";
        QTest::newRow("near the console") << "CONIN";
    }

    // The counterpart of the refusal test: the code must appear unchanged, blanks, dots and
    // accents included.
    void ordinaryCodesFillTheTemplates()
    {
        QFETCH(QString, code);
        QString error;
        QVERIFY2(EventPaths::checkEventCode(code, &error), qPrintable(error));
        QCOMPARE(
            QDir::fromNativeSeparators(EventPaths::impressionFolder(m_impression, code, "BADGE", "CARTE-ID")),
            "/home/u/Desktop/ZYV-File/" + code + "/BADGE/CARTE-ID");
        // Without an item name the last segment is left out altogether, with no trailing
        // separator.
        QCOMPARE(QDir::fromNativeSeparators(EventPaths::impressionFolder(m_impression, code, "ATTESTATION")),
                 "/home/u/Desktop/ZYV-File/" + code + "/ATTESTATION");
        QCOMPARE(QDir::fromNativeSeparators(EventPaths::eventFolder(m_event, code)),
                 "/home/u/Desktop/ZYV-File/" + code + "/RESSOURCES");
    }

    // Here ZYVEVENT occurs twice. The first one belongs to the base folder and must stay; the one
    // in the tail becomes E1.
    void placeholderTextOutsideTheTailIsKept()
    {
        // A profile folder that happens to carry a placeholder's name.
        const QString tpl =
            QDir::toNativeSeparators("/srv/ZYVEVENT/Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        // An empty item name behaves like an omitted one, so the path ends at LISTE.
        QCOMPARE(QDir::fromNativeSeparators(EventPaths::impressionFolder(tpl, "E1", "LISTE", "")),
                 QStringLiteral("/srv/ZYVEVENT/Desktop/ZYV-File/E1/LISTE"));
    }

    // The machine's own folders carry no event segment at all.
    void folderWithoutEvent()
    {
        // The three placeholder segments give way to a single folder name directly under ZYV-File.
        QCOMPARE(QDir::fromNativeSeparators(
                     EventPaths::impressionFolderWithoutEvent(m_impression, "COMPTE UTILISATION")),
                 QStringLiteral("/home/u/Desktop/ZYV-File/COMPTE UTILISATION"));
        const QString tpl =
            QDir::toNativeSeparators("/srv/ZYVEVENT/Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        QCOMPARE(
            QDir::fromNativeSeparators(EventPaths::impressionFolderWithoutEvent(tpl, "COMPTE UTILISATION")),
            QStringLiteral("/srv/ZYVEVENT/Desktop/ZYV-File/COMPTE UTILISATION"));
        QString error;
        // The folder name obeys the same rule against separators as a code, and a refusal again
        // gives an empty path.
        QCOMPARE(EventPaths::impressionFolderWithoutEvent(m_impression, "a/b", &error), QString());
        QVERIFY(testsupport::neutral(error));
    }

    void screenAndItemFoldersAreCheckedToo()
    {
        QString error;
        // A valid code does not excuse the names after it: the screen name ".." would climb out of
        // the event's folder.
        QCOMPARE(EventPaths::impressionFolder(m_impression, "E1", "..", "", &error), QString());
        QVERIFY(testsupport::neutral(error));
        QCOMPARE(EventPaths::impressionFolder(m_impression, "E1", "BADGE", "a/b", &error), QString());
        // The screen name is required. Only the item name may be empty, as the LISTE case above
        // shows.
        QCOMPARE(EventPaths::impressionFolder(m_impression, "E1", "", "", &error), QString());
    }
};

// The checks work on path texts, so no GUI application is needed. The generated .moc file has to
// be included after the class.
QTEST_GUILESS_MAIN(tst_eventpaths)
#include "tst_eventpaths.moc"
