/*
 * Builds the account window in code. setupUi sizes and styles the main window, then has its setup
 * methods create the header, the two tab pages, the menu and the status bar, and keeps the widgets
 * in public members. The object names given by named matter twice: the # selectors of the style
 * sheet and connectSlotsByName both find widgets by them. Pages and layouts made without a parent
 * get one when they are added to the tree, so Qt deletes them with the window. The one signal
 * connected directly is the check box that shows or masks the password-change fields.
 */
#include "ui/COMPTE/Ui_COMPTE.h"

#include "modules/ui/Icons.h"
#include "ui/BADGE/Ui_BADGE.h"

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QTabBar>

#include <algorithm>

// A selector with # matches an object name, so renaming a widget without changing its rule here
// drops its style. Rules without a name, such as QLineEdit, reach all widgets of that type below
// the window. setupUi decodes the text as Latin-1, so keep it to ASCII.
const char *const COMPTE_STYLESHEET =
    "QPushButton#enregistrer, QPushButton#changer {color: rgb(255, 255, 255); background-color: rgb(0, 0, "
    "255); "
    "border-radius: 10px; padding: 8px;}\n"
    "QPushButton#enregistrer::hover, QPushButton#changer::hover {background-color: rgb(159, 53, 0);}\n"
    "QPushButton#enregistrer::pressed, QPushButton#changer::pressed {background-color: rgb(232, 0, 0);}\n"
    "QPushButton#btn_changer_photo {color: rgb(0, 0, 127); background-color: rgb(207, 214, 255); "
    "border: 1px solid rgb(0, 0, 255); border-radius: 6px; padding: 4px; font-size: 11px;}\n"
    "QPushButton#btn_changer_photo::hover {background-color: rgb(180, 190, 255);}\n"
    "QComboBox {background-color: rgb(255, 255, 255); border: 1px solid rgb(180, 180, 180); "
    "border-radius: 4px; padding: 3px;}\n"
    "QLineEdit {background-color: rgb(255, 255, 255); color: rgb(0, 0, 0); border: 1px solid rgb(180, 180, "
    "180); "
    "border-radius: 4px; padding: 4px;}\n"
    "QLineEdit:focus {border: 1px solid rgb(0, 0, 255);}\n"
    "QLabel#photo_label {background-color: rgb(240, 240, 245); border: 2px solid rgb(190, 195, 230); "
    "border-radius: 12px;}\n"
    "QLabel#label_nom_complet {font-size: 18px; font-weight: bold; color: rgb(30, 30, 60);}\n"
    "QLabel#label_email_display, QLabel#label_phone_display {font-size: 12px; color: rgb(90, 90, 100);}\n"
    "QWidget#profile_header_widget {background-color: rgb(250, 250, 253); border: 1px solid rgb(210, 210, "
    "220); "
    "border-radius: 8px;}\n"
    "QTabWidget::pane {border: 1px solid rgb(210, 210, 220); border-radius: 6px; top: -1px;}\n"
    "QTabBar::tab {background: rgb(230, 230, 240); padding: 8px 16px; border-top-left-radius: 6px; "
    "border-top-right-radius: 6px;}\n"
    "QTabBar::tab:selected {background: rgb(207, 214, 255); font-weight: bold;}\n";

namespace
{

// Returns the object with its own type, so that a widget can be created, named and assigned to its
// member in one expression. The name is read as Latin-1: keep it to ASCII.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The text comes as a QString, not as a char pointer like the name, so accented captions do not
// pass through the Latin-1 decoding in named.
QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = named(new QLabel(parent), name);
    l->setText(text);
    return l;
}

// Masking changes only what is displayed: text() still returns the characters typed.
QLineEdit *field(QWidget *parent, const char *name, bool masked)
{
    auto *f = named(new QLineEdit(parent), name);
    f->setMinimumHeight(30);
    if (masked)
        f->setEchoMode(QLineEdit::Password);
    return f;
}

