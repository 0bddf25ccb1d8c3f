/*
 * Builds the names of list files from an event code and returns the path, inside the folder, of
 * the first free one. Both public functions give firstFree a plain name, used for number 0, and a
 * function that makes the numbered names.
 */
#include "modules/records/ListFileNames.h"

#include "modules/platform/FreeNames.h"

#include <QDir>

#include <functional>

namespace listing
{

namespace
{

QString firstFree(const QString &folder, const QString &first, const std::function<QString(qint64)> &numbered)
{
    return QDir(folder).filePath(
        platform::TakenNames().takeFirstFree(folder, [&](qint64 n) { return n == 0 ? first : numbered(n); }));
}

} // namespace

QString freeListFileName(const QString &folder, const QString &eventCode, const QString &extension)
{
    return firstFree(folder, eventCode + QStringLiteral("  Liste.") + extension, [&](qint64 n) {
        // One blank follows the code here, two in the unnumbered name.
        return eventCode + QStringLiteral(" Liste-") + QString::number(n) + QLatin1Char('.') + extension;
    });
}

QString freeSimpleListFileName(const QString &folder, const QString &eventCode)
{
    return firstFree(folder, eventCode + QStringLiteral("  Liste Simple.pdf"), [&](qint64 n) {
        return eventCode + QStringLiteral(" Liste Simple") + QString::number(n) + QStringLiteral(".pdf");
    });
}

} // namespace listing
