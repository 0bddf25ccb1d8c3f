/*
 * Turns the QR action's selection fields into row positions or a refusal text. qrSelection tests
 * the inputs in a fixed order and hands a range or a list to the shared readers of RowSelection.h,
 * whose answer fromPick converts to this screen's result type. Nothing is kept between calls, so
 * an answer depends on its inputs alone.
 */
#include "screens/BADGE_M/BadgeQrSelection.h"

#include "modules/selection/RowSelection.h"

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

// A refusal passes on the reader's own message. On success the positions are copied element by
// element into a wider integer type, which is why the vector is not simply moved.
QrSelection fromPick(listing::RowPick pick)
{
    if (!pick.ok) {
        QrSelection s;
        s.message = std::move(pick.message);
        return s;
    }
    return accepted(std::vector<long long>(pick.positions.begin(), pick.positions.end()));
}

QrSelection rangeForm(const QrSelectionInputs &in)
{
    // A reversed range, a 0 and a number past the table are all "incorrect".
    const QString incorrect = QString::fromUtf8(qrtext::rangeIncorrect);
    // The last three texts are the same, so only the place of the first one matters here.
    const listing::RangeTexts texts{QString::fromUtf8(qrtext::rangeUnreadable), incorrect, incorrect,
                                    incorrect};
    return fromPick(listing::rowRange(in.from, in.to, quint64(in.rowCount), texts));
}

QrSelection listForm(const QrSelectionInputs &in)
{
    const listing::ListTexts texts{QString::fromUtf8(qrtext::listUnreadable),
                                   QString::fromUtf8(qrtext::listIncorrect)};
    return fromPick(listing::rowList(in.list, quint64(in.rowCount), texts));
}

} // namespace

QrSelection qrSelection(const QrSelectionInputs &in)
{
    // Past this test rowCount is at least 1, so the casts to quint64 and size_t further on cannot
    // turn a negative count into a huge one.
    if (in.rowCount <= 0)
        return refused(qrtext::tableEmpty);
    // A half-filled range counts as not given: from "3" with an empty end and the list "5" goes on
    // to the list.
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
    // The text is already 0-based, so nothing is subtracted: "4" gives position 4. A text such as
    // "abc" gives -1 and is still accepted, so the caller must expect a position without a record.
    const long long row = in.clickedRow.trimmed().toLongLong(&ok);
    return accepted({ok ? row : -1});
}

} // namespace badge
