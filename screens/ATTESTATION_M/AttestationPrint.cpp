/*
 * Turns the state of the print window into plain data for a certificate run, keeping nothing
 * between calls. gatherPersons ties the steps together: it has the selection fields checked, stops
 * there on a refusal, then puts the loaded records in shown order and has the lists built from the
 * chosen positions. Each cell goes through safe_get, whose exception for an absent row is caught
 * in buildPrintLists and comes back as text. The start check and the template loading stand apart
 * and share no state with the rest.
 */
#include "screens/ATTESTATION_M/AttestationPrint.h"

#include "modules/imaging/EventImage.h"
#include "modules/selection/RowSelection.h"
#include "modules/selection/StandardSelection.h"

#include <QFileInfo>

#include <stdexcept>

namespace attestation_screen
{

namespace text
{
const char emptyTable[] = "Désolé ...\nAction impossible, Tableau vide.";
const char help[] =
    "Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n\n1) Cliquez dans "
    "une ligne du tableau pour une selection individuelle;\n\n2) Cochez la case 'Selectionner Tous' pour "
    "selectionner tout le tableau;\n\n3) Indiquez une plage de selection en indiquant les numeros (voir "
    "tableau) dans les cases 'DE' et 'A';\n\n4) Indiquez une liste de numeros à selectionner dans la case "
    "'Liste Numeros'.";
// Serves all four range failures of the shared selection code, so this screen does not tell them
// apart.
const char badRange[] = "Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!";
const char noNumber[] = "Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n";
const char outOfTable[] = "Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!";
} // namespace text

// The first reason that applies wins, so settings still loading are reported as such and not as
// missing. An index of -1, a combo without a current entry, counts as no type just like the prompt
// at 0.
PrintBlock printBlock(bool settingsLoading, bool haveSettings, int typeIndex)
{
    if (settingsLoading)
        return PrintBlock::SettingsLoading;
    if (!haveSettings)
        return PrintBlock::NoSettings;
    if (typeIndex <= 0)
        return PrintBlock::NoType;
    return PrintBlock::None;
}

// The list may be shorter than two entries: value() then gives an empty string instead of failing.
TemplateImage loadTemplateImage(const QStringList &file_template, int timeout, const net::CancelToken &cancel)
{
    TemplateImage out;
    out.image = imaging::fetchEventImage(file_template.value(1), timeout, QSize(), nullptr, cancel);
    if (!out.image.isNull())
        return out;
    // A local path that is empty or leads to no file leaves `unreadable` empty, so the caller can
    // tell an absent template from a damaged one.
    const QString local = file_template.value(0);
    if (local.isEmpty() || !QFileInfo::exists(local))
        return out;
    out.image = QImage(local);
    if (out.image.isNull())
        out.unreadable = local;
    return out;
}

// Rewraps the shared selection rules with this screen's French texts; the rules themselves are
// applied by listing::standardSelection.
Selection f_selectionCustomer(const SelectionInputs &in)
{
    const QString badRange = QString::fromUtf8(text::badRange);
    const listing::SelectionTexts texts{
        QString::fromUtf8(text::emptyTable),
        QString::fromUtf8(text::help),
        {badRange, badRange, badRange, badRange},
        {QString::fromUtf8(text::noNumber), QString::fromUtf8(text::outOfTable)}};
    listing::SelectionFields fields;
    fields.rowCount = in.rowCount;
    fields.all = in.selectAll;
    fields.from = in.from;
    fields.to = in.to;
    fields.list = in.list;
    listing::StandardPick pick = listing::standardSelection(fields, texts);
    Selection out;
    out.message = pick.message;
    // ok() is asked before the positions are moved out, so the move cannot affect its answer.
    out.isCustomer = pick.ok();
    out.PrintTrancheList = std::move(pick.positions);
    return out;
}

// The row is checked before the column, so a bad row throws even when the column is missing too.
QString safe_get(const RecordTable &df, int i, const std::string &col)
{
    if (i < 0 || static_cast<std::size_t>(i) >= df.rowCount())
        throw std::out_of_range("ligne " + std::to_string(i) + " absente du tableau");
    if (!df.hasColumn(col))
        return QString();
    return QString::fromStdString(df.text(static_cast<std::size_t>(i), col));
}

bool buildPrintLists(const RecordTable &rows, const std::vector<int> &positions, int typeIndex,
                     PrintLists *out, QString *error)
{
    try {
        // Filled locally and moved to *out only at the end: an exception halfway leaves the
        // caller's lists as they were.
        PrintLists lists;
        for (int i : positions) {
            // Only the last name is put in capitals: "Dupont" and "Jean" give "DUPONT Jean".
            lists.attestationNom << safe_get(rows, i, "lastname").toUpper() + QLatin1Char(' ') +
                                        safe_get(rows, i, "firstname");
            lists.attestationCusttype << safe_get(rows, i, "custtype");
            lists.attestationCustid << safe_get(rows, i, "custid");
            lists.attestationComment << safe_get(rows, i, "comment");
            lists.attestationTitreCommunication << safe_get(rows, i, "titre_communication");
            // Empty parts are dropped before joining, so "CHU" and "Togo" give "CHU, Togo", while
            // a missing country gives "CHU" without a comma. With both missing an empty entry is
            // still added, which keeps this list in step with the others.
            QStringList parts;
            for (const char *key : {"structure", "country"}) {
                const QString v = safe_get(rows, i, key);
                if (!v.isEmpty())
                    parts << v;
            }
            lists.attestationTexte2 << parts.join(QStringLiteral(", "));
        }
        // The text list repeats one of the lists built above, so it has the same length and order.
        lists.attestationTexte = typeIndex == 1   ? lists.attestationCusttype
                                 : typeIndex == 2 ? lists.attestationTitreCommunication
                                                  : lists.attestationComment;
        *out = std::move(lists);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

Persons gatherPersons(const SelectionInputs &in, const RecordTable &shown,
                      const std::vector<RecordTable::Record> &loaded, const std::vector<int> &rowRecords,
                      int typeIndex)
{
    // After a refused selection `listed` is false and `error` empty, so selection.isCustomer has
    // to be tested before those two.
    Persons out;
    out.selection = f_selectionCustomer(in);
    if (!out.selection.isCustomer)
        return out;
    // Rows as shown reach their records, whatever order a header click left.
    const RecordTable rows = listing::recordsAsShown(shown, loaded, rowRecords);
    // The positions count rows as shown, so they may index only the reordered table, not `loaded`.
    out.listed = buildPrintLists(rows, out.selection.PrintTrancheList, typeIndex, &out.lists, &out.error);
    return out;
}

} // namespace attestation_screen
