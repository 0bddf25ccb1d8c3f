/*
 * Turns the count from an export run into a French message box, its wording chosen by file kind.
 */
#include "modules/file_exporter/gui/ExportBox.h"

#include "modules/platform/gui/Prompter.h"

void showExportBox(QWidget *parent, FileExporter::Kind kind, std::optional<int> written)
{
    // A count of 0 still gets its box ("0 PDF(s)…"); only an empty optional stays silent.
    if (!parent || !written)
        return;
    const QString what = kind == FileExporter::Kind::Pdf ? QStringLiteral(" PDF(s) généré(s) avec succès.")
                         : kind == FileExporter::Kind::Excel
                             ? QStringLiteral(" fichier(s) Excel généré(s) avec succès.")
                             : QStringLiteral(" fichier(s) CSV généré(s) avec succès.");
    Prompter::info(parent, QStringLiteral("Export"), QString::number(*written) + what);
}
