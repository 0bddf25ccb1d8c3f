/*
 * Runs the tool picked in a list screen's combo box and puts its result on screen. applyTableTool
 * works out the outcome from the tables it is given and changes neither; f_cbbox_table_setting
 * then stores a new table in the screen's list state, redraws the widget and shows the message.
 * The loaded records stay untouched, so tools pile up on the shown table until "AFFICHER TOUT"
 * rebuilds it.
 */
#include "modules/listing/TableTools.h"

#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/listing/ListPager.h"
#include "modules/listing/ListScreen.h"
#include "modules/platform/gui/Prompter.h"

namespace listing
{

// "Nom, PRENOM," gives "nom", "prenom" and "".
QStringList parseColumnNames(const QString &field)
{
    QStringList names;
    for (QString piece : field.split(QLatin1Char(','))) {
        piece.remove(QLatin1Char(' '));
        names << piece.toLower();
    }
    return names;
}

ToolOutcome applyTableTool(int index, const RecordTable &shown,
                           const std::vector<RecordTable::Record> &loaded, const QString &columnField,
                           const TableToolTexts &texts)
{
    ToolOutcome out;
    if (shown.rowCount() == 0) {
        out.message = texts.noData;
        return out;
    }
    // Stands before the column checks because this tool needs no column name.
    if (index == ToolShowAll) {
        out.table = shownTable(loaded);
        out.message = texts.shownAll;
        return out;
    }
    if (columnField.isEmpty()) {
        out.message = texts.noColumn;
        return out;
    }
    // Every name is checked before the tool runs, so one unknown column refuses the whole request.
    std::vector<std::string> names;
    for (const QString &name : parseColumnNames(columnField)) {
        const std::string n = name.toStdString();
        if (!shown.hasColumn(n)) {
            out.message = texts.badColumn;
            return out;
        }
        names.push_back(n);
    }

    // The tool changes a copy, so a failed sort leaves out.table empty and the screen as it was.
    RecordTable table = shown;
    switch (index) {
    case ToolDuplicates:
        table.keepDuplicates(names);
        out.message = texts.duplicates;
        break;
    case ToolSort: {
        std::vector<RecordTable::SortKey> keys;
        for (const std::string &n : names)
            keys.push_back({n, true});
        QString error;
        if (!table.sortBy(keys, &error)) {
            out.message = QStringLiteral("Désolé, tri impossible : ") + error;
            return out;
        }
        out.message = texts.sorted;
        break;
    }
    case ToolRemove:
        table.dropColumns(names);
        out.message = texts.removed;
        break;
    default:
        return out; // the prompt: the checks only
    }
    out.table = std::move(table);
    return out;
}

void f_cbbox_table_setting(ListScreen &screen, int index, const QString &columnField,
                           const TableToolTexts &texts)
{
    ToolOutcome out =
        applyTableTool(index, screen.list.TABLEDATAFRAME, screen.list.TABLEDATA, columnField, texts);
    if (out.table) {
        screen.list.TABLEDATAFRAME = std::move(*out.table);
        // Emptying the widget also resets the count label to its zero text; the refill then reads
        // the table just stored.
        ListPager::f_UpdateTable(screen);
        listing::f_showTableData(screen, screen.list.TABLEDATAFRAME);
    }
    if (!out.message.isEmpty())
        Prompter::about(screen.listWindow(), screen.settings.c_WindowName, out.message);
}

} // namespace listing
