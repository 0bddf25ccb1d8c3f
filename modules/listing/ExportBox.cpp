/*
 * Shows the outcome of a list export in at most one message box and gives back the written path.
 */
#include "modules/listing/ExportBox.h"

#include "modules/listing/ListScreen.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/Sorry.h"

namespace listing
{

QString showExportOutcome(ListScreen &screen, const ExportOutcome &outcome)
{
    QWidget *parent = screen.listWindow();
    switch (outcome.kind) {
    case ExportOutcome::Kind::Written:
        if (!outcome.message.isEmpty())
            Prompter::about(parent, outcome.title.isEmpty() ? screen.settings.AppNameMain : outcome.title,
                            outcome.message);
        return outcome.path;
    case ExportOutcome::Kind::Refused:
        Prompter::about(parent, screen.settings.c_WindowName, outcome.message);
        break;
    case ExportOutcome::Kind::Failed:
        // Failure texts are fragments such as "la liste n'a pas pu être écrite", so the apology is
        // added here; the default refusal text already has its own.
        Prompter::about(parent, screen.settings.c_WindowName, sorry::comma(outcome.message));
        break;
    }
    return QString();
}

} // namespace listing
