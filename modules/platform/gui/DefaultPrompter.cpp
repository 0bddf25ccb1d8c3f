/*
 * Shows each message, question or file choice in a modal Qt dialog and returns once the user has
 * answered; addresses go to the desktop instead. Both message() and question() build their boxes
 * here as plain text, and a message of kind Question is passed on to question().
 */
#include "modules/platform/gui/DefaultPrompter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>

namespace
{

// QMessageBox guesses rich text from the text itself, so a name or a service
// answer holding "<b>" would be drawn as markup: every box says what it has
// to say as plain text.
int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

QMessageBox::Icon boxIcon(Prompter::Kind kind)
{
    // Without a default label, compilers that check enum switches can point out a Kind added
    // later; until handled, it would get no icon.
    switch (kind) {
    case Prompter::Kind::Information:
        return QMessageBox::Information;
    case Prompter::Kind::Warning:
        return QMessageBox::Warning;
    case Prompter::Kind::Critical:
        return QMessageBox::Critical;
    case Prompter::Kind::Question:
        return QMessageBox::Question;
    case Prompter::Kind::About:
        break;
    }
    // The about box shows the application's icon.
    return QMessageBox::NoIcon;
}

} // namespace

void DefaultPrompter::message(QWidget *parent, Kind kind, const QString &title, const QString &text)
{
    if (kind == Kind::Question) {
        // Shows Yes and No, but the answer is dropped: a caller that needs it must call question()
        // itself.
        question(parent, title, text);
        return;
    }
    QMessageBox box(boxIcon(kind), title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (kind == Kind::About) {
        // As QMessageBox::about: the application's icon.
        const QIcon icon = parent ? parent->window()->windowIcon() : QIcon();
        // Without a parent, or with a window that has no icon, the box stays without one.
        if (!icon.isNull())
            box.setIconPixmap(icon.pixmap(64, 64));
    }
    box.exec();
}

bool DefaultPrompter::question(QWidget *parent, const QString &title, const QString &text)
{
    // NoButton leaves the choice of default button to Qt. Escape or closing the box counts as No,
    // so only a click on Yes gives true.
    return showBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::NoButton) == QMessageBox::Yes;
}

QString DefaultPrompter::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    // A null string means the user cancelled.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList DefaultPrompter::openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    // Cancelling gives an empty list.
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString DefaultPrompter::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    // The file need not exist yet; for an existing one the dialog asks before it is replaced. Null
    // on cancel.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DefaultPrompter::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool DefaultPrompter::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

int DefaultPrompter::exec(QDialog &dialog)
{
    return dialog.exec();
}
