/*
 * Turns typed row numbers into 0-based positions and leads shown rows back to their loaded
 * records. rowRange() and rowList() read text through readRowNumber(), check limits on 64-bit
 * values and only then narrow to int. Either gives all positions or a refusal, never a partial
 * list.
 */
#include "modules/selection/RowSelection.h"

#include <QStringList>

#include <algorithm>

namespace listing
{

namespace
{

RowPick refused(const QString &message, const QString &detail = QString())
{
    RowPick p;
    p.message = message + detail;
    return p;
}

RowPick accepted(std::vector<int> positions)
{
    RowPick p;
    p.ok = true;
    p.positions = std::move(positions);
    return p;
}

// Positions are ints, so this cap keeps the later int(n - 1) from overflowing whatever row count
// is passed.
quint64 capped(quint64 lastAllowed)
{
    return std::min<quint64>(lastAllowed, quint64(std::numeric_limits<int>::max()));
}

} // namespace

bool readRowNumber(const QString &text, quint64 *value, QString *error)
{
    const QString t = text.trimmed();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (t.isEmpty())
        return fail(text.isEmpty() ? QStringLiteral("numero vide")
                                   : QStringLiteral("numero vide (espaces seulement)"));
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    quint64 n = 0;
    for (const QChar c : t) {
        const int d = c.digitValue();
        // isDigit() also rejects characters such as a superscript two, which have a digit value
        // but are not decimal digits.
        if (d < 0 || !c.isDigit())
            return fail(QStringLiteral("« %1 » n'est pas un nombre entier").arg(t));
        // Tests before multiplying, so n never wraps; once at `max` it stays there for any further
        // digits.
        n = (n > (max - quint64(d)) / 10) ? max : n * 10 + quint64(d);
    }
    *value = n;
    return true;
}

RowPick rowRange(const QString &from, const QString &to, quint64 lastAllowed, const RangeTexts &texts,
                 quint64 maxCount)
{
    quint64 first = 0, last = 0;
    QString error;
    if (!readRowNumber(from, &first, &error) || !readRowNumber(to, &last, &error))
        return refused(texts.unreadable, error);
    if (first > last)
        return refused(texts.reversed);
    if (first == 0)
        return refused(texts.startsAtZero);
    // `first` is at least 1 here, so last - first + 1 cannot wrap. From 2 to 4 counts 3 rows and
    // gives positions 1, 2, 3.
    if (last > capped(lastAllowed) || (maxCount > 0 && last - first + 1 > maxCount))
        return refused(texts.pastEnd);
    std::vector<int> positions;
    positions.reserve(std::size_t(last - first + 1));
    for (quint64 n = first; n <= last; ++n)
        positions.push_back(int(n - 1));
    return accepted(std::move(positions));
}

RowPick rowList(const QString &list, quint64 lastAllowed, const ListTexts &texts)
{
    // Empty pieces are kept, so "2,,4" is refused at element 2 and an empty field at element 1.
    const QStringList pieces = list.split(QLatin1Char(','));
    std::vector<quint64> numbers;
    numbers.reserve(std::size_t(pieces.size()));
    for (int k = 0; k < pieces.size(); ++k) {
        quint64 n = 0;
        QString error;
        if (!readRowNumber(pieces[k], &n, &error))
            return refused(texts.unreadable, QStringLiteral("Element %1 : %2").arg(k + 1).arg(error));
        numbers.push_back(n);
    }
    std::vector<int> positions;
    positions.reserve(numbers.size());
    for (const quint64 n : numbers) {
        if (n < 1 || n > capped(lastAllowed))
            return refused(texts.outOfRange);
        positions.push_back(int(n - 1));
    }
    return accepted(std::move(positions));
}

RecordTable recordsAsShown(const RecordTable &shown, const std::vector<RecordTable::Record> &loaded,
                           const std::vector<int> &rowRecords)
{
    RecordTable records;
    for (const int index : rowRecords) {
        // loaded.size() stands for "no record"; a bad index leaves it unchanged, and the row still
        // gets an empty object, keeping later rows aligned.
        std::size_t source = loaded.size();
        if (index >= 0 && std::size_t(index) < shown.rowCount())
            source = shown.sourceRow(std::size_t(index));
        records.appendRecord(source < loaded.size() ? loaded[source] : nlohmann::ordered_json::object());
    }
    return records;
}

} // namespace listing
