#pragma once
// The table tools of the list screens ("AFFICHER TOUT", "VERIFIER DOUBLONS",
// "TRIER PAR COLONNES", "RETIRER COLONNE"), chosen by the index of the
// combo box cbbox_table_setting, on the column names typed in
// TableNomColonneSetting.
#include "modules/records/RecordTable.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ListScreen;

namespace listing
{

struct TableToolTexts {
    QString noData = QStringLiteral("Désolé, Pas de données disponible");
    QString noColumn = QStringLiteral("Désolé, Aucun nom de colonne indiqué");
    QString badColumn = QStringLiteral("Désolé, un nom de colonne donné est invalide");
    QString shownAll = QStringLiteral("Données affichées avec succes");
    QString duplicates = QStringLiteral("Données Doublons affichées avec succes");
    QString sorted = QStringLiteral("Données Triées affichées avec succes");
    // The screens word the removal differently.
    QString removed = QStringLiteral("Données affichées avec succes");
};

enum TableTool { ToolPrompt = 0, ToolShowAll = 1, ToolDuplicates = 2, ToolSort = 3, ToolRemove = 4 };

// The field cut at every ","; each piece lower-cased and without any blank.
// Empty pieces stay (a trailing comma names an empty column).
QStringList parseColumnNames(const QString &field);

struct ToolOutcome {
    QString message;                  // empty: nothing to say (the prompt)
    std::optional<RecordTable> table; // the new shown table, when the tool ran
};

// The tool on the shown table; `loaded` is the source of "AFFICHER TOUT".
// A refusal or a failure of the tool leaves `table` empty.
ToolOutcome applyTableTool(int index, const RecordTable &shown,
                           const std::vector<RecordTable::Record> &loaded, const QString &columnField,
                           const TableToolTexts &texts = TableToolTexts());

// f_cbbox_table_setting: the tool, then, when it ran, the shown table
// replaced, the widget emptied and refilled, and the message.
void f_cbbox_table_setting(ListScreen &screen, int index, const QString &columnField,
                           const TableToolTexts &texts = TableToolTexts());

} // namespace listing
