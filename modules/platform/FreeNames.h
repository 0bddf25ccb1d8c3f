#pragma once
// Names for new files on disks that ignore letter case (NTFS, APFS): two
// names are one file there when their keys are equal. A run picks each new
// name free of what its folder holds and of every name the run has already
// picked, written yet or not (pages drawn on several threads are written in
// any order).
//
//     platform::TakenNames taken;
//     const QString a = taken.takeFirstFree(folder, [](qint64 n) {
//         return n == 0 ? QStringLiteral("list.csv") : QStringLiteral("list-%1.csv").arg(n);
//     });
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform
{

// Canonical decomposition, simple upper-casing, full Unicode case folding,
// decomposition again. Two names equal under case folding share a key
// ("Straße", "STRASSE" and "strasse"), and so do two names equal under the
// simple upper-casing a disk compares with ("Işık" and "IŞIK": ı and I are
// one letter there), as do an accent written as one character and as a
// letter with a combining mark. A few names that only a mix of the two
// rules brings together share one too: they merely get a number.
QString nameKey(const QString &name);

// The most UTF-8 bytes a file system takes in one name.
constexpr int kMaxNameBytes = 255;

// The longest start of `text` that holds in `maxBytes` UTF-8 bytes, cut
// between two characters, never inside one.
QString cutToUtf8Bytes(const QString &text, int maxBytes);

class TakenNames
{
public:
    // True when no name of `folder` has the key of `name`: none picked by
    // this run, none among the folder's entries when the run first looked
    // at it, and nothing at that path now.
    bool isFree(const QString &folder, const QString &name);
    // Marks `name` as picked in `folder`.
    void take(const QString &folder, const QString &name);
    // The first free name among nameFor(from), nameFor(from + 1), ...,
    // marked as picked; *used, when given, gets its number.
    QString takeFirstFree(const QString &folder, const std::function<QString(qint64)> &nameFor,
                          qint64 from = 0, qint64 *used = nullptr);
    // The first `count` free names from nameFor(from) on, in order, each
    // marked as picked before the next one is looked for.
    QStringList takeFreeNames(const QString &folder, const std::function<QString(qint64)> &nameFor, int count,
                              qint64 from = 0);

private:
    QSet<QString> &keysIn(const QString &folder);

    QHash<QString, QSet<QString>> folders_; // folder key -> keys of its names
};

} // namespace platform
