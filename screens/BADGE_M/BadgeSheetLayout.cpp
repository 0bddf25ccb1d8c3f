/*
 * Holds the geometry of the badge sheets and the naming of their files. Positions are mapped to
 * pixel corners on the front and, mirrored, on the back; planSheets splits the entries into pages,
 * and freePaths finds unused file names for them. The slot functions need a perPage that
 * isKnownFormat accepts, as the tables hold exactly 10 and 4 corners.
 */
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include "modules/pdf/PdfLots.h"
#include "modules/platform/FreeNames.h"

#include <QDir>

namespace badge
{

const char *const frontSheetStem = " badge-r-";
const char *const frontJoinedStem = " badge-recto-";
const char *const backSheetStem = " badge-v-";
const char *const backJoinedStem = " badge-verso-";

namespace
{

// By slot 1..perPage (slot perPage is position 0).
const QPoint kFront10[] = {{108, 36},  {883, 36},   {108, 494},  {883, 494},  {108, 958},
                           {883, 958}, {108, 1419}, {883, 1419}, {108, 1881}, {883, 1881}};
const QPoint kFront4[] = {{0, 0}, {2445, 0}, {0, 3477}, {2445, 3477}};

int slotIndex(int perPage, int position)
{
    // The second modulo brings negative positions into range. With 10 per page, position 1 gives
    // index 0, while 0 and 10 both give index 9.
    const int p = ((position % perPage) + perPage) % perPage;
    return p == 0 ? perPage - 1 : p - 1;
}

} // namespace

bool isKnownFormat(int perPage)
{
    return perPage == 10 || perPage == 4;
}

QSize sheetSize(int perPage)
{
    return perPage == 4 ? QSize(4956, 7009) : QSize(1654, 2340);
}

QPoint frontSlot(int perPage, int position)
{
    const int k = slotIndex(perPage, position);
    return perPage == 4 ? kFront4[k] : kFront10[k];
}

QPoint backSlot(int perPage, int position)
{
    // The same row, the other column.
    const int k = slotIndex(perPage, position);
    // Flipping the lowest bit swaps neighbours 0 and 1, 2 and 3, and so on. Position 1 of 10 is at
    // x 108 on the front and x 883 on the back, both at y 36.
    return perPage == 4 ? kFront4[k ^ 1] : kFront10[k ^ 1];
}

QString templateRelativePath(int perPage, int templateIndex)
{
    return QStringLiteral("ressources/Template/badge%1p%2.jpg").arg(perPage).arg(templateIndex);
}

SheetPlan planSheets(int entries, int perPage)
{
    SheetPlan plan;
    plan.perPage = perPage;
    for (int i = 0; i < entries; ++i) {
        // 23 entries at 10 per page make sheets of 10, 10 and 3; no entries make no sheet. perPage
        // must not be 0.
        if (i % perPage == 0)
            plan.sheets.emplace_back();
        plan.sheets.back().push_back(i);
    }
    return plan;
}

std::vector<QStringList> lots(const QStringList &paths, int lot)
{
    return pdf::lots(paths, lot);
}

QString firstFreePath(const QString &folder, const QString &stem)
{
    const QStringList one = freePaths(folder, stem, 1);
    // value(0) gives an empty string when no name was obtained, where indexing would be out of
    // range.
    return one.value(0);
}

QStringList freePaths(const QString &folder, const QString &stem, int count)
{
    const QDir dir(folder);
    QStringList out = platform::TakenNames().takeFreeNames(
        folder, [&](qint64 n) { return stem + QString::number(n) + QStringLiteral(".pdf"); }, count, 1);
    for (QString &name : out)
        name = dir.filePath(name);
    return out;
}

} // namespace badge
