#include "screens/BADGE_M/BadgePrintAction.h"

#include "modules/platform/gui/Prompter.h"
#include "modules/ui/Sorry.h"
#include "screens/BADGE_M/BadgeRunDialog.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>

namespace badge
{

RunResult runWithProgress(QWidget *parent, const QString &windowName, RunInputs run)
{
    // The caller's flag (the screen's close) stops the run as "Annuler" does.
    const net::CancelToken outer = run.cancel;
    auto flag = net::CancelFlag::make();
    run.cancel = flag;
    struct Counts {
        std::atomic<int> done{0}, total{0};
    };
    auto counts = std::make_shared<Counts>();
    run.progress = [counts](int done, int total) {
        counts->total = total;
        counts->done = done;
    };
    BadgeRunDialog dialog(parent, windowName, flag);
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&dialog, counts, outer, flag] {
        if (net::isCancelled(outer))
            flag->cancel();
        dialog.setProgress(counts->done, counts->total);
    });
    QFutureWatcher<RunResult> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &dialog, [&] {
        poll.stop();
        dialog.setProgress(counts->done, counts->total);
        dialog.runFinished();
    });
    watcher.setFuture(QtConcurrent::run([run = std::move(run)] { return runPrint(run); }));
    poll.start();
    Prompter::run(dialog);
    // A dialog that returned early (a prompter that does not run it) leaves
    // the run going to its end, unless the caller's flag stopped it.
    if (net::isCancelled(outer))
        flag->cancel();
    watcher.waitForFinished();
    return watcher.result();
}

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
    result = runWithProgress(parent, windowName, std::move(run)); // runPrint catches everything itself
    // The run's own failures are neutral: the apology goes before them here.
    Prompter::about(parent, windowName,
                    result.ok || result.cancelled ? result.message : sorry::dots(result.message));
    return result;
}

} // namespace badge
