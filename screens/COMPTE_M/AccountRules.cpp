#include "screens/COMPTE_M/AccountRules.h"

#include <QChar>
#include <QVector>

#include <algorithm>
#include <optional>

namespace accounts
{

namespace
{

const char kFormat[] = "dd/MM/yyyy HH:mm:ss";

bool isLetter(uint cp)
{
    switch (QChar::category(cp)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

template <typename Pred> bool allOf(const QString &text, Pred pred)
{
    const QVector<uint> cps = text.toUcs4();
    return !cps.isEmpty() && std::all_of(cps.begin(), cps.end(), pred);
}

// Offset from UTC, in seconds, of local time at one instant.
qint64 offsetAt(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::LocalTime).offsetFromUtc();
}

} // namespace

int codePointLength(const QString &text)
{
    return text.toUcs4().size();
}

bool lettersOnly(const QString &text)
{
    return allOf(text, isLetter);
}

bool digitsOnly(const QString &text)
{
    return allOf(text, [](uint cp) { return QChar::category(cp) == QChar::Number_DecimalDigit; });
}

QString dateaddText(const QDateTime &utc)
{
    return utc.toUTC().toString(QString::fromLatin1(kFormat));
}

std::optional<qint64> localSecondsOf(const QString &dateadd)
{
    // Date and time apart: a local date-time in a gap would not even parse.
    const QDate date =
        QDate::fromString(dateadd.section(QLatin1Char(' '), 0, 0), QStringLiteral("dd/MM/yyyy"));
    const QTime time = QTime::fromString(dateadd.section(QLatin1Char(' '), 1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime naive(date, time, Qt::UTC);
    // The wall-clock figures as if they were UTC; each offset in force around
    // that day gives one candidate instant, valid when that offset is the one
    // in force at it.
    const qint64 wall = naive.toSecsSinceEpoch();
    QVector<qint64> offsets;
    for (const qint64 probe : {wall - 86400, wall, wall + 86400}) {
        const qint64 off = offsetAt(probe);
        if (!offsets.contains(off))
            offsets << off;
    }
    std::optional<qint64> best;
    for (const qint64 off : offsets) {
        const qint64 candidate = wall - off;
        if (offsetAt(candidate) == off && (!best || candidate < *best))
            best = candidate;
    }
    if (best)
        return best;
    // In a gap no offset fits: the earlier of the candidates.
    qint64 earliest = wall - offsets.first();
    for (const qint64 off : offsets)
        earliest = std::min(earliest, wall - off);
    return earliest;
}

} // namespace accounts
