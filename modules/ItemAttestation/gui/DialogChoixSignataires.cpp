/*
 * Shows a modal dialog with three tabs, where the user picks the signatories and their signing
 * order, edits the page's texts and sets one generation option. Ticking a box adds a row to the
 * order list and unticking removes it; dragging rows changes the order, so the list, not the
 * boxes, holds the answer. OK is enabled while at least one box is ticked. The getters read the
 * widgets as they stand, so they belong after the dialog is accepted; get_choices also writes the
 * choice into the signatory record.
 */
#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"

#include "modules/platform/gui/Prompter.h"
#include "modules/records/JsonText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace attestation
{

namespace
{

// Some styles size a group title by the ink of its glyphs, narrower than
// the advance it is drawn with, and clip the drawing to that size: the last
// letter goes. The title gets its full advance here.
class FullTitleStyle : public QProxyStyle
{
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        // The style is asked about other controls too, and the cast gives null for an option that
        // is not a group box, so the rectangle is widened for the title alone. setWidth keeps the
        // left edge in place.
        if (control == CC_GroupBox && sub == SC_GroupBoxLabel && box) {
            const int needed = box->fontMetrics.horizontalAdvance(box->text) + 2;
            if (rect.width() < needed)
                rect.setWidth(needed);
        }
        return rect;
    }
};

// One for the program's life: a widget's style must outlive the widget.
QStyle *fullTitleStyle()
{
    // The application owns the style and deletes it at its end; QPointer then turns null, so a
    // later call would build a new style instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new FullTitleStyle;
        style->setParent(qApp);
    }
    return style;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The first tab's heading includes a value from the record; as plain text it is shown
    // literally, even if it looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size:13px;font-weight:bold;"));
    return label;
}

} // namespace

DialogChoixSignataires::DialogChoixSignataires(Json &signataires, const QString &description0,
                                               const QString &description1, const QString &description2,
                                               const QString &description_date, QWidget *parent)
    : QDialog(parent), signataires(signataires)
{
    setWindowTitle(QStringLiteral("Choisir les signataires et descriptions du document"));
    setMinimumSize(600, 300);
    setWindowModality(Qt::ApplicationModal);
    // Without the close button, and with no Cancel in the button box, OK is the one button
    // offered.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(20, 20, 20, 20);
    main->setSpacing(20);
    tabs = new QTabWidget(this);
    // The tabs are built before ok_button is assigned, while on_checkbox_changed uses it. No
    // signatory box may therefore be ticked once connected in signatoriesTab(); a preselection
    // would have to wait until the button exists.
    tabs->addTab(signatoriesTab(), QStringLiteral("SIGNATAIRES"));
    tabs->addTab(descriptionsTab(description0, description1, description2, description_date),
                 QStringLiteral("DESCRIPTIONS"));
    tabs->addTab(parametersTab(), QStringLiteral("PARAMÈTRES"));
    main->addWidget(tabs);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ok_button = buttons->button(QDialogButtonBox::Ok);
    ok_button->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    main->addWidget(buttons);
}

QWidget *DialogChoixSignataires::signatoriesTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    // The planned number is shown as text whatever its JSON type, and as 0 when the record is not
    // an object or has no num.
    const std::string num = signataires.is_object() && signataires.contains("num")
                                ? records::jsonText(signataires.at("num"))
                                : std::string("0");
    layout->addWidget(heading(QStringLiteral("Sélectionnez ** au moins 1 ** et jusqu'à %1 signataire(s)\n\n"
                                             "Nombre prévu au départ : %2")
                                  .arg(max_select)
                                  .arg(QString::fromStdString(num)),
                              page));

    scroll_signataires = new QScrollArea(page);
    scroll_signataires->setWidgetResizable(true);
    signataires_container = new QWidget;
    signataires_layout = new QVBoxLayout(signataires_container);
    signataires_layout->setAlignment(Qt::AlignTop);
    signataires_layout->setSpacing(10);
    // A name that is not text is not offered (see offeredName).
    for (int k : offeredSignatories(signataires)) {
        auto *box = new QCheckBox(offeredName(signataires, k), signataires_container);
        box->setStyleSheet(QStringLiteral("font-size:13px;"));
        connect(box, &QCheckBox::stateChanged, this, &DialogChoixSignataires::on_checkbox_changed);
        signataires_layout->addWidget(box);
        checkboxes.append(box);
        // The number is kept beside the box because the offered ones may have gaps: if just 1 and
        // 3 have names, the second box stands for 3.
        checkbox_map.insert(box, k);
    }
    // The scroll area needs the container's layout in place before it takes the widget, and it
    // then owns it.
    scroll_signataires->setWidget(signataires_container);
    layout->addWidget(scroll_signataires);

    auto *group = new QGroupBox(QStringLiteral("Ordre de signature (glissez-déposez)"), page);
    // setStyle does not take ownership, which is why the style comes from a shared object that
    // outlives the group.
    group->setStyle(fullTitleStyle());
    auto *groupLayout = new QVBoxLayout(group);
    order_list = new QListWidget(group);
    order_list->setDragDropMode(QAbstractItemView::InternalMove);
    // A drop moves the row instead of copying it, so a signatory keeps a single row and cannot be
    // returned twice by get_choices().
    order_list->setDefaultDropAction(Qt::MoveAction);
    order_list->setSelectionMode(QAbstractItemView::SingleSelection);
    order_list->setMinimumHeight(40);
    groupLayout->addWidget(order_list);
    layout->addWidget(group);
    return page;
}

