/*
 * Builds the home window and the row of user cards it shows. setupUi makes the content frame
 * first, then puts the event section and the users section into its layout, and ends with the menu
 * and the status bar. UsersCardsContainer::set_users replaces the whole row with one UserCard per
 * map it receives. A double click travels from the card to the container, which emits its own
 * signal with the same user data, so a listener needs to connect only to the container. Texts on
 * the cards go through UserCard::valueText, which turns any variant into text or into nothing.
 */
#include "ui/HOME/Ui_HOME.h"

#include "modules/net/Json.h"
#include "modules/records/JsonText.h"
#include "modules/ui/Icons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLayoutItem>
#include <QMouseEvent>

// The # selectors match the object names given below. Several widgets may share a name: all cards
// are user_card, so one rule styles them all. The plain QPushButton rule sets the padding of the
// other buttons under this window too.
const char *const HOME_STYLESHEET =
    "QWidget#users_section_widget {background-color: rgb(250, 250, 253); "
    "border-top: 1px solid rgb(210, 210, 220);}\n"
    "QLabel#users_section_title {font-size: 13px; font-weight: bold; color: rgb(70, 70, 100);}\n"
    "QScrollArea#users_scroll_area {border: none; background-color: transparent;}\n"
    "QFrame#user_card {background-color: rgb(255, 255, 255); border: 1px solid rgb(210, 210, 225); "
    "border-radius: 10px;}\n"
    "QFrame#user_card:hover {background-color: rgb(240, 242, 255); border: 1px solid rgb(150, 160, 230);}\n"
    "QLabel#user_card_photo {background-color: rgb(240, 240, 245); border: 1px solid rgb(210, 210, 225); "
    "border-radius: 8px;}\n"
    "QLabel#user_card_nom {font-weight: bold; font-size: 12px; color: rgb(30, 30, 60);}\n"
    "QLabel#user_card_email {font-size: 10px; color: rgb(110, 110, 120);}\n"
    "QWidget#content_widget {background: rgb(250, 250, 253); border: 1px solid rgb(215, 218, 230); "
    "border-radius: 10px;}\n"
    "QWidget#logo_section_widget {background: white; border: 1px solid rgb(205, 210, 225); "
    "border-radius: 10px;}\n"
    "QFrame#event_info_frame {border: none; background: transparent;}\n"
    "QLabel#event_title {font-size: 22px; font-weight: bold; color: rgb(25, 60, 150);}\n"
    "QLabel#event_caption {font-size: 11px; color: rgb(90, 90, 90); font-weight: bold;}\n"
    "QLabel#event_big_value {font-size: 18px; font-weight: bold; color: rgb(25, 60, 150);}\n"
    "QFrame#event_separator {background: rgb(225, 228, 236); min-height: 1px; max-height: 1px; "
    "border: none;}\n"
    "QPushButton {padding: 8px 18px;}\n"
    "QPushButton#btn_all_users {background: white; border: 1px solid rgb(210, 215, 225); "
    "border-radius: 8px;}\n"
    "QPushButton#btn_all_users:hover {background: rgb(242, 246, 255);}\n";

namespace
{

template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Initialised before main runs, which QColor allows because it needs no application object, unlike
// QPixmap. The icon of btn_all_users repeats the same value, so change both together.
const QColor kRowIconColour(QStringLiteral("#2E64FE"));

} // namespace

// ---------------------------------------------------------------- UserCard

QString UserCard::valueText(const QVariant &value)
{
    // One way for every value: through JSON, as the rest of the program
    // writes values; what JSON cannot hold shows empty.
    const QJsonValue json = QJsonValue::fromVariant(value);
    // An absent key arrives as an invalid QVariant and leaves here as empty text.
    if (json.isNull() || json.isUndefined())
        return QString();
    // Strings return at once, so they are shown without JSON quotes or escapes.
    if (json.isString())
        return json.toString();
    // QJsonDocument accepts only an array or an object at the top, so the value is wrapped in an
    // array: 42 becomes [42], is parsed again, and element 0 is handed to jsonText.
    const QByteArray doc = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    const net::JsonParse parsed = net::parseJson(doc);
    // The checks on type and size come before parsed.value[0], which would not be valid on another
    // type or on an empty array.
    if (!parsed.ok() || !parsed.value.is_array() || parsed.value.empty())
        return QString();
    return QString::fromStdString(records::jsonText(parsed.value[0]));
}

