#pragma once
// Every message box, question, file dialog, "open with the default program"
// and every modal dialog of the program itself goes through here, so that
// tests can record and answer them without a window ever blocking.
// GUI library only: the widget-free core hands its callers values instead.
#ifndef QT_WIDGETS_LIB
#error "the prompter and the wait cursor belong to the GUI library, not the core"
#endif

#include <QString>
#include <QStringList>
#include <QUrl>

class QDialog;
class QWidget;

class Prompter
{
public:
    enum class Kind { Information, Warning, Critical, About, Question };
    virtual ~Prompter() = default;

    // A message box with an OK button (Information, Warning, Critical, About).
    // The text is always shown as plain text: it may come from the service.
    virtual void message(QWidget *parent, Kind kind, const QString &title, const QString &text) = 0;
    // A Yes/No question; true on Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QStringList openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
    // Opens a file or address with the desktop's default program.
    virtual bool openUrl(const QUrl &url) = 0;
    // Runs one of the program's own modal dialogs (event code, update
    // prompts, ...) and answers its result code (QDialog::Accepted or
    // Rejected, or what the dialog passed to done()).
    virtual int exec(QDialog &dialog) = 0;

    // The process-wide prompter: the default one unless another was installed.
    static Prompter &instance();
    static void setInstance(Prompter *prompter); // nullptr restores the default

    // A window that goes away asks nothing more: from then on the
    // shorthands below show none of its boxes, answer No to its questions
    // and Rejected for its dialogs. Covers its child widgets and the dialogs
    // parented to them.
    static void silence(QWidget *window);
    static bool isSilenced(const QWidget *parent);

    // Shorthands over instance().
    static void info(QWidget *parent, const QString &title, const QString &text)
    {
        if (!isSilenced(parent))
            instance().message(parent, Kind::Information, title, text);
    }
    static void warning(QWidget *parent, const QString &title, const QString &text)
    {
        if (!isSilenced(parent))
            instance().message(parent, Kind::Warning, title, text);
    }
    static void critical(QWidget *parent, const QString &title, const QString &text)
    {
        if (!isSilenced(parent))
            instance().message(parent, Kind::Critical, title, text);
    }
    static void about(QWidget *parent, const QString &title, const QString &text)
    {
        if (!isSilenced(parent))
            instance().message(parent, Kind::About, title, text);
    }
    static bool ask(QWidget *parent, const QString &title, const QString &text)
    {
        return !isSilenced(parent) && instance().question(parent, title, text);
    }
    static int run(QDialog &dialog);
};
