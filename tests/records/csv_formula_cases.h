#pragma once
// Texts that a spreadsheet would run as formulas, and the field every CSV the
// program writes must hold for them: a leading apostrophe, then the usual
// quoting. One table for the core's writers (tst_csvformulas) and the list
// screens' export (tst_listexports).
#include <QByteArray>
#include <QtTest>

namespace csv_formula_cases
{

// Columns: text, then the field in a "," list and in a ";" list.
inline void addRows()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("comma");
    QTest::addColumn<QByteArray>("semicolon");

    const auto row = [](const char *name, QByteArray text, QByteArray comma, QByteArray semicolon) {
        QTest::newRow(name) << text << comma << semicolon;
    };
    const auto same = [&row](const char *name, QByteArray text, QByteArray field) {
        row(name, text, field, field);
    };
    same("sum", "=1+2", "'=1+2");
    same("link", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\"");
    same("plus command", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0");
    same("minus formula", "-2+3", "'-2+3");
    same("at", "@SUM(A1)", "'@SUM(A1)");
    same("tab", "\t=1", "'\t=1");
    same("carriage return", "\r=1", "\"'\r=1\"");
    row("separators", "=1,2;3", "\"'=1,2;3\"", "\"'=1,2;3\"");
    row("comma only", "=A1,B1", "\"'=A1,B1\"", "'=A1,B1");
    same("sign alone", "-", "'-");
    // Plain numbers and phone numbers stay as they are.
    same("negative", "-12", "-12");
    same("decimal", "-3.5", "-3.5");
    same("phone", "+226 70 11 22 33", "+226 70 11 22 33");
    // Only the first character counts.
    same("inner equals", "a=1", "a=1");
    same("leading blank", " =1", " =1");
    same("line feed first", "\n=1", "\"\n=1\"");
}

} // namespace csv_formula_cases