// The style rules of the two main buttons set colours, border and padding but no font, so their
// font comes from here.
QFont buttonFont()
{
    QFont font_bouton;
    font_bouton.setPointSize(11);
    font_bouton.setBold(true);
    font_bouton.setItalic(true);
    return font_bouton;
}

// The form has no parent yet; it gets its owner when the page layout takes it with addLayout.
QFormLayout *pageForm(const char *name)
{
    auto *form = named(new QFormLayout(), name);
    form->setSpacing(12);
    form->setLabelAlignment(Qt::AlignRight);
    return form;
}

// Passing the page to the constructor installs the layout on it. A widget holds one layout, so
// call this once per page.
QVBoxLayout *pageLayout(QWidget *page, const char *name)
{
    auto *layout = named(new QVBoxLayout(page), name);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(15);
    return layout;
}

// A stretch, then the button at the right end of the row.
QHBoxLayout *buttonRow(QPushButton *button)
{
    auto *row = new QHBoxLayout();
    // The factor 1 against the button's 0 sends the spare width to the stretch, which keeps the
    // button at its own size.
    row->addStretch(1);
    row->addWidget(button);
    return row;
}

// The style sheet sets the selected tab in bold, but Qt sizes every tab for
// the regular weight: the current title would lose its first letters.
class BoldTitleTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // Every tab gets the room for its bold title, not just the selected one, so tabs keep their
    // width when the selection moves. Only the width changes.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        QFont bold = font();
        bold.setBold(true);
        const QString title = tabText(index);
        // Adds the extra width of the bold title: if it measures 68 px in bold and 60 px in the
        // regular font, the tab grows by 8 px. max keeps a font whose bold is narrower from
        // shrinking the tab.
        size.rwidth() +=
            std::max(0, QFontMetrics(bold).horizontalAdvance(title) - fontMetrics().horizontalAdvance(title));
        return size;
    }
};

// Still a plain QTabWidget to everyone (no meta-object of its own).
class TitleSafeTabWidget : public QTabWidget
{
public:
    explicit TitleSafeTabWidget(QWidget *parent) : QTabWidget(parent)
    {
        // setTabBar is protected in QTabWidget, hence the subclass, and Qt requires the call
        // before the first tab is added, hence the constructor. The tab widget takes ownership of
        // the bar.
        setTabBar(new BoldTitleTabBar(this));
    }
};

} // namespace

// The order matters: the header and the tabs take central_widget as parent and go into
// main_layout, so both must exist first. The phone field is touched only after _setup_tabs has
// created it.
void Ui_COMPTE::setupUi(QMainWindow *COMPTE)
{
    COMPTE->setObjectName(QStringLiteral("COMPTE"));
    COMPTE->resize(823, 560);
    COMPTE->setWindowTitle(QStringLiteral("COMPTE"));
    COMPTE->setStyleSheet(QString::fromLatin1(COMPTE_STYLESHEET));

    central_widget = named(new QWidget(COMPTE), "central_widget");
    main_layout = named(new QVBoxLayout(central_widget), "main_layout");
    main_layout->setContentsMargins(15, 15, 15, 15);
    main_layout->setSpacing(15);

    _setup_profile_header();
    main_layout->addWidget(profile_header_widget);
    _setup_tabs();
    main_layout->addWidget(tabWidget);

    // The window takes ownership of central_widget, and with it of the header and the tabs.
    COMPTE->setCentralWidget(central_widget);
    _setup_menu(COMPTE);
    _setup_statusbar(COMPTE);
    // The style sheet's black text would make the phone hint look typed; its
    // grey goes on after the sheet has polished the field.
    phone->ensurePolished();
    appliquer_couleur_placeholder(phone);
    // Connects slots of the window named on_<object>_<signal> to the children with that object
    // name. It must come last, because it sees only the widgets and actions that already exist
    // below the window.
    QMetaObject::connectSlotsByName(COMPTE);
}

