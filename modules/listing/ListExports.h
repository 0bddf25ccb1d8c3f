#pragma once
// The list exports of the list screens: CSV and XLSX of the shown table, and
// the simple PDF list, into the screen's list folder, never over an
// existing file. They show nothing: the screen shows the outcome.
#include "modules/records/CsvWriter.h"
#include "modules/records/ExportOutcome.h"
#include "modules/records/ListFileNames.h"

#include <QString>

class ListScreen;

namespace listing
{

// folder_impression with the screen's folder ("BADGE", "ACTIVITE"), the event
// code and "LISTE". Empty with *error set when the event code is refused.
QString listFolder(const ListScreen &screen, const QString &screenFolder, QString *error = nullptr);

// What every export shows, by screen.
struct ExportTexts {
    QString nothing = QStringLiteral("Désolé, Aucune donnée disponible à imprimer");
    QString success = QStringLiteral("Félicitations ... Liste imprimée avec succes");
};

enum class ListFormat { Csv, Xlsx };

// f_actionTableImprimerCSV / f_actionTableImprimerEXCEL: refuses an empty
// shown table, makes the folder, writes the shown table under the first free
// name.
ExportOutcome exportList(const ListScreen &screen, ListFormat format, const QString &screenFolder,
                         const records::CsvOptions &csv = records::CsvOptions(),
                         const ExportTexts &texts = ExportTexts());

// f_actionTableImprimerPDF: the same refusal, then the simple list of the
// shown table (HomeItem::ListeSimple) into the list folder.
ExportOutcome exportSimpleList(ListScreen &screen, const QString &screenFolder,
                               const ExportTexts &texts = ExportTexts());

} // namespace listing
