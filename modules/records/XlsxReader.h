#pragma once
// Reads the sheets of an XLSX workbook (a zip of XML parts) into RecordTables.
#include <QString>

#include <memory>
#include <string>
#include <vector>

class RecordTable;

class XlsxReader
{
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader &) = delete;
    XlsxReader &operator=(const XlsxReader &) = delete;

    // Opens the workbook and reads its list of sheets. On failure returns false
    // with a French error text.
    bool open(const QString &path, QString *error = nullptr);

    // Sheet names in the workbook's order.
    const std::vector<std::string> &sheetNames() const;

    // Reads one sheet: its first row holding a value gives the column names
    // (an empty heading reads "Unnamed: n", n the 0-based column; a repeated one
    // gets ".1", ".2" ...), each later row holding a value becomes one record.
    // Texts stay texts, numbers numbers (whole ones as integers), booleans
    // booleans; empty cells are missing.
    bool readSheet(const std::string &sheetName, RecordTable *table, QString *error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
