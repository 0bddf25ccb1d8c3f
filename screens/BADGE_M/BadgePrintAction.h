#pragma once
// The print action of the badge screen, given what the screen read from its
// widgets: checks the selection, then the options, then runs the print on
// other threads behind a window-modal progress dialog (BadgeRunDialog), whose
// "Annuler" stops the run after its current sheets. Every outcome ends with
// exactly one about box titled with the window name.
#include "screens/BADGE_M/BadgePrintRun.h"
#include "screens/BADGE_M/BadgeSelection.h"

class QWidget;

namespace badge
{

// `run` holds everything but the selection and the options, which are
// filled in here. Returns the run's result (ok false and the refusal when
// the selection or the options were refused).
// The run on another thread while the progress dialog goes through
// Prompter::run; returns once the run has ended. A flag in `run.cancel`
// stops the run as the dialog's "Annuler" does.
RunResult runWithProgress(QWidget *parent, const QString &windowName, RunInputs run);

RunResult f_actionImprimer_Badge(QWidget *parent, const QString &windowName, const SelectionInputs &selection,
                                 const OptionsInputs &options, RunInputs run);

} // namespace badge