void Ui_COMPTE::_setup_profile_header()
{
    profile_header_widget = named(new QWidget(central_widget), "profile_header_widget");
    // The same minimum and maximum fix the height, so a taller window gives its extra space to the
    // tabs.
    profile_header_widget->setMinimumHeight(140);
    profile_header_widget->setMaximumHeight(140);
    profile_header_layout = named(new QHBoxLayout(profile_header_widget), "profile_header_layout");
    // 15 above and below would leave 110 px for the 100 px photo and its
    // button: the button would cover the photo's lower part.
    profile_header_layout->setContentsMargins(15, 5, 15, 5);
    profile_header_layout->setSpacing(20);

    photo_column_layout = named(new QVBoxLayout(), "photo_column_layout");
    // Of the 140 px, the margins 5 + 5 leave 130; the photo takes 100 and this spacing 6, so 24 px
    // remain for the button. Raising the photo size or the spacing takes height from the button.
    photo_column_layout->setSpacing(6);
    photo_label = named(new AspectRatioLabel(profile_header_widget), "photo_label");
    photo_label->setFixedSize(100, 100);
    photo_label->setPixmap(
        Icons::requirePixmap(QStringLiteral("fa5s.user"), QColor(QStringLiteral("#bfc4e0")), 60));
    photo_column_layout->addWidget(photo_label);
    btn_changer_photo = named(new QPushButton(profile_header_widget), "btn_changer_photo");
    btn_changer_photo->setText(QStringLiteral("Changer photo"));
    btn_changer_photo->setFixedWidth(100);
    photo_column_layout->addWidget(btn_changer_photo);
    profile_header_layout->addLayout(photo_column_layout);

    identity_column_layout = named(new QVBoxLayout(), "identity_column_layout");
    identity_column_layout->setSpacing(6);
    // This stretch and the equal one below the labels centre the three lines vertically beside the
    // photo.
    identity_column_layout->addStretch(1);
    // The three texts are samples that stay on screen until the labels are given real values.
    label_nom_complet = label(profile_header_widget, "label_nom_complet", QStringLiteral("Nom Prénom"));
    label_email_display =
        label(profile_header_widget, "label_email_display", QStringLiteral("prenom.nom@exemple.com"));
    label_phone_display =
        label(profile_header_widget, "label_phone_display", QStringLiteral("+000 00 00 00 00"));
    identity_column_layout->addWidget(label_nom_complet);
    identity_column_layout->addWidget(label_email_display);
    identity_column_layout->addWidget(label_phone_display);
    identity_column_layout->addStretch(1);
    profile_header_layout->addLayout(identity_column_layout);
    // Takes the spare width, which keeps the photo and the identity lines at the left.
    profile_header_layout->addStretch(1);
}

void Ui_COMPTE::_setup_tabs()
{
    tabWidget = named(new TitleSafeTabWidget(central_widget), "tabWidget");
    _setup_tab_infos();
    // The page was created without a parent; addTab gives it one, and only then does it belong to
    // the window's tree. The order of the addTab calls sets the tab indexes: 0 for the information
    // page, 1 for the password page.
    tabWidget->addTab(tab_infos, QStringLiteral("Mes informations"));
    _setup_tab_securite();
    tabWidget->addTab(tab_securite, QStringLiteral("Sécurité"));
    tabWidget->setCurrentIndex(0);
}

