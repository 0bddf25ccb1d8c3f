/*
 * Builds a two-button prompt whose result is accept for the right button and reject for the left.
 * The mandatory option is a loosely typed value read through truth(), and it affects the window
 * hints alone: a mandatory prompt can still be refused. Everything is set up in the constructor,
 * which leaves the caller to run the dialog and read its result.
 */
#include "modules/ui/FlexActionDialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

bool FlexActionDialog::truth(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        // Any text that is not empty counts as true, "0" and "false" included, where
        // QVariant::toBool would give false for both.
        return !value.toString().isEmpty();
    case QMetaType::QByteArray:
        return !value.toByteArray().isEmpty();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return !value.toList().isEmpty();
    case QMetaType::QVariantMap:
        return !value.toMap().isEmpty();
    case QMetaType::QVariantHash:
        return !value.toHash().isEmpty();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    // Types not listed above, a date for example, are true as soon as they hold a value.
    default:
        return true;
    }
}

FlexActionDialog::FlexActionDialog(QWidget *parent, const Options &options)
    : QDialog(parent), is_mandatory(options.is_mandatory)
{
    setWindowTitle(options.window_title);
    setFixedSize(520, 250);

    // Every other flag, the close button included, stays as the dialog has it.
    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowContextHelpButtonHint;
    if (truth(is_mandatory))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // setWindowFlags hides a visible window, so it is called here, before the dialog is shown.
    setWindowFlags(flags);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 25, 25, 20);
    layout->setSpacing(10);

    label_text = new QLabel(options.html_text, this);
    // The message is read as markup, so the caller has to escape any "<" or "&" meant literally.
    label_text->setTextFormat(Qt::RichText);
    label_text->setWordWrap(true);
    label_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(label_text);
    layout->addStretch();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(5, 0, 5, 0);
    btn_left = new QPushButton(options.btn_left_text, this);
    btn_left->setMinimumHeight(35);
    btn_left->setMinimumWidth(150);
    row->addWidget(btn_left);
    row->addStretch();
    btn_right = new QPushButton(options.btn_right_text, this);
    btn_right->setMinimumHeight(35);
    btn_right->setMinimumWidth(150);
    QFont bold = btn_right->font();
    bold.setBold(true);
    btn_right->setFont(bold);
    row->addWidget(btn_right);
    layout->addLayout(row);

    connect(btn_right, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn_left, &QPushButton::clicked, this, &FlexActionDialog::reject);
}

// Virtual in QDialog, so Escape and the window's close button arrive here as well as the left
// button.
void FlexActionDialog::reject()
{
    QDialog::reject();
}
