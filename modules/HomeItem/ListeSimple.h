#pragma once
// The simple participant list in PDF: the event header with its logo, the
// row count, a six-column table of the shown rows, the print date and the
// signed-in user's name, on landscape A4.
#include <QString>

class ListScreen;

namespace HomeItemOps
{

// Writes the list of self's shown table into FolderImpression (made when
// missing) under the first free name ("E  Liste Simple.pdf", then
// "E Liste Simple1.pdf", ...), then shows the success box. Returns the path
// written; on failure an empty text with *error set, nothing written and no
// success box. The logo is fetched without token headers within 15 s and
// left out on any failure.
QString ListeSimple(ListScreen &self, const QString &FolderImpression, QString *error = nullptr);

} // namespace HomeItemOps
