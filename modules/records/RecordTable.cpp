/*
 * Holds JSON objects as rows under one shared list of columns, and reshapes them. m_index maps
 * each name in m_columns to its position, and m_source runs beside m_rows, so a change to one of a
 * pair must be matched in the other. Rows enter through appendRecord, which registers their keys
 * through addColumn. renameColumns and sortBy finish their checks before they touch a row, so a
 * refusal leaves the table as it was.
 */
#include "modules/records/RecordTable.h"

#include "modules/records/JsonText.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace
{

using Json = RecordTable::Record;

// One key per distinct value, so that rows can be grouped with a hash map while
// comparing as the JSON values do (1 equals 1.0, 1 is not "1").
void appendValueKey(std::string &key, const Json *value)
{
    // Missing and null both read as empty: one value.
    if (!value || value->is_null()) {
        key += "N;";
        return;
    }
    // Each piece starts with a type letter and either ends in ";" or states its length, so the
    // pieces of several columns can be joined without running into each other. The number 1 gives
    // "D1;" and the text "1" gives "S1:1".
    switch (value->type()) {
    case Json::value_t::boolean:
        key += value->get<bool>() ? "B1;" : "B0;";
        return;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        // jsonText writes 1 and 1.0 both as "1", which is what makes them equal here.
        const std::string text = records::jsonText(*value);
        key += 'D';
        key += text;
        key += ';';
        return;
    }
    case Json::value_t::string: {
        const auto &s = value->get_ref<const std::string &>();
        key += 'S';
        // The length keeps apart texts that look like joined pieces: "a" then "b" gives
        // "S1:aS1:b", while the single text "aS1:b" gives "S5:aS1:b".
        key += std::to_string(s.size());
        key += ':';
        key += s;
        return;
    }
    default: {
        // Objects and arrays compare by their compact text, so the same members in another order
        // count as another value.
        const std::string dumped = value->dump();
        key += 'J';
        key += std::to_string(dumped.size());
        key += ':';
        key += dumped;
        return;
    }
    }
}

// One cell reduced to what a comparison needs, so that the sort does not look up keys again for
// each pair. text points at the string inside the row's record, not at a copy, so the rows must
// stay unchanged while it is in use.
struct SortCell {
    enum Kind : unsigned char { Number, Text, Absent };
    Kind kind = Absent;
    double number = 0;
    const std::string *text = nullptr;
};

} // namespace

RecordTable::RecordTable(const std::vector<std::string> &columns)
{
    // A name given twice makes one column, at its first place.
    for (const auto &c : columns)
        addColumn(c);
}

RecordTable RecordTable::fromJson(const Record &array)
{
    if (!array.is_array())
        throw std::invalid_argument("RecordTable::fromJson: not an array");
    RecordTable table;
    table.m_rows.reserve(array.size());
    // An element that is not an object makes appendRecord throw, so no half-filled table is
    // returned.
    for (const auto &r : array)
        table.appendRecord(r);
    return table;
}

RecordTable RecordTable::fromRecords(const std::vector<Record> &records)
{
    RecordTable table;
    table.m_rows.reserve(records.size());
    for (const auto &r : records)
        table.appendRecord(r);
    return table;
}

void RecordTable::appendRecord(Record record)
{
    // Checked before any column is added, so a refused record changes nothing.
    if (!record.is_object())
        throw std::invalid_argument("RecordTable::appendRecord: not an object");
    for (const auto &item : record.items())
        addColumn(item.key());
    // Must come before the push below: the size is then the new row's own position, 0 for the
    // first.
    m_source.push_back(m_rows.size());
    m_rows.push_back(std::move(record));
}

void RecordTable::addColumn(const std::string &name)
{
    if (m_index.count(name)) // most calls: emplace would build and drop a node
        return;
    // The size before the push is the new column's position, so the index entry has to be made
    // first.
    m_index.emplace(name, m_columns.size());
    m_columns.push_back(name);
}

int RecordTable::columnIndex(const std::string &name) const
{
    const auto it = m_index.find(name);
    return it == m_index.end() ? -1 : static_cast<int>(it->second);
}

