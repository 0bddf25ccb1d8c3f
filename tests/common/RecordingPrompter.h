#pragma once
// A prompter for tests: records every call and answers from scripted queues,
// so that no test ever waits on a modal window. GUI thread only.
#include "modules/platform/gui/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDialog;

class RecordingPrompter : public Prompter
{
public:
    struct Call {
        QString kind;   // "information", "warning", "critical", "about", "question", "openFileName",
                        // "openFileNames", "saveFileName", "existingDirectory", "openUrl"
        QString title;  // title or caption; empty for openUrl
        QString text;   // message text, starting folder of a dialog, or the address for openUrl
        QString filter; // file dialogs only
    };

    QList<Call> calls;
    QQueue<bool> questionAnswers; // next answers to question(); then defaultAnswer
    bool defaultAnswer = false;
    QQueue<QString> fileAnswers;         // openFileName, saveFileName, existingDirectory; then "" (cancel)
    QQueue<QStringList> fileListAnswers; // openFileNames; then an empty list (cancel)
    QList<QUrl> openedUrls;
    bool openUrlResult = true;
    // exec(): each dialog run is kept apart from the boxes above, as its
    // window title; the dialog is handed to onDialog when set (it may fill
    // the dialog's fields or click its buttons, and answers the result code),
    // otherwise the answer is the next of dialogAnswers, then QDialog::Rejected.
    QStringList dialogTitles;
    std::function<int(QDialog &)> onDialog;
    QQueue<int> dialogAnswers;

    void message(QWidget *parent, Kind kind, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                              const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) override;
    bool openUrl(const QUrl &url) override;
    int exec(QDialog &dialog) override;

    QStringList kinds() const;
    int count(const QString &kind) const;
    Call last() const { return calls.isEmpty() ? Call() : calls.last(); }
    void clear();
};

// Installs a prompter for the life of the scope, then puts back the one that
// was there before.
class PrompterGuard
{
public:
    explicit PrompterGuard(Prompter *prompter);
    ~PrompterGuard();
    PrompterGuard(const PrompterGuard &) = delete;
    PrompterGuard &operator=(const PrompterGuard &) = delete;

private:
    Prompter *m_previous;
};

// A recording prompter installed for the life of the object.
class ScopedRecordingPrompter : public RecordingPrompter
{
public:
    ScopedRecordingPrompter() : m_guard(this) {}

private:
    PrompterGuard m_guard;
};
