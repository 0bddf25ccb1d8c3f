#include "screens/BADGE_M/BadgeQrSelection.h"

#include "screens/BADGE_M/BadgeSelection.h"

#include <QStringList>

namespace badge
{

namespace qrtext
{
const char *const tableEmpty = "Désolé ... \nAction impossible, Table de données vide";
const char *const nothingChosen =
    "Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n"
    "1) Cliquez dans une ligne du tableau pour une impression individuelle;\n"
    "2) Cochez la case 'Imprimer Tous' pour imprimer tout le tableau;\n"
    "3) Indiquez une plage d'impresion en indiquant les numeros dans les cases 'De' et 'A';\n"
    "4) Indiquez une liste de numeros à imprimer dans la case 'liste de numeros'.";
const char *const rangeUnreadable =
    "Désolé...\nImpression impossible. Tranche des impressions invalide !!!\n";
const char *const rangeIncorrect = "Désolé...\nImpression impossible. Tranche des impressions incorrecte !!!";
const char *const listUnreadable =
    "Désolé...\nImpression impossible. Liste des numeros pour impression invalide !!!\n";
const char *const listIncorrect =
    "Désolé...\nImpression impossible. Liste des numeros pour impression incorrecte !!!";
} // namespace qrtext

namespace
{

QrSelection refused(const char *message, const QString &detail = QString())
{
    QrSelection s;
    s.message = QString::fromUtf8(message) + detail;
    return s;
}

QrSelection accepted(std::vector<long long> positions)
{
    QrSelection s;
    s.ok = true;
    s.positions = std::move(positions);
    return s;
}

// Row numbers are 1-based; 0 and anything past the table are out of range
// alike. Numbers too large to hold read as the largest value, so they are
// out of range, never wrapped into it.
bool inTable(quint64 number, int rowCount)
{
    return number >= 1 && number <= quint64(rowCount);
}

QrSelection rangeForm(const QrSelectionInputs &in)
{
    quint64 first = 0, last = 0;
    QString error;
    if (!readRowNumber(in.from, &first, &error) || !readRowNumber(in.to, &last, &error))
        return refused(qrtext::rangeUnreadable, error);
    if (first > last || !inTable(first, in.rowCount) || !inTable(last, in.rowCount))
        return refused(qrtext::rangeIncorrect);
    std::vector<long long> positions;
    positions.reserve(std::size_t(last - first + 1));
    for (quint64 n = first; n <= last; ++n)
        positions.push_back(static_cast<long long>(n) - 1);
    return accepted(std::move(positions));
}

QrSelection listForm(const QrSelectionInputs &in)
{
    const QStringList pieces = in.list.split(QLatin1Char(','));
    std::vector<quint64> numbers;
    numbers.reserve(std::size_t(pieces.size()));
    // Every piece is read before any is tested against the table.
    for (int k = 0; k < pieces.size(); ++k) {
        quint64 n = 0;
        QString error;
        if (!readRowNumber(pieces[k], &n, &error))
            return refused(qrtext::listUnreadable, QStringLiteral("Element %1 : %2").arg(k + 1).arg(error));
        numbers.push_back(n);
    }
    std::vector<long long> positions;
    positions.reserve(numbers.size());
    for (quint64 n : numbers) {
        if (!inTable(n, in.rowCount))
            return refused(qrtext::listIncorrect);
        positions.push_back(static_cast<long long>(n) - 1);
    }
    return accepted(std::move(positions));
}

} // namespace

QrSelection qrSelection(const QrSelectionInputs &in)
{
    if (in.rowCount <= 0)
        return refused(qrtext::tableEmpty);
    const bool rangeGiven = !in.from.isEmpty() && !in.to.isEmpty();
    if (in.clickedRow.isEmpty() && !in.printAll && !rangeGiven && in.list.isEmpty())
        return refused(qrtext::nothingChosen);
    if (in.printAll) {
        std::vector<long long> all(std::size_t(in.rowCount));
        for (int i = 0; i < in.rowCount; ++i)
            all[std::size_t(i)] = i;
        return accepted(std::move(all));
    }
    if (rangeGiven)
        return rangeForm(in);
    if (!in.list.isEmpty())
        return listForm(in);
    // The screen writes the clicked row itself; a text that is not a row
    // number names no row and fails like a row the table no longer has.
    bool ok = false;
    const long long row = in.clickedRow.trimmed().toLongLong(&ok);
    return accepted({ok ? row : -1});
}

RecordTable recordsAsShown(const RecordTable &shown, const std::vector<RecordTable::Record> &loaded,
                           const std::vector<int> &rowRecords)
{
    RecordTable records;
    for (const int index : rowRecords) {
        std::size_t source = loaded.size();
        if (index >= 0 && std::size_t(index) < shown.rowCount())
            source = shown.sourceRow(std::size_t(index));
        records.appendRecord(source < loaded.size() ? loaded[source] : nlohmann::ordered_json::object());
    }
    return records;
}

} // namespace badge
