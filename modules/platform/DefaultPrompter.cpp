/*
 * Answers the program's requests for messages, choices, files and links with the standard Qt
 * dialogs and the desktop's own handler. The dialogs are modal: each call returns only once the
 * user has closed the dialog, and the answer is its return value.
 */
#include "modules/platform/DefaultPrompter.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

void DefaultPrompter::message(QWidget *parent, Kind kind, const QString &title, const QString &text)
{
    switch (kind) {
    case Kind::Information:
        QMessageBox::information(parent, title, text);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case Kind::Critical:
        QMessageBox::critical(parent, title, text);
        break;
    case Kind::About:
        QMessageBox::about(parent, title, text);
        break;
    case Kind::Question:
        // The answer is dropped here; a caller that needs it must call question() directly.
        question(parent, title, text);
        break;
    }
}

bool DefaultPrompter::question(QWidget *parent, const QString &title, const QString &text)
{
    // Only a click on Yes gives true, so dismissing the box counts as a refusal.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString DefaultPrompter::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    // Cancelling gives an empty string, which callers must tell from a chosen path.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList DefaultPrompter::openFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                           const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString DefaultPrompter::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString DefaultPrompter::existingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool DefaultPrompter::openUrl(const QUrl &url)
{
    // True means the request was handed over, not that the target could be shown.
    return QDesktopServices::openUrl(url);
}
