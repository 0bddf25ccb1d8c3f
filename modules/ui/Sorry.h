#pragma once
// Modules give back neutral failure texts; the screen that shows one puts
// the program's apology before it, once, in the form its own messages take.
//
//     if (!outcome.ok)
//         Prompter::about(this, settings.c_WindowName, sorry::dots(outcome.message));
#include <QString>

namespace sorry
{

// "Désolé ... \n" and the text: the badge screen, the lists, folders and files.
inline QString dots(const QString &text)
{
    return QStringLiteral("Désolé ... \n") + text;
}

// "Désolé ...\n" and the text: the attestation print and the account screen.
inline QString tight(const QString &text)
{
    return QStringLiteral("Désolé ...\n") + text;
}

// "Désolé, " and the text, on the same line.
inline QString comma(const QString &text)
{
    return QStringLiteral("Désolé, ") + text;
}

} // namespace sorry
