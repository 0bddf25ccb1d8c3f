#include "modules/records/XlsxWriter.h"

#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"
#include "modules/records/SaveFile.h"
#include "modules/records/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace records
{

namespace
{

QByteArray nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8(); // the library converts UTF-8 names itself on Windows
#else
    return QFile::encodeName(path);
#endif
}

// Longest text a cell holds, in characters.
constexpr std::size_t kMaxCellChars = 32767;

QString cellError(lxw_error err, std::size_t row, const std::string &column)
{
    if (err == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        return QStringLiteral("Le texte de la ligne %1, colonne « %2 » dépasse les %3 caractères "
                              "qu'une cellule Excel peut contenir.")
            .arg(row)
            .arg(QString::fromStdString(column))
            .arg(kMaxCellChars);
    if (err == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        return QStringLiteral("Le tableau dépasse la taille d'une feuille Excel (%1 lignes, %2 "
                              "colonnes au plus).")
            .arg(LXW_ROW_MAX)
            .arg(LXW_COL_MAX);
    return QStringLiteral("Erreur d'écriture Excel ligne %1, colonne « %2 » : %3")
        .arg(row)
        .arg(QString::fromStdString(column), QString::fromUtf8(lxw_strerror(err)));
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendEscape(std::string *out, unsigned code)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "_x%04X_", code);
    out->append(buf, 7);
}

// What escaping a text needs before it reaches the library.
enum class Escape {
    // A cell in constant-memory mode: the library escapes the controls
    // U+0001 to U+001F itself, after its own length check; NUL cannot reach
    // it in a C string, so it is escaped here.
    Cell,
    // A sheet name: every character XML cannot hold; a literal "_xHHHH_"
    // stays as it is.
    Name
};

// A text as the workbook holds it: characters XML cannot hold (controls,
// U+FFFE, U+FFFF) in the sheet's escaped form _xHHHH_, a literal "_xHHHH_"
// escaped in turn ("_x005F_xHHHH_") so that it reads back as written, bytes
// that are not UTF-8 as U+FFFD. *chars receives the text's own length in
// characters, each stray byte counting as the one U+FFFD it becomes.
std::string cellText(const std::string &s, Escape escape, std::size_t *chars = nullptr)
{
    std::string out;
    out.reserve(s.size());
    std::size_t count = 0;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++count) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (escape == Escape::Cell && c == '_' && i + 6 < n && s[i + 1] == 'x' && isHex(s[i + 2]) &&
                isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_')
                appendEscape(&out, '_');
            else if (c == 0 || (escape == Escape::Name && c < 0x20 && c != '\t' && c != '\n'))
                appendEscape(&out, c);
            else
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        unsigned cp = len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        bool valid = len != 0 && i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            valid = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        const unsigned minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        valid = valid && cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid) {
            out += "\xEF\xBF\xBD"; // U+FFFD for one stray byte
            ++i;
        } else if (cp == 0xFFFE || cp == 0xFFFF) {
            appendEscape(&out, cp);
            i += len;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    if (chars)
        *chars = count;
    return out;
}

// The limit holds for the cell's own characters, not for their escaped form:
// a text of many line breaks fits as long as the text itself does.
lxw_error writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const std::string &text)
{
    std::size_t chars = 0;
    const std::string stored = cellText(text, Escape::Cell, &chars);
    if (chars > kMaxCellChars)
        return LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED;
    return worksheet_write_string(sheet, row, col, stored.c_str(), nullptr);
}

lxw_error writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const RecordTable::Record &v)
{
    switch (v.type()) {
    case RecordTable::Record::value_t::null:
    case RecordTable::Record::value_t::discarded:
        return LXW_NO_ERROR;
    case RecordTable::Record::value_t::string:
        return writeText(sheet, row, col, v.get_ref<const std::string &>());
    case RecordTable::Record::value_t::number_integer:
    case RecordTable::Record::value_t::number_unsigned:
    case RecordTable::Record::value_t::number_float:
        return worksheet_write_number(sheet, row, col, v.get<double>(), nullptr);
    case RecordTable::Record::value_t::boolean:
        return worksheet_write_boolean(sheet, row, col, v.get<bool>() ? 1 : 0, nullptr);
    default:
        return writeText(sheet, row, col, jsonText(v));
    }
}

} // namespace

