/*
 * Builds a fixed-size dialog around one text field and controls when it may close. The suggestions
 * option has three states that shape the layout: absent, present but empty (an action button), or
 * filled (a clickable list). Answers go through validate_and_accept and cancellations through
 * reject; either can end in refuse, which shows the error label and keeps the dialog open. The
 * dialog also filters its parent's events to stay centred on it, until one of the two closing
 * paths removes the filter.
 */
#include "modules/ui/inputDialogFlex.h"

#include <QEvent>

namespace
{
const char *const DIALOG_STYLE =
    "QDialog { background-color: #1E1E24; border: 1px solid #2D2D35; border-radius: 12px; }"
    "QLabel { color: #E2E2E2; font-size: 14px; font-family: 'Segoe UI', Arial, sans-serif; }";
const char *const INPUT_STYLE =
    "QLineEdit { background-color: #2A2A32; color: #FFFFFF; border: 1px solid #40404C; border-radius: 6px;"
    " padding-left: 12px; padding-right: 12px; font-size: 14px; }"
    "QLineEdit:focus { border: 1px solid #007ACC; background-color: #2D2D38; }";
const char *const LIST_STYLE =
    "QListWidget { background-color: #2A2A32; color: #E2E2E2; border: 1px solid #40404C; border-radius: 6px;"
    " padding: 5px; font-size: 13px; }"
    "QListWidget::item { padding: 6px; border-radius: 4px; }"
    "QListWidget::item:hover { background-color: #3A3A45; color: #FFFFFF; }"
    "QListWidget::item:selected { background-color: #007ACC; color: #FFFFFF; }";
const char *const ACTION_STYLE =
    "QPushButton { background-color: #2A2A32; color: #E2E2E2; border: 1px dashed #007ACC; border-radius: 6px;"
    " font-size: 13px; font-weight: 500; }"
    "QPushButton:hover { background-color: #32323D; color: #FFFFFF; border-style: solid; }"
    "QPushButton:pressed { background-color: #1E1E24; }";
// Having no selector, this applies to the label it is set on and wins over the QLabel rule of
// DIALOG_STYLE: the error is 12px and red, while the font family still comes from the dialog.
const char *const ERROR_STYLE = "color: #FF5252; font-size: 12px; font-weight: bold;";
const char *const LEFT_STYLE =
    "QPushButton { background-color: transparent; color: #A0A0A5; border: 1px solid #40404C;"
    " border-radius: 6px; font-size: 13px; font-weight: 500; }"
    "QPushButton:hover { background-color: #2A2A32; color: #FFFFFF; border-color: #50505C; }"
    "QPushButton:pressed { background-color: #1E1E24; }";
const char *const RIGHT_STYLE =
    "QPushButton { background-color: #007ACC; color: #FFFFFF; border: none; border-radius: 6px;"
    " font-size: 13px; font-weight: bold; letter-spacing: 0.5px; }"
    "QPushButton:hover { background-color: #008CE6; }"
    "QPushButton:pressed { background-color: #0066AA; }";
} // namespace

// An object offers its keys and an array its items, with non-strings written as JSON:
// {"A":1,"B":2} gives A and B, ["x",3] gives x and 3. Null or a single value gives an empty list.
QStringList inputDialogFlex::suggestion_texts(const nlohmann::ordered_json &data)
{
    QStringList texts;
    if (data.is_object()) {
        for (auto it = data.begin(); it != data.end(); ++it)
            texts << QString::fromStdString(it.key());
    } else if (data.is_array()) {
        for (const auto &item : data)
            texts << QString::fromStdString(item.is_string() ? item.get<std::string>() : item.dump());
    }
    return texts;
}

