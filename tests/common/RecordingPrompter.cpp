/*
 * Answers prompts without opening a window. Message boxes, questions, file dialogs and addresses
 * are logged in calls, and those that need an answer take the next one from a queue or fall back
 * to a default. Dialogs passed to exec() are logged by title only, so kinds() and count() don't
 * see them. PrompterGuard makes such an object the one that Prompter::instance() returns.
 */
#include "RecordingPrompter.h"

#include <QDialog>

namespace
{
QString kindName(Prompter::Kind kind)
{
    switch (kind) {
    case Prompter::Kind::Information:
        return QStringLiteral("information");
    case Prompter::Kind::Warning:
        return QStringLiteral("warning");
    case Prompter::Kind::Critical:
        return QStringLiteral("critical");
    case Prompter::Kind::About:
        return QStringLiteral("about");
    case Prompter::Kind::Question:
        return QStringLiteral("question");
    }
    return QString();
}
} // namespace

void RecordingPrompter::message(QWidget *, Kind kind, const QString &title, const QString &text)
{
    // Goes through question() so that it is logged once; it also uses up a queued answer, which is
    // dropped here.
    if (kind == Kind::Question) {
        question(nullptr, title, text);
        return;
    }
    calls.append({kindName(kind), title, text, QString()});
}

bool RecordingPrompter::question(QWidget *, const QString &title, const QString &text)
{
    calls.append({QStringLiteral("question"), title, text, QString()});
    return questionAnswers.isEmpty() ? defaultAnswer : questionAnswers.dequeue();
}

QString RecordingPrompter::openFileName(QWidget *, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    calls.append({QStringLiteral("openFileName"), caption, dir, filter});
    // openFileName(), saveFileName() and existingDirectory() share this queue, so a test must
    // queue answers in the order the calls will come, whatever their kind.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QStringList RecordingPrompter::openFileNames(QWidget *, const QString &caption, const QString &dir,
                                             const QString &filter)
{
    calls.append({QStringLiteral("openFileNames"), caption, dir, filter});
    return fileListAnswers.isEmpty() ? QStringList() : fileListAnswers.dequeue();
}

QString RecordingPrompter::saveFileName(QWidget *, const QString &caption, const QString &dir,
                                        const QString &filter)
{
    calls.append({QStringLiteral("saveFileName"), caption, dir, filter});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString RecordingPrompter::existingDirectory(QWidget *, const QString &caption, const QString &dir)
{
    calls.append({QStringLiteral("existingDirectory"), caption, dir, QString()});
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

bool RecordingPrompter::openUrl(const QUrl &url)
{
    calls.append({QStringLiteral("openUrl"), QString(), url.toString(), QString()});
    openedUrls.append(url);
    return openUrlResult;
}

int RecordingPrompter::exec(QDialog &dialog)
{
    dialogTitles.append(dialog.windowTitle());
    // With a handler set, dialogAnswers is not consumed.
    if (onDialog)
        return onDialog(dialog);
    return dialogAnswers.isEmpty() ? int(QDialog::Rejected) : dialogAnswers.dequeue();
}

QStringList RecordingPrompter::kinds() const
{
    QStringList out;
    for (const Call &c : calls)
        out << c.kind;
    return out;
}

int RecordingPrompter::count(const QString &kind) const
{
    int n = 0;
    for (const Call &c : calls)
        n += c.kind == kind ? 1 : 0;
    return n;
}

// Forgets only what was recorded: queued answers, defaults and onDialog stay in force for the next
// step of a test.
void RecordingPrompter::clear()
{
    calls.clear();
    openedUrls.clear();
    dialogTitles.clear();
}

// The current prompter is read in the initializer, before the body replaces it.
PrompterGuard::PrompterGuard(Prompter *prompter) : m_previous(&Prompter::instance())
{
    Prompter::setInstance(prompter);
}

PrompterGuard::~PrompterGuard()
{
    // Nested guards must end in reverse order, or an outer one's prompter is put back after its
    // scope.
    Prompter::setInstance(m_previous);
}
