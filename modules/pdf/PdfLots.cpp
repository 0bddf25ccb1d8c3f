/*
 * Splits the sources into consecutive lots, asks the caller for all target names in one go, then
 * joins the lots in parallel. Each worker reports through its own slot of an error list. Once all
 * workers are done, that list is read in lot order to fill the result, and only then may the
 * sources be removed.
 */
#include "modules/pdf/PdfLots.h"

#include "modules/pdf/PdfJoiner.h"

#include <QFile>
#include <QVector>
#include <QtConcurrent>

namespace pdf
{

std::vector<QStringList> lots(const QStringList &paths, int lotSize)
{
    const int size = qMax(1, lotSize);
    std::vector<QStringList> out;
    // Five paths in lots of two start at 0, 2 and 4; mid() shortens the last lot to one path.
    for (int i = 0; i < paths.size(); i += size)
        out.push_back(paths.mid(i, size));
    return out;
}

LotJoin joinInLots(const QStringList &sources, int lotSize, const LotTargets &targets, bool removeSources)
{
    LotJoin result;
    const std::vector<QStringList> parts = lots(sources, lotSize);
    if (parts.empty())
        return result;
    const QStringList paths = targets(int(parts.size()));
    QVector<QString> errors(int(parts.size()));
    QVector<int> indices;
    for (int k = 0; k < int(parts.size()); ++k)
        indices << k;
    // Lots are independent once their names are chosen.
    QtConcurrent::blockingMap(indices, [&](int k) {
        // Too few names, or an empty one, fails only the lots concerned; the others are still
        // joined.
        if (k >= paths.size() || paths[k].isEmpty()) {
            errors[k] = QStringLiteral("no file name for lot %1").arg(k + 1);
            return;
        }
        PdfJoiner joiner;
        QString error;
        for (const QString &source : parts[size_t(k)]) {
            if (!joiner.append(source, &error)) {
                errors[k] = error;
                return;
            }
        }
        if (!joiner.write(paths[k], &error))
            errors[k] = error;
        joiner.close();
    });
    // Reading in lot order makes the reported failure that of the lowest-numbered failing lot,
    // whichever worker finished first.
    for (int k = 0; k < errors.size(); ++k) {
        if (errors[k].isEmpty()) {
            result.written << paths[k];
        } else if (result.ok()) {
            result.failure = LotJoin::Failure::Join;
            result.path = paths.value(k);
            result.detail = errors[k];
        }
    }
    if (!result.ok() || !removeSources)
        return result;
    for (const QString &source : sources) {
        if (QFile::exists(source) && !QFile::remove(source)) {
            result.failure = LotJoin::Failure::Remove;
            result.path = source;
            break;
        }
    }
    return result;
}

} // namespace pdf