bool writeXlsx(const RecordTable &table, const QString &path, const XlsxOptions &options, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const auto &columns = table.columns();
    if (table.rowCount() + 1 > LXW_ROW_MAX || columns.size() > LXW_COL_MAX)
        return fail(cellError(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, 0, std::string()));

    // The library writes its own file; build it aside, then save it in one step.
    QTemporaryFile staging(QDir(QDir::tempPath()).filePath(QStringLiteral("zyv-xlsx-XXXXXX.xlsx")));
    if (!staging.open())
        return fail(
            QStringLiteral("Impossible de créer un fichier temporaire : %1").arg(staging.errorString()));
    staging.close();

    const QByteArray stagingName = nativePath(staging.fileName());
    QByteArray tmpDir = nativePath(QDir::tempPath());
    lxw_workbook_options wbOptions = {};
    wbOptions.constant_memory = 1; // rows go out in order; keeps memory flat on long lists
    wbOptions.tmpdir = tmpDir.data();
    lxw_workbook *workbook = workbook_new_opt(stagingName.constData(), &wbOptions);
    if (!workbook)
        return fail(QStringLiteral("Impossible de préparer le classeur Excel."));

    QString failure;
    if (workbook_validate_sheet_name(workbook, options.sheetName.c_str()) != LXW_NO_ERROR ||
        cellText(options.sheetName, Escape::Name) != options.sheetName)
        failure = QStringLiteral("Le nom de feuille « %1 » n'est pas accepté par Excel.")
                      .arg(QString::fromStdString(options.sheetName));
    lxw_worksheet *sheet =
        failure.isEmpty() ? workbook_add_worksheet(workbook, options.sheetName.c_str()) : nullptr;
    if (!sheet && failure.isEmpty())
        failure = QStringLiteral("Impossible d'ajouter la feuille au classeur Excel.");

    if (sheet) {
        for (std::size_t c = 0; c < columns.size() && failure.isEmpty(); ++c) {
            const lxw_error err = writeText(sheet, 0, static_cast<lxw_col_t>(c), columns[c]);
            if (err != LXW_NO_ERROR)
                failure = cellError(err, 1, columns[c]);
        }
        for (std::size_t r = 0; r < table.rowCount() && failure.isEmpty(); ++r) {
            const auto &row = table.row(r);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const auto it = row.find(columns[c]);
                if (it == row.end())
                    continue;
                const lxw_error err =
                    writeValue(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), *it);
                if (err != LXW_NO_ERROR) {
                    failure = cellError(err, r + 2, columns[c]);
                    break;
                }
            }
        }
    }

    const lxw_error closed = workbook_close(workbook); // also frees the workbook
    if (!failure.isEmpty())
        return fail(failure);
    if (closed != LXW_NO_ERROR)
        return fail(QStringLiteral("Impossible de créer le classeur Excel : %1")
                        .arg(QString::fromUtf8(lxw_strerror(closed))));

    // Whatever went into the cells, the file must open again: checked with the
    // program's own reader before anything is saved.
    XlsxReader check(XlsxLimits::sheetSize());
    QString unreadable;
    if (!check.open(staging.fileName(), &unreadable) ||
        !check.readSheet(options.sheetName, nullptr, &unreadable))
        return fail(QStringLiteral("Le classeur Excel produit est illisible : %1").arg(unreadable));

    QFile built(staging.fileName());
    if (!built.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Impossible de relire le classeur Excel : %1").arg(built.errorString()));
    const QByteArray bytes = built.readAll();
    built.close();

    return saveBytes(path, bytes, error);
}

} // namespace records