QString UserCard::nameLine(const QVariantMap &user_data)
{
    // Trimming removes the joining space when one part is missing: prenom "Ana" without nom gives
    // "Ana", not "Ana ".
    const QString line = (valueText(user_data.value(QStringLiteral("prenom"))) + QLatin1Char(' ') +
                          valueText(user_data.value(QStringLiteral("nom"))))
                             .trimmed();
    // With both parts missing only the space is left, which trims to nothing; the card then shows
    // an em dash instead of a blank line.
    return line.isEmpty() ? QString(QChar(0x2014)) : line;
}

// Keeps a copy of the map in user_data, which feeds the labels here and is sent with
// double_clicked later.
UserCard::UserCard(const QVariantMap &user_data_, QWidget *parent) : QFrame(parent), user_data(user_data_)
{
    setObjectName(QStringLiteral("user_card"));
    setFixedSize(170, 220);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Double-cliquez pour ouvrir"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    photo_label = named(new AspectRatioLabel(this), "user_card_photo");
    photo_label->setFixedSize(95, 95);
    const QVariant photo = user_data.value(QStringLiteral("photo"));
    // Accepts the photo only if the variant holds exactly a QPixmap. Any other type, such as a
    // path or a QImage, a missing key or a null pixmap leads to the user icon.
    const QPixmap picture = photo.userType() == QMetaType::QPixmap ? photo.value<QPixmap>() : QPixmap();
    photo_label->setPixmap(picture.isNull() ? Icons::requirePixmap(QStringLiteral("fa5s.user"),
                                                                   QColor(QStringLiteral("#9aa0c8")), 50)
                                            : picture);
    layout->addWidget(photo_label, 0, Qt::AlignHCenter);

    label_nom_prenom = named(new QLabel(this), "user_card_nom");
    label_nom_prenom->setText(nameLine(user_data));
    label_nom_prenom->setAlignment(Qt::AlignCenter);
    label_nom_prenom->setWordWrap(true);
    layout->addWidget(label_nom_prenom);

    label_email = named(new QLabel(this), "user_card_email");
    label_email->setText(valueText(user_data.value(QStringLiteral("email"))));
    label_email->setAlignment(Qt::AlignCenter);
    label_email->setWordWrap(true);
    layout->addWidget(label_email);

    layout->addStretch(1);
}

// The base handler runs on this card after the connected slots, so a slot must not delete the card
// directly. set_users uses deleteLater, not an immediate delete, for the cards it replaces.
void UserCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_EMIT double_clicked(user_data);
    QFrame::mouseDoubleClickEvent(event);
}

// ----------------------------------------------------- UsersCardsContainer

UsersCardsContainer::UsersCardsContainer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("users_container"));
    layout_cards = named(new QHBoxLayout(this), "layout_cards");
    layout_cards->setContentsMargins(15, 10, 15, 10);
    layout_cards->setSpacing(15);
    // Keeps the layout in the same form as after set_users: the cards, here none, followed by one
    // stretch.
    layout_cards->addStretch(1);
}

void UsersCardsContainer::set_users(const QList<QVariantMap> &users)
{
    // Always takes item 0, as the remaining items move up, until takeAt returns null on the empty
    // layout. The final stretch is removed as well; it has no widget, so only its item is deleted.
    while (QLayoutItem *item = layout_cards->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            // Hidden at once, so that old and new cards never show together
            // before the event loop deletes the old ones.
            card->hide();
            card->deleteLater();
        }
        // takeAt hands the item over to the caller. Deleting it frees the layout entry only, not
        // the card it held.
        delete item;
    }
    for (const QVariantMap &user : users) {
        auto *card = new UserCard(user, this);
        // Connects signal to signal, so listeners of the container stay connected although the
        // cards change with each call.
        connect(card, &UserCard::double_clicked, this, &UsersCardsContainer::user_double_clicked);
        layout_cards->addWidget(card);
    }
    // Restores the stretch removed above, which packs the cards to the left. An empty list leaves
    // just this stretch, and a user listed twice gets two cards.
    layout_cards->addStretch(1);
}

// ----------------------------------------------------------------- Ui_HOME

