#include "modules/platform/gui/Prompter.h"

#include "modules/platform/gui/DefaultPrompter.h"

#include <atomic>

namespace
{
std::atomic<Prompter *> g_installed{nullptr};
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
    g_installed.store(prompter);
}
