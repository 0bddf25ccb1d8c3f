#include "screens/BADGE_M/BadgePrintAction.h"

#include "modules/platform/Prompter.h"
#include "modules/ui/WaitCursor.h"

namespace badge
{

RunResult f_actionImprimer_Badge(QWidget *parent, const QString &windowName, const SelectionInputs &selection,
                                 const OptionsInputs &options, RunInputs run)
{
    RunResult result;
    const Selection chosen = f_selectionCustomer(selection);
    if (!chosen.isCustomer) {
        result.message = chosen.message;
        Prompter::about(parent, windowName, result.message);
        return result;
    }
    const Options format = f_parametresBadge(options);
    if (!format.isSelectionBadge) {
        result.message = format.message;
        Prompter::about(parent, windowName, result.message);
        return result;
    }
    run.PrintTrancheList = chosen.PrintTrancheList;
    run.BadgeTemplateIndex = format.BadgeTemplateIndex;
    run.nbreParPage = format.nbreParPage;
    run.freeBadge = selection.freeBadge;
    {
        WaitCursor cursor;
        result = runPrint(run); // catches everything itself
    }
    Prompter::about(parent, windowName, result.message);
    return result;
}

} // namespace badge
