#pragma once
// Geometry and file naming of badge sheets: sheet sizes, the slot of each
// badge on the front and on the back (columns exchanged, so that a duplex
// print puts every back behind its front), template files, which badges go
// on which sheet, and the first free numbered file names.
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace badge
{

constexpr int kSheetsPerJoinedFile = 25; // taille_lot
constexpr qreal kSheetDpi = 100;

bool isKnownFormat(int perPage); // 10 or 4
QSize sheetSize(int perPage);
// Slot origin for `position` = badge count modulo perPage (1 = first slot,
// 0 = last).
QPoint frontSlot(int perPage, int position);
QPoint backSlot(int perPage, int position);

// "ressources/Template/badge10p3.jpg"; index 0 is the back of the family.
QString templateRelativePath(int perPage, int templateIndex);

// The badges of each sheet, as indices into the selection, in order: sheet k
// holds entries k*perPage .. k*perPage+perPage-1 (the last one may hold fewer).
struct SheetPlan {
    int perPage = 10;
    std::vector<std::vector<int>> sheets;
};
SheetPlan planSheets(int entries, int perPage);

// Lots of at most `lot` consecutive items.
std::vector<QStringList> lots(const QStringList &paths, int lot = kSheetsPerJoinedFile);

// `folder`/`stem`N.pdf for the first N from 1 whose path is free (no file or
// folder there, whatever the letter case); with count > 1 the next free ones
// after it, as if each name had been written before the next one was chosen.
QString firstFreePath(const QString &folder, const QString &stem);
QStringList freePaths(const QString &folder, const QString &stem, int count);

// File name stems; each begins with a blank.
extern const char *const frontSheetStem;  // " badge-r-"
extern const char *const frontJoinedStem; // " badge-recto-"
extern const char *const backSheetStem;   // " badge-v-"
extern const char *const backJoinedStem;  // " badge-verso-"

} // namespace badge