RecordTable::Record RecordTable::recordInColumnOrder(std::size_t row) const
{
    const Record &r = m_rows.at(row);
    Record out = Record::object();
    // ordered_json keeps keys in the order they are inserted, so walking the columns sets the
    // order. A key holding null is copied; only a missing one is skipped.
    for (const auto &c : m_columns) {
        const auto it = r.find(c);
        if (it != r.end())
            out[c] = *it;
    }
    return out;
}

// The pointer leads into the stored row, so it must not be kept across a change to the table. A
// bad row number throws std::out_of_range.
const RecordTable::Record *RecordTable::cell(std::size_t row, const std::string &column) const
{
    const Record &r = m_rows.at(row);
    const auto it = r.find(column);
    return it == r.end() ? nullptr : &*it;
}

std::string RecordTable::text(std::size_t row, const std::string &column) const
{
    const Record *v = cell(row, column);
    return v ? records::jsonText(*v) : std::string();
}

void RecordTable::setCell(std::size_t row, const std::string &column, Record value)
{
    // Throws on a bad row before addColumn runs, so a failed call leaves no stray column behind.
    Record &r = m_rows.at(row);
    addColumn(column);
    r[column] = std::move(value);
}

// Needed after columns are erased, because those behind them move to lower positions.
void RecordTable::rebuildIndex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_index.emplace(m_columns[i], i);
}

void RecordTable::dropColumns(const std::vector<std::string> &names)
{
    // Only existing names are collected, each once, so unknown or repeated names cost no walk over
    // the rows.
    std::unordered_set<std::string> gone;
    for (const auto &n : names)
        if (hasColumn(n))
            gone.insert(n);
    if (gone.empty())
        return;
    m_columns.erase(std::remove_if(m_columns.begin(), m_columns.end(),
                                   [&](const std::string &c) { return gone.count(c) != 0; }),
                    m_columns.end());
    rebuildIndex();
    for (auto &r : m_rows)
        for (const auto &n : gone)
            r.erase(n);
}

bool RecordTable::renameColumns(const std::vector<std::pair<std::string, std::string>> &renames,
                                QString *error)
{
    // Work out the final names first, so that a refusal changes nothing.
    std::vector<std::string> columns = m_columns;
    std::unordered_map<std::string, std::size_t> index = m_index;
    // Renames apply one after another, each seeing the result of those before. With columns A and
    // B, "A to C, B to A" is accepted because A is free by then, while "A to B" alone is refused.
    for (const auto &rn : renames) {
        const auto it = index.find(rn.first);
        if (it == index.end() || rn.first == rn.second)
            continue;
        if (index.count(rn.second)) {
            if (error)
                *error =
                    QStringLiteral("La colonne « %1 » existe déjà.").arg(QString::fromStdString(rn.second));
            return false;
        }
        // Read before the erase, which makes the iterator invalid.
        const std::size_t pos = it->second;
        index.erase(it);
        index.emplace(rn.second, pos);
        columns[pos] = rn.second;
    }
    // Comparing start and end names by position reduces a chain to one step per column: "A to T, B
    // to A, T to B" becomes A to B and B to A, a swap the rows can take in one pass.
    std::unordered_map<std::string, std::string> finalName;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != m_columns[i])
            finalName.emplace(m_columns[i], columns[i]);
    if (finalName.empty())
        return true;

    for (auto &r : m_rows) {
        bool touched = false;
        for (const auto &item : r.items())
            if (finalName.count(item.key())) {
                touched = true;
                break;
            }
        if (!touched)
            continue;
        // The row is built anew rather than edited, so each key keeps its place and swapped names
        // cannot overwrite each other.
        Record renamed = Record::object();
        for (auto &item : r.items()) {
            const auto f = finalName.find(item.key());
            renamed[f == finalName.end() ? item.key() : f->second] = std::move(item.value());
        }
        r = std::move(renamed);
    }
    m_columns = std::move(columns);
    m_index = std::move(index);
    return true;
}

