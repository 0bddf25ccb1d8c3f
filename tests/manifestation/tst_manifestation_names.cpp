/*
 * Checks how texts from the service become local file names, download addresses, folder names and
 * field values. Qt Test first calls a slot ending in _data to fill a table, then runs the slot of
 * the same name without that ending once per row. QFETCH reads a column by its name and type, so
 * both halves must agree on these, and a row must give its values in the order of the addColumn
 * calls. The slots without a table build their own input.
 */
#include "modules/manifestation/SubmissionDocuments.h"

#include <QtTest>

using namespace manifestation;

// Names of the submissions' documents and of the organised folders: every
// one comes from the service or the authors.
class tst_manifestation_names : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last path segment gives the name, but the segments before it are judged too: ../x is
    // refused although x alone would do. A refused row expects an empty name together with the
    // reason.
    void localName_data()
    {
        QTest::addColumn<QString>("docResume");
        QTest::addColumn<QString>("name"); // empty: refused
        QTest::addColumn<int>("issue");
        const int none = int(NameIssue::None), empty = int(NameIssue::Empty),
                  dots = int(NameIssue::DotSegment), refused = int(NameIssue::Refused);
        QTest::newRow("plain") << "resume.pdf"
                               << "resume.pdf" << none;
        QTest::newRow("trimmed") << "  résumé été.pdf \t"
                                 << "résumé été.pdf" << none;
        QTest::newRow("sub-folder") << "sub/x.pdf"
                                    << "x.pdf" << none;
        QTest::newRow("backslash") << "sub\\x.pdf"
                                   << "x.pdf" << none;
        QTest::newRow("empty") << ""
                               << "" << empty;
        QTest::newRow("blank") << "  "
                               << "" << empty;
        QTest::newRow("dot") << "."
                             << "" << dots;
        QTest::newRow("dot-dot") << ".."
                                 << "" << dots;
        QTest::newRow("parent") << "../x"
                                << "" << dots;
        QTest::newRow("inner parent") << "a/../x.pdf"
                                      << "" << dots;
        // Escapes count as the characters they stand for: %2e and %2E are both a dot, so the first
        // segment is a parent step.
        QTest::newRow("escaped parent") << "%2e%2E/x.pdf"
                                        << "" << dots;
        QTest::newRow("backslash parent") << "..\\x.pdf"
                                          << "" << dots;
        QTest::newRow("trailing slash") << "sub/"
                                        << "" << refused;
        // On Windows a colon sets off a drive or a named stream, so neither this text nor a:b.pdf
        // would name an ordinary file.
        QTest::newRow("drive") << "C:x"
                               << "" << refused;
        QTest::newRow("stream") << "a:b.pdf"
                                << "" << refused;
        QTest::newRow("device") << "CON.pdf"
                                << "" << refused;
        QTest::newRow("port") << "com1.pdf"
                              << "" << refused;
        QTest::newRow("trailing dot") << "x.pdf."
                                      << "" << refused;
        QTest::newRow("control") << QStringLiteral("a\nb.pdf") << "" << refused;
        QTest::newRow("question") << "a?.pdf"
                                  << "" << refused;
        QTest::newRow("300 chars") << QString(296, 'a') + ".pdf"
                                   << "" << refused;
        QTest::newRow("255 bytes") << QString(251, 'a') + ".pdf" << QString(251, 'a') + ".pdf" << none;
        // The limit is in UTF-8 bytes, not characters: 126 accents of two bytes plus four for .pdf
        // make 256, one more than the row above, which passes with 251 + 4 = 255.
        QTest::newRow("256 bytes accents") << QString(126, QChar(0xe9)) + ".pdf"
                                           << "" << refused;
        // The Windows shell gives this name and the three extensions below a meaning of their own,
        // so they are refused whatever the case of the letters.
        QTest::newRow("desktop.ini") << "Desktop.INI"
                                     << "" << refused;
        QTest::newRow("shortcut") << "x.lnk"
                                  << "" << refused;
        QTest::newRow("url") << "x.URL"
                             << "" << refused;
        QTest::newRow("scf") << "d/x.scf"
                             << "" << refused;
    }
    void localName()
    {
        QFETCH(QString, docResume);
        QFETCH(QString, name);
        QFETCH(int, issue);
        NameIssue why = NameIssue::None;
        QCOMPARE(localDocumentName(docResume, &why), name);
        QCOMPARE(int(why), issue);
    }

    void address_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("docResume");
        QTest::addColumn<QString>("tail"); // after http://h/ressources/manifestation/
        QTest::newRow("plain") << "EVT"
                               << "x.pdf"
                               << "EVT/document/x.pdf";
        QTest::newRow("accents and blanks")
            << "EVT" << QStringLiteral("Résumé 1.pdf") << "EVT/document/R%C3%A9sum%C3%A9%201.pdf";
        QTest::newRow("sub-folder kept") << "EVT"
                                         << "a b/x.pdf"
                                         << "EVT/document/a%20b/x.pdf";
        QTest::newRow("escapes kept") << "EVT"
                                      << "a%20b.pdf"
                                      << "EVT/document/a%20b.pdf";
        // A percent sign not followed by two hexadecimal digits is no escape and becomes %25. The
        // %20 of the row above is left alone, or its percent sign would be encoded twice.
        QTest::newRow("lone percent") << "EVT"
                                      << "100%.pdf"
                                      << "EVT/document/100%25.pdf";
        QTest::newRow("query and fragment") << "EVT"
                                            << "a?b#c/x.pdf"
                                            << "EVT/document/a%3Fb%23c/x.pdf";
        QTest::newRow("backslash") << "EVT"
                                   << "a\\x.pdf"
                                   << "EVT/document/a%5Cx.pdf";
        // The event must stay one segment, so its slash becomes %2F, unlike a slash in docResume.
        QTest::newRow("event one segment") << "A/B C"
                                           << "x.pdf"
                                           << "A%2FB%20C/document/x.pdf";
    }
    void address()
    {
        QFETCH(QString, event);
        QFETCH(QString, docResume);
        QFETCH(QString, tail);
        QCOMPARE(documentAddress(QStringLiteral("http://h/"), event, docResume),
                 QStringLiteral("http://h/ressources/manifestation/") + tail);
    }

    // The first document to claim a local name owns it, whatever the case.
    void claims()
    {
        // The calls share this one object, so their order matters: x.pdf is held from the first
        // call on, while y.pdf is still free at the last. Blanks around the document's text do not
        // make it another document.
        NameClaims c;
        QVERIFY(c.claim("x.pdf", "x.pdf"));
        QVERIFY(c.claim("x.pdf", " x.pdf"));   // the same document again
        QVERIFY(!c.claim("X.PDF", "a/X.PDF")); // another author's
        QVERIFY(!c.claim("x.pdf", "b/x.pdf"));
        QVERIFY(c.claim("y.pdf", "b/y.pdf"));
    }

    void folderLevel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Santé"
                               << "discipline"
                               << "Santé";
        QTest::newRow("slash") << "Santé/Nutrition"
                               << "d"
                               << "Santé-Nutrition";
        QTest::newRow("all nine") << "a/\\:*?\"<>|b"
                                  << "d"
                                  << "a---------b";
        QTest::newRow("only bad") << "//"
                                  << "d"
                                  << "--";
        QTest::newRow("control") << "a\tb\nc"
                                 << "d"
                                 << "a-b-c";
        // An empty value, or one of dots alone, falls back to Sans_ plus the column's name, which
        // is cleaned like a value. The two slashes above do not, since their dashes remain.
        QTest::newRow("empty") << ""
                               << "revue"
                               << "Sans_revue";
        QTest::newRow("dot") << "."
                             << "revue"
                             << "Sans_revue";
        QTest::newRow("dot-dot") << ".."
                                 << "revue"
                                 << "Sans_revue";
        // Slashes turn into dashes before trailing dots are cut: ../.. becomes ..-.. and then ..-,
        // which no longer steps up a level.
        QTest::newRow("parent path") << "../.."
                                     << "revue"
                                     << "..-"; // trailing dots go
        QTest::newRow("trailing dots and blanks") << "abc. . "
                                                  << "d"
                                                  << "abc";
        QTest::newRow("device") << "CON"
                                << "d"
                                << "CON_";
        // The mark goes before the extension, since Windows still sees the device in a name such
        // as con.txt.
        QTest::newRow("device extension") << "con.txt"
                                          << "d"
                                          << "con_.txt";
        QTest::newRow("port") << "LPT1"
                              << "d"
                              << "LPT1_";
        QTest::newRow("not a device") << "CONTACT"
                                      << "d"
                                      << "CONTACT";
        QTest::newRow("hostile column") << ""
                                        << "a/b"
                                        << "Sans_a-b";
        // The cut at 80 characters leaves 79 letters and a blank, and this blank must go too, so
        // trimming has to follow the cut.
        QTest::newRow("85 chars, blank at 80")
            << QString(79, 'a') + " " + QString(5, 'b') << "d" << QString(79, 'a');
        QTest::newRow("80 accents") << QString(90, QChar(0xe9)) << "d" << QString(80, QChar(0xe9));
        // The device mark counts in the limits.
        QTest::newRow("device at 80 characters") << "CON." + QString(76, 'a') << "d"
                                                 << "CON_." + QString(75, 'a');
        QString smileys;
        for (int i = 0; i < 62; ++i)
            smileys += QString::fromUcs4(U"\U0001F600");
        // Here the bytes decide: 4 + 62 x 4 + 3 = 255, and the mark makes 256, so the c is lost
        // although there are just 69 characters.
        QTest::newRow("device at 255 bytes") << "CON." + smileys + "abc"
                                             << "d"
                                             << "CON_." + smileys + "ab";
    }
    void folderLevel()
    {
        QFETCH(QString, value);
        QFETCH(QString, column);
        QFETCH(QString, name);
        QCOMPARE(folderLevelName(value, column), name);
    }

    // 80 characters of four bytes each would pass 255 bytes: fewer are kept,
    // never half a character.
    void folderLevelBytes()
    {
        QString emoji;
        for (int i = 0; i < 90; ++i)
            emoji += QString::fromUcs4(U"\U0001F600");
        const QString name = folderLevelName(emoji, QStringLiteral("d"));
        QVERIFY(name.toUtf8().size() <= 255);
        // toUcs4 counts whole characters where size would count surrogate halves: 63 x 4 = 252
        // bytes fit, and a 64th character would make 256.
        QCOMPARE(name.toUcs4().size(), 63);
    }

    void fieldTexts()
    {
        const Json r = Json::parse(R"({"ID": 7, "a": "  x  ", "n": null, "f": 2.5, "Discipline": "Bio"})");
        QCOMPARE(fieldText(r, "ID"), QStringLiteral("7"));
        QCOMPARE(fieldText(r, "a"), QStringLiteral("x"));
        QCOMPARE(fieldText(r, "n"), QString());
        QCOMPARE(fieldText(r, "gap"), QString());
        QCOMPARE(fieldText(r, "f"), QStringLiteral("2.5"));
        // columnText finds a key written in another case: id reaches ID, and discipline reaches
        // Discipline.
        QCOMPARE(columnText(r, "id"), QStringLiteral("7"));
        QCOMPARE(columnText(r, "discipline"), QStringLiteral("Bio"));
    }
};

// A QCoreApplication is enough for these tests. The class is declared in a source file, so its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(tst_manifestation_names)
#include "tst_manifestation_names.moc"
