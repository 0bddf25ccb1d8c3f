#pragma once
// Texts that a spreadsheet would run as formulas, opening the file with its
// own separator or the file's, and the field every CSV the program writes
// must hold for them, whatever its separator: a leading apostrophe, one after
// each ",", ";", tab, CR or LF that a formula would follow, and quotes around
// any field holding one of these or a double quote. One table for the core's
// writers (tst_csvformulas), the list screens' export (tst_listexports) and
// the files opened in a spreadsheet (tst_csvseparators).
#include <QByteArray>
#include <QtTest>

#include <vector>

namespace csv_formula_cases
{

struct Case {
    const char *name;
    QByteArray text;
    QByteArray field;
};

inline const std::vector<Case> &cases()
{
    static const std::vector<Case> all{
        {"sum", "=1+2", "'=1+2"},
        {"link", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"plus command", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"minus formula", "-2+3", "'-2+3"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"tab", "\t=1", "\"'\t'=1\""},
        {"carriage return", "\r=1", "\"'\r'=1\""},
        {"separators", "=1,2;3", "\"'=1,2;3\""},
        {"comma only", "=A1,B1", "\"'=A1,B1\""},
        {"sign alone", "-", "'-"},
        // A reader splitting on another separator, or at a line break, starts
        // a cell after it.
        {"semicolon, then a formula", "Dupont;=1+1", "\"Dupont;'=1+1\""},
        {"comma, then a formula", "Note,=1+1", "\"Note,'=1+1\""},
        {"line feed, then a formula", "Diop\n=2+2", "\"Diop\n'=2+2\""},
        {"tab, then a formula", "a\t=3+3", "\"a\t'=3+3\""},
        {"CR, then a formula", "x\r=5+5", "\"x\r'=5+5\""},
        {"CR LF, then a formula", "x\r\n=6+6", "\"x\r\n'=6+6\""},
        {"line feed first", "\n=1", "\"\n'=1\""},
        {"every kind at once", "=1+1;=2+2,@A1\t+3\n-4+4", "\"'=1+1;'=2+2,'@A1\t+3\n'-4+4\""},
        // Plain numbers and phone numbers stay as they are.
        {"negative", "-12", "-12"},
        {"decimal", "-3.5", "-3.5"},
        {"phone", "+226 70 11 22 33", "+226 70 11 22 33"},
        {"numbers after separators", "Note;-2;+226 70 11,x", "\"Note;-2;+226 70 11,x\""},
        {"coordinates", "12.3714,-1.5197", "\"12.3714,-1.5197\""},
        // Only what starts a cell counts.
        {"inner equals", "a=1", "a=1"},
        {"leading blank", " =1", " =1"},
        {"blank after a separator", "Note; =1+1", "\"Note; =1+1\""},
        {"quote, then a formula", "\"=4+4", "\"\"\"=4+4\""},
        {"quote after a separator", "x;\"=7+7", "\"x;\"\"=7+7\""},
        // Quoted for every separator, not only the file's own.
        {"plain comma", "Kaboré, fils", "\"Kaboré, fils\""},
        {"plain semicolon", "Lee;Kim", "\"Lee;Kim\""},
        {"plain tab", "a\tb", "\"a\tb\""},
    };
    return all;
}

// Columns: text, then the field it becomes.
inline void addRows()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("field");
    for (const Case &c : cases())
        QTest::newRow(c.name) << c.text << c.field;
}

} // namespace csv_formula_cases