QWidget *DialogChoixSignataires::descriptionsTab(const QString &d0, const QString &d1, const QString &d2,
                                                 const QString &date)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    layout->addWidget(heading(QStringLiteral("Vous pouvez modifier les textes ci-dessous"), page));

    scroll_desc = new QScrollArea(page);
    scroll_desc->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *form = new QFormLayout(inner);
    form->setSpacing(10);
    auto editor = [inner](const QString &text) {
        auto *edit = new QTextEdit(inner);
        // Set as plain text, so markup in a description stays visible as typed and toPlainText()
        // gives it back.
        edit->setPlainText(text);
        return edit;
    };
    txt_description0 = editor(d0);
    txt_description1 = editor(d1);
    txt_description2 = editor(d2);
    txt_description_date = new QLineEdit(date, inner);
    form->addRow(QStringLiteral("Description 0"), txt_description0);
    form->addRow(QStringLiteral("Description 1"), txt_description1);
    form->addRow(QStringLiteral("Description 2"), txt_description2);
    form->addRow(QStringLiteral("Date"), txt_description_date);
    scroll_desc->setWidget(inner);
    layout->addWidget(scroll_desc);
    return page;
}

QWidget *DialogChoixSignataires::parametersTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);
    layout->addWidget(heading(QStringLiteral("Paramètres de génération des attestations"), page));
    chk_nettoyer_attestations_unitaires =
        new QCheckBox(QStringLiteral("Nettoyer les attestations unitaires après regroupement"), page);
    chk_nettoyer_attestations_unitaires->setStyleSheet(QStringLiteral("font-size:13px;"));
    // Ticked from the start: get_parameters() reports true unless the user unticks it.
    chk_nettoyer_attestations_unitaires->setChecked(true);
    layout->addWidget(chk_nettoyer_attestations_unitaires);
    layout->addStretch(1);
    return page;
}

void DialogChoixSignataires::on_checkbox_changed(int)
{
    // sender() is null when the slot is called directly rather than by a signal; nothing happens
    // then.
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box || !checkbox_map.contains(box))
        return;
    const int k = checkbox_map.value(box);
    // Counted anew from the boxes, the one just changed included, so no separate counter can drift
    // from what is shown.
    int ticked = 0;
    for (QCheckBox *b : qAsConst(checkboxes))
        ticked += b->isChecked() ? 1 : 0;
    ok_button->setEnabled(ticked >= 1);

    if (ticked > max_select) {
        // Without the block, unticking would call this slot again in the middle of the refusal.
        // The refused box never got a row, so the order list needs no change.
        box->blockSignals(true);
        box->setChecked(false);
        box->blockSignals(false);
        Prompter::warning(this, QStringLiteral("Limite atteinte"),
                          QStringLiteral("Vous ne pouvez sélectionner que %1 signataires.").arg(max_select));
        return;
    }
    // New rows go last, so ticking order is the initial signing order. Ticking 4 then 2 gives 4,
    // 2; unticking and reticking 4 gives 2, 4.
    if (box->isChecked()) {
        auto *item = new QListWidgetItem(box->text());
        // The row carries the number because two signatories may bear the same name.
        item->setData(Qt::UserRole, k);
        order_list->addItem(item);
        return;
    }
    for (int row = 0; row < order_list->count(); ++row) {
        if (order_list->item(row)->data(Qt::UserRole).toInt() == k) {
            // takeItem hands the item over to the caller, who must delete it. The loop stops
            // there, as the row count has changed and a signatory has one row.
            delete order_list->takeItem(row);
            break;
        }
    }
}

// Rows are read top to bottom, so the result is in signing order, and it is empty when nothing is
// ticked. The call is not a plain read: it updates the record through recordChoice.
std::vector<int> DialogChoixSignataires::get_choices()
{
    std::vector<int> chosen;
    for (int row = 0; row < order_list->count(); ++row)
        chosen.push_back(order_list->item(row)->data(Qt::UserRole).toInt());
    recordChoice(signataires, chosen);
    return chosen;
}

QList<QPair<QString, QString>> DialogChoixSignataires::get_descriptions() const
{
    const Descriptions d = descriptions();
    return {{QStringLiteral("description0"), d.description0},
            {QStringLiteral("description1"), d.description1},
            {QStringLiteral("description2"), d.description2},
            {QStringLiteral("description_date"), d.description_date}};
}

// The texts come back unchecked and untrimmed. The first three editors accept line breaks, yet
// layoutTextBlocks refuses one in description0 or description2; description1 is wrapped there, and
// its breaks count as blanks.
Descriptions DialogChoixSignataires::descriptions() const
{
    return {txt_description0->toPlainText(), txt_description1->toPlainText(), txt_description2->toPlainText(),
            txt_description_date->text()};
}

QMap<QString, bool> DialogChoixSignataires::get_parameters() const
{
    return {{QStringLiteral("nettoyer_attestations_unitaires"),
             chk_nettoyer_attestations_unitaires->isChecked()}};
}

} // namespace attestation
