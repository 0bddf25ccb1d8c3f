/*
 * Shows how far a badge run has come and turns a request to close into a request to stop. Until
 * runFinished is called, reject only raises the shared flag, so the dialog outlives the click and
 * closes through runFinished.
 */
#include "screens/BADGE_M/BadgeRunDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace badge
{

BadgeRunDialog::BadgeRunDialog(QWidget *parent, const QString &title, std::shared_ptr<net::CancelFlag> cancel)
    : QDialog(parent), m_flag(std::move(cancel)), m_text(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Annuler"), this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(420);
    m_bar->setTextVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    // QDialog sends Escape and the close box to the virtual reject() too, so every way out takes
    // the same path.
    connect(m_cancel, &QPushButton::clicked, this, &BadgeRunDialog::reject);
    setProgress(0, 0);
}

void BadgeRunDialog::setProgress(int done, int total)
{
    // The sheet being made: the first one before any is saved, the last
    // one once all are.
    if (total > 0)
        m_text->setText(QStringLiteral("Impression des badges ... feuille %1 sur %2")
                            .arg(qMin(done + 1, total))
                            .arg(total));
    else
        m_text->setText(QStringLiteral("Impression des badges ..."));
    // A QProgressBar whose range is 0 to 0 shows a busy animation; the lower limit of 1 gives an
    // empty bar while the total is unknown.
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(qMin(done, qMax(total, 1)));
}

QString BadgeRunDialog::text() const
{
    return m_text->text();
}

void BadgeRunDialog::runFinished()
{
    // Set before closing, so that a later reject() goes to QDialog and no longer raises the flag.
    m_finished = true;
    done(QDialog::Accepted);
}

void BadgeRunDialog::reject()
{
    if (m_finished) {
        QDialog::reject();
        return;
    }
    // The run stops after its current sheets; the dialog stays until then.
    if (m_flag)
        m_flag->cancel();
    m_cancel->setEnabled(false);
}

} // namespace badge