void Ui_HOME::setupUi(QMainWindow *HOME)
{
    HOME->setObjectName(QStringLiteral("HOME"));
    HOME->resize(1101, 600);
    HOME->setWindowTitle(QStringLiteral("HOME"));
    HOME->setStyleSheet(QString::fromUtf8(HOME_STYLESHEET));

    central_widget = named(new QWidget(HOME), "central_widget");
    main_layout = named(new QVBoxLayout(central_widget), "main_layout");
    main_layout->setContentsMargins(50, 50, 50, 50);
    main_layout->setSpacing(0);

    // Must come first, because it creates content_layout, which takes the two sections below.
    _setup_content_widget();
    main_layout->addWidget(content_widget);
    _setup_logo_section();
    content_layout->addWidget(logo_section_widget);
    _setup_users_section();
    content_layout->addWidget(users_section_widget);
    logo_section_widget->setMinimumHeight(300);
    // The indexes follow the order of the addWidget calls: 0 is the event section, 1 the users
    // section. The latter has a fixed height of 260, so extra height goes to the event section.
    // With its minimum of 300 and the margins of 40 and 100, the central area needs at least 700
    // px.
    content_layout->setStretch(0, 2);
    content_layout->setStretch(1, 3);

    HOME->setCentralWidget(central_widget);
    _setup_menu(HOME);
    _setup_statusbar(HOME);
}

void Ui_HOME::_setup_content_widget()
{
    content_widget = named(new QWidget(central_widget), "content_widget");
    content_layout = named(new QVBoxLayout(content_widget), "content_layout");
    content_layout->setContentsMargins(20, 20, 20, 20);
    content_layout->setSpacing(0);
}

void Ui_HOME::_setup_logo_section()
{
    // central_widget is only the first parent: adding the section to content_layout in setupUi
    // moves it under content_widget.
    logo_section_widget = named(new QWidget(central_widget), "logo_section_widget");
    logo_section_layout = new QHBoxLayout(logo_section_widget);
    logo_section_layout->setContentsMargins(25, 20, 25, 20);
    logo_section_layout->setSpacing(20);

    // Created without a parent, like event_info_frame below; logo_section_layout adopts both at
    // the end of this method.
    logo_left_widget = new QWidget();
    logo_left_layout = new QVBoxLayout(logo_left_widget);
    logo_left_layout->setContentsMargins(0, 0, 0, 0);

    event_logo = named(new AspectRatioLabel(), "event_logo");
    event_logo->setMinimumSize(180, 180);
    event_logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    event_logo->setPixmap(
        Icons::requirePixmap(QStringLiteral("fa5s.image"), QColor(QStringLiteral("#c8ccdf")), 180));
    logo_left_layout->addWidget(event_logo);

    event_info_frame = named(new QFrame(), "event_info_frame");
    info_layout = new QVBoxLayout(event_info_frame);
    info_layout->setContentsMargins(0, 0, 0, 0);
    info_layout->setSpacing(10);

    // Describes one line of the event details. The member pointer tells the loop where to store
    // the value label, so that it can be reached by name later.
    struct Row {
        const char *icon;
        const char *caption;
        QLabel *Ui_HOME::*member; // none for Nom: its label has its own line
        const char *objectName;
        const char *text;
        bool separatorAfter;
    };
    // The texts are samples shown until the labels are set. Code and Nom share the object name
    // event_title to get the same style, so reach these labels through their members and not with
    // findChild.
    const Row rows[] = {
        {"fa5s.tag", "Code :", &Ui_HOME::lbl_event_code, "event_title", "EVT2030", true},
        {"fa5s.book", "Nom :", nullptr, "event_title", "Nom complet de l'événement", true},
        {"fa5s.map-marker-alt", "Ville :", &Ui_HOME::lbl_city, "event_big_value", "Ville de l'événement",
         true},
        {"fa5s.globe-africa", "Pays :", &Ui_HOME::lbl_country, "event_big_value", "Pays de l'événement",
         true},
        {"fa5s.calendar-alt", "Dates :", &Ui_HOME::lbl_dates, "event_big_value", "01 - 03 janvier 2030",
         false},
    };
    for (const Row &row : rows) {
        auto *line = new QHBoxLayout();
        auto *icon = new QLabel();
        icon->setPixmap(Icons::requirePixmap(QString::fromLatin1(row.icon), kRowIconColour, 22));
        line->addWidget(icon);
        auto *caption = named(new QLabel(), "event_caption");
        // Captions and texts are read as UTF-8 because they can hold accents, as in "événement";
        // the icon names are plain ASCII.
        caption->setText(QString::fromUtf8(row.caption));
        line->addWidget(caption);
        if (row.member) {
            QLabel *value = named(new QLabel(), row.objectName);
            value->setText(QString::fromUtf8(row.text));
            this->*row.member = value;
            line->addWidget(value);
        }
        // Fills the rest of the line, so icon, caption and value stay together at the left.
        line->addStretch();
        info_layout->addLayout(line);
        // The name gets the full width under its caption and wraps, so a long event name grows
        // downwards instead of widening the window.
        if (!row.member) {
            lbl_event_name = named(new QLabel(), row.objectName);
            lbl_event_name->setText(QString::fromUtf8(row.text));
            lbl_event_name->setWordWrap(true);
            info_layout->addWidget(lbl_event_name);
        }
        // False only for the last row, so the five rows get four lines between them.
        if (row.separatorAfter) {
            auto *separator = named(new QFrame(), "event_separator");
            separator->setFrameShape(QFrame::HLine);
            info_layout->addWidget(separator);
        }
    }
    info_layout->addStretch();

    logo_section_layout->addWidget(logo_left_widget);
    logo_section_layout->addWidget(event_info_frame);
    // Shares the width 4 to 6 between logo and details, as far as their minimum sizes allow.
    logo_section_layout->setStretch(0, 4);
    logo_section_layout->setStretch(1, 6);
}