void RecordTable::keepDuplicates(const std::vector<std::string> &columns)
{
    // The joined keys are all made before any row is moved, and the second loop reuses them. With
    // no columns given every key is empty: two or more rows all stay, and a single row is dropped.
    std::vector<std::string> keys(m_rows.size());
    std::unordered_map<std::string, std::size_t> counts;
    counts.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        for (const auto &c : columns)
            appendValueKey(keys[i], cell(i, c));
        ++counts[keys[i]];
    }
    std::vector<Record> kept;
    std::vector<std::size_t> source;
    // The counts are complete only now, so the first member of a group is recognised like the
    // later ones.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (counts[keys[i]] > 1) {
            kept.push_back(std::move(m_rows[i]));
            source.push_back(m_source[i]);
        }
    m_rows = std::move(kept);
    m_source = std::move(source);
}

bool RecordTable::sortBy(const std::vector<SortKey> &keys, QString *error)
{
    const std::size_t n = m_rows.size();
    std::vector<std::vector<SortCell>> cells(keys.size(), std::vector<SortCell>(n));
    for (std::size_t k = 0; k < keys.size(); ++k) {
        bool numbers = false;
        bool texts = false;
        for (std::size_t i = 0; i < n; ++i) {
            // A column that no row holds gives only Absent cells, so that key decides nothing.
            const Record *v = cell(i, keys[k].column);
            SortCell &c = cells[k][i];
            if (!v || v->is_null()) {
                c.kind = SortCell::Absent;
            } else if (v->is_number() || v->is_boolean()) {
                c.kind = SortCell::Number;
                // Booleans sort as 0 and 1, so false comes before true when ascending, and they
                // may share a column with numbers.
                c.number = v->is_boolean() ? (v->get<bool>() ? 1.0 : 0.0) : v->get<double>();
                numbers = true;
            } else if (v->is_string()) {
                c.kind = SortCell::Text;
                c.text = &v->get_ref<const std::string &>();
                texts = true;
            } else {
                if (error)
                    *error = QStringLiteral("La colonne « %1 » contient des valeurs qui ne "
                                            "peuvent pas être triées.")
                                 .arg(QString::fromStdString(keys[k].column));
                return false;
            }
        }
        if (numbers && texts) {
            if (error)
                *error = QStringLiteral("La colonne « %1 » mélange des nombres et des textes : "
                                        "tri impossible.")
                             .arg(QString::fromStdString(keys[k].column));
            return false;
        }
    }

    // Row numbers are sorted instead of the rows, so the records stay in place while the cells
    // point into them.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const SortCell &x = cells[k][a];
            const SortCell &y = cells[k][b];
            if (x.kind == SortCell::Absent || y.kind == SortCell::Absent) {
                // Both cells are empty, so this key is a tie and the next one decides.
                if (x.kind == y.kind)
                    continue;
                return y.kind == SortCell::Absent; // present values first, any direction
            }
            int cmp;
            // Looking at x alone is enough: a column mixing numbers and texts was refused above,
            // and empty cells are dealt with, so y is of the same kind.
            if (x.kind == SortCell::Number)
                cmp = x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
            else
                cmp = x.text->compare(*y.text); // UTF-8 bytes order as code points
            // A descending key flips the test, not the finished order, so rows that tie on every
            // key keep their present order either way.
            if (cmp != 0)
                return keys[k].ascending ? cmp < 0 : cmp > 0;
        }
        return false;
    });

    std::vector<Record> sorted;
    std::vector<std::size_t> source;
    sorted.reserve(n);
    source.reserve(n);
    for (std::size_t i : order) {
        sorted.push_back(std::move(m_rows[i]));
        source.push_back(m_source[i]);
    }
    m_rows = std::move(sorted);
    m_source = std::move(source);
    return true;
}

void RecordTable::selectRows(const std::vector<std::size_t> &rows)
{
    std::vector<Record> chosen;
    std::vector<std::size_t> source;
    chosen.reserve(rows.size());
    source.reserve(rows.size());
    for (std::size_t i : rows) {
        // Copied, not moved: the same row may be asked for twice, and a bad index may throw
        // halfway, when m_rows must still be whole.
        chosen.push_back(m_rows.at(i));
        // Taken from the old list, so origins survive repeated reshaping: with sources 5, 6, 7 and
        // rows 2, 0 the new sources are 7, 5.
        source.push_back(m_source.at(i));
    }
    // The columns are left alone, so an empty choice gives a table with its columns and no rows.
    m_rows = std::move(chosen);
    m_source = std::move(source);
}