// The input widgets are created in the order in which they appear. The Tab key follows that order
// too, since no setTabOrder changes it, so keep creation and display order together when adding a
// field.
void Ui_COMPTE::_setup_tab_infos()
{
    tab_infos = named(new QWidget(), "tab_infos");
    tab_infos_layout = pageLayout(tab_infos, "tab_infos_layout");

    // The administrator code above the form: the only row in use until a
    // valid code unlocks the registration.
    code_admin_row_layout = named(new QHBoxLayout(), "code_admin_row_layout");
    label_code_admin = label(tab_infos, "label_code_admin", QStringLiteral("Code administrateur"));
    // Built without field, so it is masked like a password but does not get the 30 px minimum
    // height of the form's fields.
    codeadmin = named(new QLineEdit(tab_infos), "codeadmin");
    codeadmin->setEchoMode(QLineEdit::Password);
    valider = named(new QPushButton(tab_infos), "valider");
    valider->setText(QStringLiteral("Valider"));
    code_admin_row_layout->addWidget(label_code_admin);
    // The factor 1 gives the spare width of the row to the code field; the label and the button
    // keep their own size.
    code_admin_row_layout->addWidget(codeadmin, 1);
    code_admin_row_layout->addWidget(valider);

    infos_form_layout = pageForm("infos_form_layout");
    label_type_compte = label(tab_infos, "label_type_compte", QStringLiteral("Type de compte"));
    CompteType = named(new QComboBox(tab_infos), "CompteType");
    infos_form_layout->addRow(label_type_compte, CompteType);
    label_nom = label(tab_infos, "label_nom", QStringLiteral("Nom"));
    nom = field(tab_infos, "nom", false);
    infos_form_layout->addRow(label_nom, nom);
    label_prenom = label(tab_infos, "label_prenom", QStringLiteral("Prénom"));
    prenom = field(tab_infos, "prenom", false);
    infos_form_layout->addRow(label_prenom, prenom);
    label_email = label(tab_infos, "label_email", QStringLiteral("Email"));
    email = field(tab_infos, "email", false);
    infos_form_layout->addRow(label_email, email);
    label_phone = label(tab_infos, "label_phone", QStringLiteral("Téléphone"));
    phone = field(tab_infos, "phone", false);
    phone->setPlaceholderText(QStringLiteral("+000 00 00 00 00"));
    infos_form_layout->addRow(label_phone, phone);
    label_phone_exemple = label(tab_infos, "label_phone_exemple",
                                QStringLiteral("Respectez la forme du numero. Exemple : +000 12 34 56 78"));
    QFont font_petit;
    font_petit.setPointSize(8);
    font_petit.setItalic(true);
    label_phone_exemple->setFont(font_petit);
    // Without a label text the widget goes into the field column, so the example stands right
    // under the phone field.
    infos_form_layout->addRow(QString(), label_phone_exemple);
    label_mot_passe = label(tab_infos, "label_mot_passe", QStringLiteral("Mot de passe"));
    // Stays masked whatever voir_password says: the check box acts only on the fields of the other
    // page.
    password = field(tab_infos, "password", true);
    infos_form_layout->addRow(label_mot_passe, password);
    label_confirmer_mot_passe =
        label(tab_infos, "label_confirmer_mot_passe", QStringLiteral("Confirmer le mot de passe"));
    confirmer_password = field(tab_infos, "confirmer_password", true);
    infos_form_layout->addRow(label_confirmer_mot_passe, confirmer_password);

    enregistrer = named(new QPushButton(tab_infos), "enregistrer");
    enregistrer->setText(QStringLiteral("ENREGISTRER"));
    enregistrer->setMinimumSize(180, 35);
    enregistrer->setFont(buttonFont());
    enregistrer_row_layout = buttonRow(enregistrer);

    tab_infos_layout->addLayout(code_admin_row_layout);
    tab_infos_layout->addLayout(infos_form_layout);
    // Takes the spare height, which keeps the form at the top of the page and the button at the
    // bottom.
    tab_infos_layout->addStretch(1);
    tab_infos_layout->addLayout(enregistrer_row_layout);
}

