/*
 * Lets the user build an ordered list of columns and tick the extra outputs wanted. The left list
 * is a fixed stock from which texts are copied to the right list, and the right list alone holds
 * the answer: its rows, top to bottom, are the levels from the outermost inwards. Buttons, double
 * clicks and dragging all edit that list directly, so there is no second copy of the order to keep
 * in step. The caller reads getArrangements and the options from the widgets once the dialog is
 * accepted.
 */
#include "modules/manifestation/gui/OrganizeDialog.h"

#include "modules/platform/gui/Prompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const char kListStyle[] = "QListWidget {border:1px solid rgb(220,220,220);border-radius:6px;}"
                          "QListWidget::item {height:34px;padding-left:8px;}";
const char kValidateStyle[] = "QPushButton {background:rgb(40,140,70);color:white;font-weight:bold;"
                              "font-size:13px;border-radius:8px;}"
                              "QPushButton:hover {background:rgb(50,160,80);}";

// Shared look of both lists. The drag mode is left to the caller, because only the right list may
// be reordered. The parent owns the list and deletes it.
QListWidget *makeList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setMinimumSize(450, 450);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setStyleSheet(QString::fromLatin1(kListStyle));
    return list;
}

} // namespace

// initUi fills the lists from the two stored column fields and creates the widgets that initSignal
// connects, so it must run first.
OrganizeDialog::OrganizeDialog(const QStringList &columns_, QWidget *parent,
                               const QStringList &default_arrangements_)
    : QDialog(parent), columns(columns_), default_arrangements(default_arrangements_)
{
    initUi();
    initSignal();
}

void OrganizeDialog::initUi()
{
    setWindowTitle(QStringLiteral("Organisation des soumissions"));
    resize(1200, 700);
    auto *root = new QVBoxLayout(this);
    root->setSpacing(15);

    auto *lblTitle = new QLabel(QStringLiteral("Organisation automatique des soumissions"), this);
    lblTitle->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;padding:6px;"));
    root->addWidget(lblTitle);
    auto *lblInfo = new QLabel(QStringLiteral("Ajoutez les colonnes qui serviront à créer l'arborescence des "
                                              "dossiers.\nL'ordre affiché à droite correspond à la "
                                              "hiérarchie finale."),
                               this);
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color:rgb(100,100,100);padding-bottom:8px;"));
    root->addWidget(lblInfo);

    auto *contentLayout = new QHBoxLayout();
    contentLayout->setSpacing(15);
    auto *groupAvailable = new QGroupBox(QStringLiteral("Colonnes disponibles"), this);
    auto *availableLayout = new QVBoxLayout(groupAvailable);
    listAvailable = makeList(groupAvailable);
    // Nothing can be dragged out of or into the stock, so a column moves to the right only through
    // f_addColumn, with its check for duplicates.
    listAvailable->setDragDropMode(QAbstractItemView::NoDragDrop);
    availableLayout->addWidget(listAvailable);
    contentLayout->addWidget(groupAvailable);

    auto *middleLayout = new QVBoxLayout();
    middleLayout->addStretch();
    btnAdd = new QPushButton(QStringLiteral("Ajouter ") + QChar(0x279C), this);
    btnRemove = new QPushButton(QChar(0x2B05) + QStringLiteral(" Retirer"), this);
    btnAdd->setMinimumSize(130, 45);
    btnRemove->setMinimumSize(130, 45);
    middleLayout->addWidget(btnAdd);
    middleLayout->addWidget(btnRemove);
    middleLayout->addStretch();
    contentLayout->addLayout(middleLayout);

    auto *groupSelected = new QGroupBox(QStringLiteral("Organisation finale"), this);
    auto *selectedLayout = new QVBoxLayout(groupSelected);
    listSelected = makeList(groupSelected);
    // Dragging reorders rows inside this list only. The move action below takes the dragged row
    // from its old place instead of leaving a copy there.
    listSelected->setDragDropMode(QAbstractItemView::InternalMove);
    listSelected->setDefaultDropAction(Qt::MoveAction);
    selectedLayout->addWidget(listSelected);
    auto *orderLayout = new QHBoxLayout();
    btnUp = new QPushButton(QString(QChar(0x2191)) + QStringLiteral(" Monter"), groupSelected);
    btnDown = new QPushButton(QString(QChar(0x2193)) + QStringLiteral(" Descendre"), groupSelected);
    btnUp->setMinimumHeight(45);
    btnDown->setMinimumHeight(45);
    orderLayout->addWidget(btnUp);
    orderLayout->addWidget(btnDown);
    selectedLayout->addLayout(orderLayout);
    contentLayout->addWidget(groupSelected);
    root->addLayout(contentLayout);

    auto *optionsFrame = new QGroupBox(QStringLiteral("Actions complémentaires"), this);
    auto *optionsLayout = new QHBoxLayout(optionsFrame);
    optionsLayout->setSpacing(25);
    chkCopy = new QCheckBox(QStringLiteral("Copier les fichiers"), optionsFrame);
    chkPdf = new QCheckBox(QStringLiteral("Générer PDF"), optionsFrame);
    chkExcel = new QCheckBox(QStringLiteral("Générer Excel"), optionsFrame);
    chkCsv = new QCheckBox(QStringLiteral("Générer CSV"), optionsFrame);
    for (QCheckBox *box : {chkCopy, chkPdf, chkExcel, chkCsv}) {
        box->setStyleSheet(QStringLiteral("font-size:13px;"));
        optionsLayout->addWidget(box);
    }
    optionsLayout->addStretch();
    // Copying is the only output ticked at the start.
    chkCopy->setChecked(true);
    root->addWidget(optionsFrame);

    auto *buttonLayout = new QHBoxLayout();
    buttonLayout->addStretch();
    btnCancel = new QPushButton(QStringLiteral("Annuler"), this);
    btnCancel->setMinimumHeight(45);
    btnValidate = new QPushButton(QStringLiteral("ORGANISER"), this);
    btnValidate->setMinimumHeight(50);
    btnValidate->setStyleSheet(QString::fromLatin1(kValidateStyle));
    buttonLayout->addWidget(btnCancel);
    buttonLayout->addWidget(btnValidate);
    root->addLayout(buttonLayout);

    listAvailable->addItems(columns);
    // The defaults go in as given, in their order, without passing through f_addColumn.
    listSelected->addItems(default_arrangements);
}

