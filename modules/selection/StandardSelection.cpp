/*
 * Turns what the selection group holds into row positions, or into a refusal carrying the caller's
 * text. Empty input is refused first, then all, type and finally range or list are tried. Parsing
 * the typed rows is left to rowRange and rowList, whose refusal message is passed on.
 */
#include "modules/selection/StandardSelection.h"

namespace listing
{

namespace
{

StandardPick refused(const QString &message)
{
    StandardPick p;
    p.message = message;
    return p;
}

} // namespace

StandardPick standardSelection(const SelectionFields &in, const SelectionTexts &texts)
{
    if (in.rowCount <= 0)
        return refused(texts.emptyTable);
    // One end alone is no range: "3" with no upper end is ignored.
    const bool rangeGiven = !in.from.isEmpty() && !in.to.isEmpty();
    const bool typeChosen = in.typeOffered && in.type != in.typePrompt;
    if (!in.all && !rangeGiven && in.list.isEmpty() && !typeChosen)
        return refused(texts.nothingChosen);

    StandardPick p;
    if (in.all) {
        p.kind = StandardPick::All;
        p.positions.reserve(std::size_t(in.rowCount));
        for (int i = 0; i < in.rowCount; ++i)
            p.positions.push_back(i);
        return p;
    }
    // Past the guard above, a chosen type is the sole case left; positions stays empty.
    if (!rangeGiven && in.list.isEmpty()) {
        p.kind = StandardPick::Type;
        return p;
    }
    const RowPick pick = rangeGiven ? rowRange(in.from, in.to, quint64(in.rowCount), texts.range)
                                    : rowList(in.list, quint64(in.rowCount), texts.list);
    if (!pick.ok)
        return refused(pick.message);
    p.kind = rangeGiven ? StandardPick::Range : StandardPick::List;
    p.positions = pick.positions;
    return p;
}

} // namespace listing
