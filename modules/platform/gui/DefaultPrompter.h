#pragma once
// The prompter of the running program: Qt's standard dialogs and the
// desktop's default programs. Boxes show their texts as plain text.
#include "modules/platform/gui/Prompter.h"

class DefaultPrompter : public Prompter
{
public:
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
};
