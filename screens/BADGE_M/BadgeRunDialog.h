#pragma once
// The window-modal dialog shown while a badge run works on other threads:
// "Impression des badges ... feuille %1 sur %2" and "Annuler". "Annuler",
// Escape or the window's close box raise the run's stop flag and leave the
// dialog up until the run has finished its current sheets; the run's end
// closes it (Accepted).
#include "modules/net/CancelFlag.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace badge
{

class BadgeRunDialog : public QDialog
{
    Q_OBJECT

public:
    BadgeRunDialog(QWidget *parent, const QString &title, std::shared_ptr<net::CancelFlag> cancel);

    // Sheets saved so far and the run's total.
    void setProgress(int done, int total);
    QString text() const;
    QPushButton *cancelButton() const { return m_cancel; }
    // The run is over: the dialog closes.
    void runFinished();

    void reject() override;

private:
    std::shared_ptr<net::CancelFlag> m_flag;
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_finished = false;
};

} // namespace badge
