#pragma once
// The window-facing part of the submissions' list exports: after each run of
// the exporter, the "Export" box on the window that owns it.
#include "modules/file_exporter/FileExporter.h"

#include <optional>

class QWidget;

// "n PDF(s) généré(s) avec succès.", "n fichier(s) Excel généré(s) avec
// succès." or "n fichier(s) CSV généré(s) avec succès." in an information box
// titled "Export" on `parent`. Nothing without a parent, nor after a run that
// had no record to list.
void showExportBox(QWidget *parent, FileExporter::Kind kind, std::optional<int> written);
