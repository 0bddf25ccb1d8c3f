/*
 * Keeps the process-wide prompter in an atomic pointer and marks silenced windows with a dynamic
 * property, which run() checks before showing a dialog.
 */
#include "modules/platform/gui/Prompter.h"

#include "modules/platform/gui/DefaultPrompter.h"

#include <QDialog>
#include <QVariant>
#include <QWidget>

#include <atomic>

namespace
{
std::atomic<Prompter *> g_installed{nullptr};
const char *const kSilenced = "zyvSilenced";
} // namespace

Prompter &Prompter::instance()
{
    if (Prompter *installed = g_installed.load())
        return *installed;
    static DefaultPrompter defaultPrompter;
    return defaultPrompter;
}

void Prompter::setInstance(Prompter *prompter)
{
    // Only the pointer is kept: the caller must keep the prompter alive until another is set.
    g_installed.store(prompter);
}

void Prompter::silence(QWidget *window)
{
    if (window)
        window->setProperty(kSilenced, true);
}

bool Prompter::isSilenced(const QWidget *parent)
{
    // The mark counts for all descendants, even across a dialog's own window; a null parent is
    // never silenced.
    for (const QWidget *w = parent; w; w = w->parentWidget())
        if (w->property(kSilenced).toBool())
            return true;
    return false;
}

int Prompter::run(QDialog &dialog)
{
    if (isSilenced(dialog.parentWidget()))
        return QDialog::Rejected;
    return instance().exec(dialog);
}
