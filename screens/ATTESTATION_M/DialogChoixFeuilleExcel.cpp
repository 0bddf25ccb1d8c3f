/*
 * Builds a modal-style choice from the sheet names and hands the result back through
 * selected_sheet. A click on a radio button enables the import button, whose click runs accept(),
 * which stores the choice before the dialog closes.
 */
#include "screens/ATTESTATION_M/DialogChoixFeuilleExcel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DialogChoixFeuilleExcel::DialogChoixFeuilleExcel(const QStringList &sheet_names_, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Choisir la feuille Excel à importer"));
    // Only the title bar's close button goes; Escape still rejects the dialog.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    setMinimumWidth(550);
    sheet_names = sheet_names_;
    selected_sheet.reset();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(20);
    auto *label = new QLabel(QStringLiteral("Sélectionnez une feuille à impoter :"), this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-weight:bold; font-size:15px;"));
    layout->addWidget(label);

    radio_group = new QButtonGroup(this);
    radio_group->setExclusive(true);
    for (const QString &name : sheet_names) {
        auto *button = new QRadioButton(name, this);
        layout->addWidget(button);
        radio_group->addButton(button);
    }
    btn_valider = new QPushButton(QStringLiteral("Importer"), this);
    // With no sheet names there is no radio button to click, so the import button stays disabled.
    btn_valider->setEnabled(false);
    layout->addWidget(btn_valider);

    connect(radio_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [this] { enable_valider(); });
    connect(btn_valider, &QPushButton::clicked, this, [this] { accept(); });
}

void DialogChoixFeuilleExcel::enable_valider()
{
    btn_valider->setEnabled(true);
}

// Each button carries its sheet name as its text, so the checked button's text is the choice. It
// is stored before QDialog::accept() ends the dialog, as callers read it afterwards.
void DialogChoixFeuilleExcel::accept()
{
    for (QAbstractButton *button : radio_group->buttons())
        if (button->isChecked()) {
            selected_sheet = button->text();
            break;
        }
    QDialog::accept();
}
