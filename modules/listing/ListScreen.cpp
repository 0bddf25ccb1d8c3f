/*
 * Builds the table a list screen shows from its loaded records, and words the count label that
 * goes with it, keeping no state between calls.
 */
#include "modules/listing/ListScreen.h"

#include "modules/records/HiddenFields.h"

#include <QString>

namespace listing
{

RecordTable shownTable(const std::vector<RecordTable::Record> &records)
{
    RecordTable table;
    for (const RecordTable::Record &record : records) {
        // One record that is no object refuses them all: the throw leaves the caller without a
        // half-built table.
        if (!record.is_object())
            throw std::invalid_argument("un enregistrement reçu n'est pas un objet");
        RecordTable::Record kept = RecordTable::Record::object();
        for (auto it = record.begin(); it != record.end(); ++it)
            if (!records::isHiddenField(it.key()))
                kept[it.key()] = it.value();
        table.appendRecord(std::move(kept));
    }
    return table;
}

QString emptyCountText()
{
    return QStringLiteral("Total Affiché :  0 / 0 ");
}

QString countText(std::size_t shown, long long allCount)
{
    return QStringLiteral("Total Affiché : %1 / %2").arg(shown).arg(allCount);
}

} // namespace listing
