#pragma once
// Character rules and time stamps of the local accounts. Lengths and classes
// go by code point, so that a character outside the basic plane counts once.
#include <QDateTime>
#include <QString>

#include <optional>

namespace accounts
{

int codePointLength(const QString &text);
// Every code point a letter of any alphabet, and at least one.
bool lettersOnly(const QString &text);
// Every code point a decimal digit (any script), and at least one.
bool digitsOnly(const QString &text);
// Refused by the letters-and-digits rule: letters only or digits only. Any
// other character (a blank, a punctuation mark, a symbol) passes it.
inline bool lettersOrDigitsOnly(const QString &text)
{
    return lettersOnly(text) || digitsOnly(text);
}

// "dd/MM/yyyy HH:mm:ss" of a UTC instant, to the second.
QString dateaddText(const QDateTime &utc);

// Seconds since the epoch of the dateadd text read as a local time of the
// machine (not as UTC). A text that names no local time (a daylight-saving
// gap) or two (an overlap) takes the earlier instant. Nothing for a text that
// is not a date.
std::optional<qint64> localSecondsOf(const QString &dateadd);

} // namespace accounts