void Ui_COMPTE::_setup_tab_securite()
{
    tab_securite = named(new QWidget(), "tab_securite");
    tab_securite_layout = pageLayout(tab_securite, "tab_securite_layout");
    securite_form_layout = pageForm("securite_form_layout");
    label_ancien_passe = label(tab_securite, "label_ancien_passe", QStringLiteral("Ancien mot de passe"));
    oldpassword = field(tab_securite, "oldpassword", true);
    securite_form_layout->addRow(label_ancien_passe, oldpassword);
    label_nouveau_passe = label(tab_securite, "label_nouveau_passe", QStringLiteral("Nouveau mot de passe"));
    newpassword = field(tab_securite, "newpassword", true);
    securite_form_layout->addRow(label_nouveau_passe, newpassword);
    label_nouveau_passe_2 =
        label(tab_securite, "label_nouveau_passe_2", QStringLiteral("Confirmer nouveau mot de passe"));
    confirmer_newpassword = field(tab_securite, "confirmer_newpassword", true);
    securite_form_layout->addRow(label_nouveau_passe_2, confirmer_newpassword);
    voir_password = named(new QCheckBox(tab_securite), "voir_password");
    voir_password->setText(QStringLiteral("Voir les mots de passe"));
    // The check box is also the context object, so the connection ends with it. The lambda keeps a
    // pointer to this object, which must therefore live as long as the box can be toggled. The box
    // starts unchecked, which agrees with the three fields starting masked.
    QObject::connect(voir_password, &QCheckBox::toggled, voir_password,
                     [this](bool visible) { _toggle_password_visibility(visible); });
    securite_form_layout->addRow(QString(), voir_password);

    changer = named(new QPushButton(tab_securite), "changer");
    changer->setText(QStringLiteral("CHANGER"));
    changer->setMinimumSize(180, 35);
    changer->setFont(buttonFont());
    changer_row_layout = buttonRow(changer);

    tab_securite_layout->addLayout(securite_form_layout);
    tab_securite_layout->addStretch(1);
    tab_securite_layout->addLayout(changer_row_layout);
}

// Uses the three fields without a null check, so it may be called only once _setup_tab_securite
// has created them. What was typed is kept, since only the echo mode changes.
void Ui_COMPTE::_toggle_password_visibility(bool visible)
{
    const QLineEdit::EchoMode mode = visible ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit *f : {oldpassword, newpassword, confirmer_newpassword})
        f->setEchoMode(mode);
}

void Ui_COMPTE::_setup_menu(QMainWindow *COMPTE)
{
    menubar = named(new QMenuBar(COMPTE), "menubar");
    // Only a starting geometry, as wide as the window in setupUi; once setMenuBar has run, the
    // main window places the bar itself.
    menubar->setGeometry(QRect(0, 0, 823, 21));
    menuHome = named(new QMenu(menubar), "menuHome");
    menuHome->setTitle(QStringLiteral("Home"));
    actionOuvrir = named(new QAction(COMPTE), "actionOuvrir");
    actionOuvrir->setText(QStringLiteral("Ouvrir"));
    actionQuitter = named(new QAction(COMPTE), "actionQuitter");
    actionQuitter->setText(QStringLiteral("Quitter"));
    menuHome->addAction(actionOuvrir);
    menuHome->addAction(actionQuitter);
    menubar->addAction(menuHome->menuAction());
    // Must follow the creation of both actions, because the icons are set through their member
    // pointers.
    _appliquer_icones_menu(COMPTE);
    COMPTE->setMenuBar(menubar);
}

void Ui_COMPTE::_appliquer_icones_menu(QMainWindow * /*COMPTE*/)
{
    // Pairs a pointer to a member with an icon name. The member is read only in the loop, through
    // this, so the table itself needs no live action. A new menu icon takes one more row here.
    const struct {
        QAction *Ui_COMPTE::*action;
        const char *icon;
    } table[] = {{&Ui_COMPTE::actionOuvrir, "fa5s.folder-open"},
                 {&Ui_COMPTE::actionQuitter, "fa5s.sign-out-alt"}};
    for (const auto &entry : table)
        (this->*entry.action)->setIcon(Icons::require(QString::fromLatin1(entry.icon)));
}

void Ui_COMPTE::_setup_statusbar(QMainWindow *COMPTE)
{
    // Without this call QMainWindow would make a bar of its own on the first use of statusBar(),
    // and the member would not point to it.
    statusbar = named(new QStatusBar(COMPTE), "statusbar");
    COMPTE->setStatusBar(statusbar);
}
