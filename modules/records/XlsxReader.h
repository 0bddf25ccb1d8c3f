#pragma once
// Reads the sheets of an XLSX workbook (a zip of XML parts) into RecordTables.
//
// Any file a user picks may reach it, so every read is bounded: the limits
// below stop a read at the first breach, before the memory or the time it
// would take, and refuse the whole read (nothing is kept, nothing written).
// Failure texts are neutral ("la feuille contient plus de 256 colonnes"); the
// caller words them for the user.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RecordTable;

struct XlsxLimits {
    std::int64_t fileBytes = 50000000;   // the file, checked before it is read
    std::int64_t partBytes = 200000000;  // one part once inflated (bytes actually inflated)
    std::int64_t totalBytes = 400000000; // all parts inflated by one reader
    std::int64_t entries = 10000;        // files in the archive
    std::int64_t sheets = 250;
    std::int64_t dataRows = 100000; // rows holding a value, after the heading row
    std::int64_t columns = 256;     // columns holding a value
    std::int64_t cells = 2000000;   // cells holding a value
    std::int64_t cellChars = 32767; // characters in one cell
    // Derived bounds: a part may hold at most 8 x `cells` XML elements, and
    // the texts one read keeps at most `partBytes` bytes (one long shared
    // text referenced by every cell). References lie within A1:XFD1048576.

    // No limit but the sheet's own size (A1:XFD1048576): for checking the
    // program's own files.
    static XlsxLimits sheetSize();
};

class XlsxReader
{
public:
    enum class Failure {
        None,
        FileUnreadable, // missing, unreadable
        NotWorkbook,    // not a zip, or a zip without a workbook
        LegacyFormat,   // an older binary workbook (.xls)
        Encrypted,      // protected by a password
        Damaged,        // truncated archive, broken XML, bad reference, missing shared text
        LimitExceeded,  // one of XlsxLimits, or a reference outside A1:XFD1048576
        NoSuchSheet,
    };

    explicit XlsxReader(const XlsxLimits &limits = XlsxLimits());
    ~XlsxReader();
    XlsxReader(const XlsxReader &) = delete;
    XlsxReader &operator=(const XlsxReader &) = delete;

    // Opens the workbook and reads its list of sheets: from a file (its size is
    // checked before it is read), or from the file's bytes already in memory.
    // On failure returns false with a neutral text.
    bool open(const QString &path, QString *error = nullptr);
    bool openData(const QByteArray &data, QString *error = nullptr);

    // Sheet names in the workbook's order.
    const std::vector<std::string> &sheetNames() const;

    // Reads one sheet: its first row holding a value gives the column names
    // (an empty heading reads "Unnamed: n", n the 0-based column; a repeated one
    // gets ".1", ".2" ...), each later row holding a value becomes one record,
    // the columns in sheet order. Texts stay texts (one beginning with "=" too),
    // numbers numbers (whole ones as integers; dates are numbers, their serial
    // number), booleans booleans; a formula gives its cached value, or nothing;
    // empty cells are missing. `table` is only replaced on success. With a null
    // `table` the sheet is only checked. `sheetRows` gets, for each record, the
    // number of its row in the sheet (from 1, blank rows counted).
    bool readSheet(const std::string &sheetName, RecordTable *table, QString *error = nullptr,
                   std::vector<int> *sheetRows = nullptr) const;

    // Why the last open() or readSheet() failed.
    Failure failure() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
