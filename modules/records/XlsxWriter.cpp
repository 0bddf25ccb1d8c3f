#include "modules/records/XlsxWriter.h"

#include "modules/records/RecordTable.h"
#include "modules/records/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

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

QString cellError(lxw_error err, std::size_t row, const std::string &column)
{
    if (err == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        return QStringLiteral("Le texte de la ligne %1, colonne « %2 » dépasse les %3 caractères "
                              "qu'une cellule Excel peut contenir.")
            .arg(row)
            .arg(QString::fromStdString(column))
            .arg(32767);
    if (err == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        return QStringLiteral("Le tableau dépasse la taille d'une feuille Excel (%1 lignes, %2 "
                              "colonnes au plus).")
            .arg(LXW_ROW_MAX)
            .arg(LXW_COL_MAX);
    return QStringLiteral("Erreur d'écriture Excel ligne %1, colonne « %2 » : %3")
        .arg(row)
        .arg(QString::fromStdString(column), QString::fromUtf8(lxw_strerror(err)));
}

lxw_error writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const RecordTable::Record &v)
{
    switch (v.type()) {
    case RecordTable::Record::value_t::null:
    case RecordTable::Record::value_t::discarded:
        return LXW_NO_ERROR;
    case RecordTable::Record::value_t::string:
        return worksheet_write_string(sheet, row, col, v.get_ref<const std::string &>().c_str(), nullptr);
    case RecordTable::Record::value_t::number_integer:
    case RecordTable::Record::value_t::number_unsigned:
    case RecordTable::Record::value_t::number_float:
        return worksheet_write_number(sheet, row, col, v.get<double>(), nullptr);
    case RecordTable::Record::value_t::boolean:
        return worksheet_write_boolean(sheet, row, col, v.get<bool>() ? 1 : 0, nullptr);
    default:
        return worksheet_write_string(sheet, row, col, v.dump().c_str(), nullptr);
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
    if (workbook_validate_sheet_name(workbook, options.sheetName.c_str()) != LXW_NO_ERROR)
        failure = QStringLiteral("Le nom de feuille « %1 » n'est pas accepté par Excel.")
                      .arg(QString::fromStdString(options.sheetName));
    lxw_worksheet *sheet =
        failure.isEmpty() ? workbook_add_worksheet(workbook, options.sheetName.c_str()) : nullptr;
    if (!sheet && failure.isEmpty())
        failure = QStringLiteral("Impossible d'ajouter la feuille au classeur Excel.");

    if (sheet) {
        for (std::size_t c = 0; c < columns.size() && failure.isEmpty(); ++c) {
            const lxw_error err =
                worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].c_str(), nullptr);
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

    QFile built(staging.fileName());
    if (!built.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Impossible de relire le classeur Excel : %1").arg(built.errorString()));
    const QByteArray bytes = built.readAll();
    built.close();

    return saveBytes(path, bytes, error);
}

} // namespace records
