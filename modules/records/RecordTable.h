#pragma once
// A table of records: each row is a JSON object as the service sent it, the
// columns are the keys in the order they first occur across the rows. A key a
// record lacks is "missing", which is not the same as a key holding null.
#include <QString>
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class RecordTable
{
public:
    using Record = nlohmann::ordered_json;

    struct SortKey {
        std::string column;
        bool ascending = true;
    };

    RecordTable() = default;
    // Columns given up front (a sheet's header), rows added later.
    explicit RecordTable(const std::vector<std::string> &columns);

    // From a JSON array of objects; throws std::invalid_argument on anything else.
    static RecordTable fromJson(const Record &array);
    static RecordTable fromRecords(const std::vector<Record> &records);

    // Adds one object as a row; keys not seen before become new columns at the
    // end, in the record's own order. Throws std::invalid_argument for a non-object.
    void appendRecord(Record record);
    // Adds a column that no row holds yet (no-op when it exists).
    void addColumn(const std::string &name);

    const std::vector<std::string> &columns() const { return m_columns; }
    std::size_t rowCount() const { return m_rows.size(); }
    std::size_t columnCount() const { return m_columns.size(); }
    bool isEmpty() const { return m_rows.empty(); }
    bool hasColumn(const std::string &name) const { return m_index.count(name) != 0; }
    int columnIndex(const std::string &name) const; // -1 when absent

    // The row as stored (its own key order, missing keys absent).
    const Record &row(std::size_t row) const { return m_rows.at(row); }
    // The row with its keys in the table's column order, missing keys left out.
    Record recordInColumnOrder(std::size_t row) const;
    std::vector<Record> records() const { return m_rows; }
    // Where the row came from: its position among the records the table was
    // built from (or appended in). Sorting, duplicate checks and row choice
    // carry it along, so a row can always reach its record as loaded.
    std::size_t sourceRow(std::size_t row) const { return m_source.at(row); }

    // nullptr when the cell is missing (the row lacks the key).
    const Record *cell(std::size_t row, const std::string &column) const;
    bool isMissing(std::size_t row, const std::string &column) const { return !cell(row, column); }
    // Text form of a cell; missing and null read as empty text.
    std::string text(std::size_t row, const std::string &column) const;
    void setCell(std::size_t row, const std::string &column, Record value);

    // Reshaping. Each either succeeds or leaves the table exactly as it was.
    // Unknown names are skipped.
    void dropColumns(const std::vector<std::string> &names);
    // Renames in place, keeping the column's position. Refused (false and a
    // French error text) when a new name is already another column's.
    bool renameColumns(const std::vector<std::pair<std::string, std::string>> &renames,
                       QString *error = nullptr);
    // Keeps the rows whose values in the given columns, taken together, occur in
    // at least one other row; every member stays, in the current order. Values
    // compare exactly (1 and 1.0 are equal, 1 and "1" are not); missing and
    // null, both shown empty, are one value (an empty text is another).
    void keepDuplicates(const std::vector<std::string> &columns);
    // Stable sort: numbers by value, texts by code point, null and missing last
    // whatever the direction. Refused (false and a French error text) when a
    // key column mixes numbers and texts or holds values that cannot be ordered.
    bool sortBy(const std::vector<SortKey> &keys, QString *error = nullptr);
    // Keeps the given rows in the given order. Throws std::out_of_range on a bad index.
    void selectRows(const std::vector<std::size_t> &rows);

private:
    void rebuildIndex();

    std::vector<std::string> m_columns;
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<Record> m_rows;
    std::vector<std::size_t> m_source; // one per row
};