inputDialogFlex::inputDialogFlex(QWidget *parent, const Options &options)
    : QDialog(parent), is_mandatory(options.is_mandatory), required(options.required),
      suggestions(options.suggestions), action_callback(options.action_callback)
{
    setWindowTitle(options.window_title);
    // items_to_display is empty both without suggestions and with an empty list, so the tests
    // below also look at suggestions itself to tell the two apart.
    if (suggestions)
        items_to_display = *suggestions;

    // The size follows the suggestions alone.
    if (suggestions && !items_to_display.isEmpty())
        setFixedSize(520, 390);
    else if (suggestions)
        setFixedSize(520, 320);
    else
        setFixedSize(520, 270);

    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowContextHelpButtonHint;
    if (mandatory_mode())
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    setWindowFlags(flags);

    setStyleSheet(QString::fromLatin1(DIALOG_STYLE));

    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(30, 25, 30, 25);
    main_layout->setSpacing(12);

    label_info = new QLabel(options.label_text, this);
    label_info->setWordWrap(true);
    main_layout->addWidget(label_info);

    input_field = new QLineEdit(this);
    input_field->setPlaceholderText(options.placeholder);
    input_field->setText(options.default_value);
    input_field->setMinimumHeight(40);
    input_field->setStyleSheet(QString::fromLatin1(INPUT_STYLE));
    main_layout->addWidget(input_field);

    if (suggestions && !items_to_display.isEmpty()) {
        list_suggestions = make_suggestion_list();
        list_suggestions->addItems(items_to_display);
        main_layout->addWidget(list_suggestions);
    } else if (suggestions) {
        // This button exists only when suggestions were given but are empty; in the other layouts
        // btn_action must be tested before use, as the code below does.
        btn_action = new QPushButton(options.btn_action_text, this);
        btn_action->setMinimumHeight(38);
        btn_action->setCursor(Qt::PointingHandCursor);
        btn_action->setStyleSheet(QString::fromLatin1(ACTION_STYLE));
        main_layout->addWidget(btn_action);
    }

    label_error = new QLabel(QStringLiteral("⚠ Réponse exigée"), this);
    label_error->setStyleSheet(QString::fromLatin1(ERROR_STYLE));
    label_error->hide();
    main_layout->addWidget(label_error);

    main_layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    btn_left = new QPushButton(options.btn_left_text, this);
    btn_left->setMinimumHeight(38);
    btn_left->setMinimumWidth(140);
    btn_left->setCursor(Qt::PointingHandCursor);
    btn_left->setStyleSheet(QString::fromLatin1(LEFT_STYLE));
    if (mandatory_mode())
        btn_left->hide();
    buttons->addWidget(btn_left);
    buttons->addStretch();
    btn_right = new QPushButton(options.btn_right_text, this);
    btn_right->setMinimumHeight(38);
    btn_right->setMinimumWidth(150);
    btn_right->setCursor(Qt::PointingHandCursor);
    btn_right->setStyleSheet(QString::fromLatin1(RIGHT_STYLE));
    buttons->addWidget(btn_right);
    main_layout->addLayout(buttons);

    connect(btn_right, &QPushButton::clicked, this, &inputDialogFlex::validate_and_accept);
    connect(btn_left, &QPushButton::clicked, this, &inputDialogFlex::reject);
    connect(input_field, &QLineEdit::returnPressed, this, &inputDialogFlex::validate_and_accept);
    // Any change of the text withdraws the error, so it does not linger while the user corrects
    // the answer.
    connect(input_field, &QLineEdit::textChanged, label_error, &QWidget::hide);
    if (btn_action)
        connect(btn_action, &QPushButton::clicked, this, &inputDialogFlex::execute_action_callback);

    if (parent) {
        // The filter lets the dialog see the parent's moves and resizes. Centring comes after
        // setFixedSize because it uses the dialog's own width and height.
        parent->installEventFilter(this);
        center_on_parent();
    }
}

QListWidget *inputDialogFlex::make_suggestion_list()
{
    auto *list = new QListWidget(this);
    list->setMaximumHeight(110);
    list->setCursor(Qt::PointingHandCursor);
    list->setStyleSheet(QString::fromLatin1(LIST_STYLE));
    connect(list, &QListWidget::itemClicked, this, &inputDialogFlex::select_suggestion);
    return list;
}

void inputDialogFlex::select_suggestion(QListWidgetItem *item)
{
    if (!item)
        return;
    input_field->setText(item->text());
    // Setting the text the field already holds emits no textChanged, so the error has to be hidden
    // here as well.
    label_error->hide();
    input_field->setFocus();
}

void inputDialogFlex::execute_action_callback()
{
    // The callback receives the dialog itself; update_suggestions is the method that replaces the
    // action button with a list.
    if (action_callback)
        action_callback(*this);
}

void inputDialogFlex::update_suggestions(const QStringList &suggestions_data)
{
    if (!list_suggestions) {
        list_suggestions = make_suggestion_list();
        // Taking the error label's index puts the list just above that label, where the
        // constructor puts it too. The height becomes 390, as for a dialog built with suggestions,
        // and the new size requires centring again.
        main_layout->insertWidget(main_layout->indexOf(label_error), list_suggestions);
        setFixedSize(520, 390);
        center_on_parent();
    }
    // Clearing first makes each call replace the earlier suggestions instead of adding to them. An
    // empty suggestions_data leaves an empty list, and the action button is still hidden.
    list_suggestions->clear();
    list_suggestions->addItems(suggestions_data);
    if (btn_action)
        btn_action->hide();
}

void inputDialogFlex::validate_and_accept()
{
    // get_value trims, so an answer of spaces counts as empty. When required is false, an empty
    // answer is accepted.
    if (required && get_value().isEmpty()) {
        refuse();
        return;
    }
    // Once the dialog is closing, the parent's moves must no longer reposition it; reject does the
    // same before it closes.
    if (QWidget *p = parentWidget())
        p->removeEventFilter(this);
    accept();
}

void inputDialogFlex::center_on_parent()
{
    QWidget *p = parentWidget();
    if (!p)
        return;
    // For a parent at x 100 and 801 wide, the 520-wide dialog gets 100 + 281 / 2.0 = 240.5, so x
    // is 240. A parent smaller than the dialog gives a negative offset, and the dialog overhangs
    // it on both sides.
    const QRect g = p->geometry();
    // Truncated toward zero, as a conversion of the real-valued position.
    const int x = static_cast<int>(g.x() + (g.width() - width()) / 2.0);
    const int y = static_cast<int>(g.y() + (g.height() - height()) / 2.0);
    move(x, y);
}

bool inputDialogFlex::eventFilter(QObject *obj, QEvent *event)
{
    if (obj == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        center_on_parent();
    // The event goes on to the base class after centring, so the parent still handles its own move
    // or resize.
    return QDialog::eventFilter(obj, event);
}

// Escape and the window's close request also arrive here through QDialog, so hiding btn_left alone
// would not keep a mandatory dialog open; this override turns them into a refusal.
void inputDialogFlex::reject()
{
    if (mandatory_mode()) {
        refuse();
        return;
    }
    if (QWidget *p = parentWidget())
        p->removeEventFilter(this);
    QDialog::reject();
}

QString inputDialogFlex::get_value() const
{
    return input_field->text().trimmed();
}

void inputDialogFlex::refuse()
{
    // Neither accept nor reject is called here, so the dialog stays open, with the cursor back in
    // the field for another try.
    label_error->show();
    input_field->setFocus();
}