void OrganizeDialog::initSignal()
{
    // `clicked` carries a bool, which is no item pointer, so a lambda drops it and the slot runs
    // with its null default, meaning the current row.
    connect(btnAdd, &QPushButton::clicked, this, [this] { f_addColumn(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { f_removeColumn(); });
    connect(btnUp, &QPushButton::clicked, this, &OrganizeDialog::f_moveUp);
    connect(btnDown, &QPushButton::clicked, this, &OrganizeDialog::f_moveDown);
    connect(btnCancel, &QPushButton::clicked, this, &OrganizeDialog::reject);
    connect(btnValidate, &QPushButton::clicked, this, &OrganizeDialog::f_validate);
    // A double click passes its own item, so it acts on the row that was hit and not on the
    // current one.
    connect(listAvailable, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { f_addColumn(item); });
    connect(listSelected, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { f_removeColumn(item); });
}

QStringList OrganizeDialog::getArrangements() const
{
    QStringList out;
    for (int i = 0; i < listSelected->count(); ++i)
        out << listSelected->item(i)->text();
    return out;
}

// A list of pairs keeps the order of the boxes, which a sorted map would lose. The states are read
// at each call.
std::vector<std::pair<QString, bool>> OrganizeDialog::getOptions() const
{
    return {{QStringLiteral("copy"), chkCopy->isChecked()},
            {QStringLiteral("pdf"), chkPdf->isChecked()},
            {QStringLiteral("excel"), chkExcel->isChecked()},
            {QStringLiteral("csv"), chkCsv->isChecked()}};
}

// An unknown key answers false, the same as a box that is not ticked.
bool OrganizeDialog::option(const QString &key) const
{
    for (const auto &[name, on] : getOptions())
        if (name == key)
            return on;
    return false;
}

// Copies the text and leaves the stock as it is. Nothing happens without an item or a current row.
void OrganizeDialog::f_addColumn(QListWidgetItem *item)
{
    if (!item)
        item = listAvailable->currentItem();
    if (!item)
        return;
    const QString text = item->text();
    // A column may name one level only, so a text already on the right is not added again. The
    // comparison is exact, case included.
    for (int i = 0; i < listSelected->count(); ++i)
        if (listSelected->item(i)->text() == text)
            return;
    listSelected->addItem(text);
}

void OrganizeDialog::f_removeColumn(QListWidgetItem *item)
{
    // Both calls give -1 when there is no such row, which the next test catches.
    const int row = item ? listSelected->row(item) : listSelected->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete listSelected->takeItem(row);
}

// Moves the current row one place up; the first row, or no row (-1), stays.
void OrganizeDialog::f_moveUp()
{
    const int row = listSelected->currentRow();
    if (row <= 0)
        return;
    QListWidgetItem *item = listSelected->takeItem(row);
    listSelected->insertItem(row - 1, item);
    // The selection follows the moved item, so that repeated clicks carry it further: from row 3
    // to 2, then to 1.
    listSelected->setCurrentRow(row - 1);
}

void OrganizeDialog::f_moveDown()
{
    const int row = listSelected->currentRow();
    // The last row has nowhere to go: with 4 rows, row 3 stops here.
    if (row < 0 || row >= listSelected->count() - 1)
        return;
    QListWidgetItem *item = listSelected->takeItem(row);
    listSelected->insertItem(row + 1, item);
    listSelected->setCurrentRow(row + 1);
}

// An empty list would give a tree without levels, so the dialog warns and stays open with its
// choices kept.
void OrganizeDialog::f_validate()
{
    if (listSelected->count() == 0) {
        Prompter::warning(this, QStringLiteral("Organisation"),
                          QStringLiteral("Veuillez sélectionner au moins un critère."));
        return;
    }
    accept();
}
