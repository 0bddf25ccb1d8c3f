/*
 * Decides what a badge run prints and how, from plain copies of the screen's controls.
 * f_selectionCustomer gives the positions and f_parametresBadge the page format and template; both
 * report a refusal by leaving their success flag false and filling the message. formatBoxChanged
 * and freeBadgeChanged instead describe changes that the screen must apply to its widgets. No
 * function here keeps state between calls.
 */
#include "screens/BADGE_M/BadgeSelection.h"

#include "modules/selection/RowSelection.h"

#include <algorithm>

namespace badge
{

namespace text
{
const char *const tableEmpty = "Désolé ...\n\nAction impossible, Tableau vide.";
const char *const nothingChosen =
    "Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n"
    "1) Cliquez dans une ligne du tableau pour une impression individuelle;\n"
    "2) Cochez la case 'Imprimer Tous' pour imprimer tout le tableau;\n"
    "3) Indiquez une plage d'impresion en indiquant les numeros dans les cases 'De' et 'A';\n"
    "4) Indiquez une liste de numeros à imprimer dans la case 'liste de numeros'.";
const char *const rangeReversed = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n"
                                  "Numero de debut est supérieur à celui de la fin.";
const char *const rangePastTable = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n"
                                   "Numero de fin est supérieur au total du tableau";
const char *const rangeStartZero = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n"
                                   "Numero de debut doit être au moins 1.";
const char *const rangeUnreadable = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte.\n\n";
const char *const freeRangeTooLarge =
    "Désolé...\n\nAction impossible. Tranche des numeros trop grande.\n\n"
    "Badges libres : 10000 badges au plus par impression, numeros jusqu'à 999999999.";
const char *const listUnreadable = "Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n";
const char *const listOutOfTable = "Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!";
const char *const formatInvalid = "Désolé ... \nFormat de Badge sélectionné invalide";
const char *const templateInvalid = "Désolé ... \nTemplate de Badge sélectionné invalide";
const char *const buttonDisabled = "Désolé, Bouton déactivé";
const char *const printed = "Félicitations ...\n\nBADGE imprimée avec succes";
} // namespace text

namespace
{

Selection refused(const char *message, const QString &detail = QString())
{
    Selection s;
    s.message = QString::fromUtf8(message) + detail;
    return s;
}

Selection accepted(std::vector<int> positions)
{
    Selection s;
    s.isCustomer = true;
    s.PrintTrancheList = std::move(positions);
    return s;
}

Selection fromPick(listing::RowPick pick)
{
    if (!pick.ok) {
        Selection s;
        s.message = std::move(pick.message);
        return s;
    }
    return accepted(std::move(pick.positions));
}

Selection rangeForm(const SelectionInputs &in)
{
    listing::RangeTexts texts;
    texts.unreadable = QString::fromUtf8(text::rangeUnreadable);
    texts.reversed = QString::fromUtf8(text::rangeReversed);
    texts.startsAtZero = QString::fromUtf8(text::rangeStartZero);
    // Free badges are numbered, not rows: their range is capped instead.
    texts.pastEnd = QString::fromUtf8(in.freeBadge ? text::freeRangeTooLarge : text::rangePastTable);
    // Free badges are limited by the largest number and by how many are asked for, table rows by
    // the row count alone. A free range from 5 to 8 stands for positions 4 to 7. The lower limit
    // of 0 matters because a negative count would become a huge quint64.
    return in.freeBadge
               ? fromPick(listing::rowRange(in.from, in.to, kMaxFreeBadgeNumber, texts, kMaxFreeBadges))
               : fromPick(listing::rowRange(in.from, in.to, quint64(std::max(in.rowCount, 0)), texts));
}

Selection listForm(const SelectionInputs &in)
{
    // The list is checked against the table's rows in free-badge mode too; freeBadgeChanged asks
    // the screen to clear and disable that field there.
    const listing::ListTexts texts{QString::fromUtf8(text::listUnreadable),
                                   QString::fromUtf8(text::listOutOfTable)};
    return fromPick(listing::rowList(in.list, quint64(std::max(in.rowCount, 0)), texts));
}

} // namespace

Selection f_selectionCustomer(const SelectionInputs &in)
{
    // Free badges take no data from rows, so an empty table does not stop them.
    if (in.rowCount <= 0 && !in.freeBadge)
        return refused(text::tableEmpty);
    // One end of a range is not enough: from "2" with no end and no list is refused here, while
    // the same with the list "7" falls through to listForm.
    if (!in.printAll && in.list.isEmpty() && (in.from.isEmpty() || in.to.isEmpty()))
        return refused(text::nothingChosen);
    // Print-all comes before the range and the list, so texts left in those fields are ignored,
    // even unreadable ones.
    if (in.printAll) {
        std::vector<int> all;
        for (int i = 0; i < in.rowCount; ++i)
            all.push_back(i);
        return accepted(std::move(all));
    }
    if (!in.from.isEmpty() && !in.to.isEmpty())
        return rangeForm(in);
    return listForm(in);
}

Options f_parametresBadge(const OptionsInputs &in)
{
    Options o;
    // Copied before the checks, so a refused result carries the index too; callers must go by
    // isSelectionBadge.
    o.BadgeTemplateIndex = in.templateIndex;
    if (!in.format4P && !in.format10P) {
        o.message = QString::fromUtf8(text::formatInvalid);
        return o;
    }
    // With both boxes ticked, 4 per page wins.
    o.nbreParPage = in.format4P ? 4 : 10;
    // An empty list (-1) cannot name a template file either.
    if (in.templateIndex <= 0) {
        // Index 0 is refused as well, so the first usable template index is 1.
        o.message = QString::fromUtf8(text::templateInvalid);
        return o;
    }
    o.isSelectionBadge = true;
    return o;
}

// Ticking a box fills the list and then unticks the other box. That box's own handler then sees
// itself unticked and the first one ticked, and answers Keep, so the new entries survive. The list
// is cleared only when neither box is ticked.
FormatBoxChange formatBoxChanged(bool boxChecked, bool otherChecked, const QStringList &boxTemplates)
{
    FormatBoxChange c;
    if (boxChecked) {
        c.list = FormatBoxChange::List::Fill;
        c.entries = boxTemplates;
        c.uncheckOther = true;
    } else if (!otherChecked) {
        c.list = FormatBoxChange::List::Clear;
    }
    return c;
}

// Unticking returns the defaults: both controls are enabled again, and the empty printAllChecked
// leaves the print-all tick as it stands.
FreeBadgeChange freeBadgeChanged(bool freeChecked)
{
    FreeBadgeChange c;
    if (freeChecked) {
        c.printAllChecked = false;
        c.printAllEnabled = false;
        c.clearList = true;
        c.listEnabled = false;
    }
    return c;
}

} // namespace badge