void Ui_HOME::_setup_users_section()
{
    users_section_widget = named(new QWidget(central_widget), "users_section_widget");
    users_section_widget->setFixedHeight(260);

    users_section_layout = named(new QVBoxLayout(users_section_widget), "users_section_layout");
    users_section_layout->setContentsMargins(15, 10, 15, 10);
    users_section_layout->setSpacing(6);

    users_section_title = named(new QLabel(users_section_widget), "users_section_title");
    users_section_title->setText(QStringLiteral("\U0001F465  Utilisateurs récents"));

    auto *header = new QHBoxLayout();
    header->addWidget(users_section_title);
    // Pushes the title to the left end and the button to the right end of the header line.
    header->addStretch(0);

    // Has no parent until addLayout below attaches the header line to the section.
    btn_all_users = named(new QPushButton(QStringLiteral("Voir tous les utilisateurs")), "btn_all_users");
    btn_all_users->setCursor(Qt::PointingHandCursor);
    btn_all_users->setIcon(Icons::require(QStringLiteral("fa5s.users"), QColor(QStringLiteral("#2E64FE"))));
    header->addWidget(btn_all_users);
    users_section_layout->addLayout(header);

    users_scroll_area = named(new QScrollArea(users_section_widget), "users_scroll_area");
    // Lets the container grow to the visible width, so its final stretch has room to pack a few
    // cards to the left. When the row needs more, the horizontal bar appears: six cards take at
    // least 6 × 170 + 5 × 15 + 30 = 1125 px.
    users_scroll_area->setWidgetResizable(true);
    users_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    users_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    users_container = new UsersCardsContainer(users_scroll_area);
    // The scroll area takes ownership of the container. Qt wants the widget's layout installed
    // before this call, which the container's constructor has done.
    users_scroll_area->setWidget(users_container);
    users_section_layout->addWidget(users_scroll_area);
}

void Ui_HOME::_setup_menu(QMainWindow *HOME)
{
    menubar = named(new QMenuBar(HOME), "menubar");
    menubar->setGeometry(QRect(0, 0, 1101, 21));
    menuHome = named(new QMenu(menubar), "menuHome");
    menuHome->setTitle(QStringLiteral("Home"));
    menuElement = named(new QMenu(menubar), "menuElement");
    menuElement->setTitle(QStringLiteral("Element"));

    actionQuitter = named(new QAction(HOME), "actionQuitter");
    actionQuitter->setText(QStringLiteral("Quitter"));
    actionOuvrir = named(new QAction(HOME), "actionOuvrir");
    actionOuvrir->setText(QStringLiteral("Ouvrir"));

    menuHome->addAction(actionQuitter);
    menuHome->addAction(actionOuvrir);
    menubar->addAction(menuHome->menuAction());
    menubar->addAction(menuElement->menuAction());

    // Both actions must exist by now, since the icon table reads them through their members
    // without a null check.
    _appliquer_icones_menu(HOME);
    HOME->setMenuBar(menubar);
}

void Ui_HOME::_appliquer_icones_menu(QMainWindow *)
{
    // To give another action an icon, add a row with its member and the icon name; the action must
    // be created before this method is called.
    const struct {
        QAction *Ui_HOME::*action;
        const char *icon;
    } icones_par_action[] = {
        {&Ui_HOME::actionOuvrir, "fa5s.folder-open"},
        {&Ui_HOME::actionQuitter, "fa5s.sign-out-alt"},
    };
    for (const auto &entry : icones_par_action)
        (this->*entry.action)->setIcon(Icons::require(QString::fromLatin1(entry.icon)));
}

// The member and the window's statusBar() refer to the same bar after this, and the window owns
// it.
void Ui_HOME::_setup_statusbar(QMainWindow *HOME)
{
    statusbar = named(new QStatusBar(HOME), "statusbar");
    HOME->setStatusBar(statusbar);
}
