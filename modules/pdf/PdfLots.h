#pragma once
// Joining many PDF files into a few: the sources are cut into lots of
// consecutive files, each lot is joined into one file, and the sources are
// removed only once every lot is written. Badge sheets go in lots of 25,
// attestation pages in lots of 50.
//
//     const pdf::LotJoin join = pdf::joinInLots(sheets, 25, [&](int count) {
//         return badge::freePaths(folder, " badge-recto-", count);
//     });
//     if (!join.ok()) ... join.failure, join.path, join.detail ...
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pdf
{

// Lots of at most `lotSize` consecutive paths, in order; the last holds the
// rest. No lot for no path; a size below 1 counts as 1.
std::vector<QStringList> lots(const QStringList &paths, int lotSize);

struct LotJoin {
    enum class Failure {
        None,
        Join,   // a lot could not be joined or written: no source was removed
        Remove, // every lot was written, but a source could not be removed
    };
    Failure failure = Failure::None;
    QString path;        // Join: the lot's target; Remove: the source that stayed
    QString detail;      // Join: the joiner's own text
    QStringList written; // the joined files that were written, in lot order

    bool ok() const { return failure == Failure::None; }
};

// Names of the joined files: given the number of lots, one path per lot, in
// order (for instance the first free numbered names of a folder).
using LotTargets = std::function<QStringList(int lotCount)>;

// Joins `sources` in lots of `lotSize` into the paths that `targets` gives,
// each lot written whole or not at all; the lots are joined at once on the
// global thread pool. When every lot is written and `removeSources` holds,
// the sources are removed, in order, stopping at the first that cannot be.
// When any lot fails, every source stays; the lots written stay too.
// No source gives no lot and no failure.
LotJoin joinInLots(const QStringList &sources, int lotSize, const LotTargets &targets,
                   bool removeSources = true);

} // namespace pdf
