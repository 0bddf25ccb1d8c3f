/*
 * Streams a document through a QPdfWriter into a QSaveFile: the caller's set-up runs before the
 * painter begins, its painting after. An early return drops the uncommitted QSaveFile, so an
 * existing target stays as it was.
 */
#include "modules/pdf/PdfFile.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

bool writePdfFile(const QString &path, const std::function<void(QPdfWriter &)> &setUp,
                  const std::function<void(QPainter &, QPdfWriter &)> &paint, QString *error)
{
    auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    {
        // The writer finishes the document when it goes, before the rename.
        QPdfWriter writer(&file);
        // Has to come before begin(), which opens the first page with the layout set here.
        setUp(writer);
        QPainter p;
        if (!p.begin(&writer))
            return failWith(QStringLiteral("Impossible de créer le document PDF %1").arg(path));
        paint(p, writer);
        if (!p.end())
            return failWith(QStringLiteral("Impossible de terminer le document PDF %1").arg(path));
    }
    // Also fails when an earlier write did, so a disk filled during painting is reported here.
    if (!file.commit())
        return failWith(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    return true;
}
