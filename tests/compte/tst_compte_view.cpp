// The account view alone: its widgets, tabs, style sheet, menu and the
// password-change switch.
#include "ui/COMPTE/Ui_COMPTE.h"

#include <QtTest>

// Builds the account view on a bare QMainWindow and reads it back through the public pointers of
// Ui_COMPTE. Each slot makes its own window and calls setupUi() before touching a pointer, so
// nothing passes from one slot to the next and they can run in any order. Captions, sizes and
// selectors are compared as exact literals, so a change of wording or layout in the view has to be
// made here too. The only behaviour exercised is the checkbox that reveals the password-change
// fields; the rest is structure.
class tst_compte_view : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widgetsAreNamedMembers()
    {
        QMainWindow w;
        Ui_COMPTE ui;
        ui.setupUi(&w);
        QCOMPARE(w.objectName(), QStringLiteral("COMPTE"));
        QCOMPARE(w.windowTitle(), QStringLiteral("COMPTE"));
        // Read before show(), since the platform or the layouts may resize a window once it is
        // displayed.
        QCOMPARE(w.size(), QSize(823, 560));

        // The first half is a QObject pointer because the list mixes widgets, layouts and actions,
        // which share no closer base. The second is the exact class name expected.
        const QList<QPair<QObject *, const char *>> members{
            {ui.central_widget, "QWidget"},
            {ui.main_layout, "QVBoxLayout"},
            {ui.profile_header_widget, "QWidget"},
            {ui.profile_header_layout, "QHBoxLayout"},
            {ui.photo_column_layout, "QVBoxLayout"},
            {ui.photo_label, "AspectRatioLabel"},
            {ui.btn_changer_photo, "QPushButton"},
            {ui.identity_column_layout, "QVBoxLayout"},
            {ui.label_nom_complet, "QLabel"},
            {ui.label_email_display, "QLabel"},
            {ui.label_phone_display, "QLabel"},
            {ui.tabWidget, "QTabWidget"},
            {ui.tab_infos, "QWidget"},
            {ui.tab_infos_layout, "QVBoxLayout"},
            {ui.infos_form_layout, "QFormLayout"},
            {ui.label_nom, "QLabel"},
            {ui.nom, "QLineEdit"},
            {ui.label_prenom, "QLabel"},
            {ui.prenom, "QLineEdit"},
            {ui.label_email, "QLabel"},
            {ui.email, "QLineEdit"},
            {ui.label_phone, "QLabel"},
            {ui.phone, "QLineEdit"},
            {ui.label_phone_exemple, "QLabel"},
            {ui.enregistrer, "QPushButton"},
            {ui.tab_securite, "QWidget"},
            {ui.tab_securite_layout, "QVBoxLayout"},
            {ui.securite_form_layout, "QFormLayout"},
            {ui.label_ancien_passe, "QLabel"},
            {ui.oldpassword, "QLineEdit"},
            {ui.label_nouveau_passe, "QLabel"},
            {ui.newpassword, "QLineEdit"},
            {ui.label_nouveau_passe_2, "QLabel"},
            {ui.confirmer_newpassword, "QLineEdit"},
            {ui.voir_password, "QCheckBox"},
            {ui.changer, "QPushButton"},
            {ui.menubar, "QMenuBar"},
            {ui.menuHome, "QMenu"},
            {ui.actionOuvrir, "QAction"},
            {ui.actionQuitter, "QAction"},
            {ui.statusbar, "QStatusBar"},
            // The nine that the window needs beside the two tabs' own.
            {ui.label_code_admin, "QLabel"},
            {ui.codeadmin, "QLineEdit"},
            {ui.valider, "QPushButton"},
            {ui.label_type_compte, "QLabel"},
            {ui.CompteType, "QComboBox"},
            {ui.label_mot_passe, "QLabel"},
            {ui.password, "QLineEdit"},
            {ui.label_confirmer_mot_passe, "QLabel"},
            {ui.confirmer_password, "QLineEdit"},
        };
        QStringList names;
        for (const auto &m : members) {
            // Must come first: the next lines dereference the pointer, and a failed QVERIFY leaves
            // the slot at once.
            QVERIFY(m.first);
            // className() gives the object's own class, not a base, so a plain QLabel in place of
            // the AspectRatioLabel fails here where a cast to QLabel would pass.
            QCOMPARE(QString::fromLatin1(m.first->metaObject()->className()), QString::fromLatin1(m.second));
            QVERIFY2(!m.first->objectName().isEmpty(), m.second);
            // Names must be unique because findChild() returns a single match, and the "#name"
            // selectors of the style sheet would otherwise style two widgets.
            QVERIFY2(!names.contains(m.first->objectName()), qPrintable(m.first->objectName()));
            names << m.first->objectName();
            // Layouts and actions are skipped. For a widget the search goes through all levels
            // below the window, so a widget created but never placed in the window's tree is
            // caught.
            if (m.first->isWidgetType())
                QCOMPARE(w.findChild<QWidget *>(m.first->objectName()), m.first);
        }
        // The loop only asks for a name that is filled and unique; these two are also pinned to
        // their spelling.
        QCOMPARE(ui.codeadmin->objectName(), QStringLiteral("codeadmin"));
        QCOMPARE(ui.CompteType->objectName(), QStringLiteral("CompteType"));

        // Captions of the added widgets; the code row stands above the form.
        QCOMPARE(ui.label_code_admin->text(), QStringLiteral("Code administrateur"));
        QCOMPARE(ui.valider->text(), QStringLiteral("Valider"));
        QCOMPARE(ui.label_type_compte->text(), QStringLiteral("Type de compte"));
        QCOMPARE(ui.label_mot_passe->text(), QStringLiteral("Mot de passe"));
        QCOMPARE(ui.label_confirmer_mot_passe->text(), QStringLiteral("Confirmer le mot de passe"));
        // indexOf() gives -1 for an item the layout does not hold, so 0 and 1 prove presence as
        // well as order.
        QCOMPARE(ui.tab_infos_layout->indexOf(ui.code_admin_row_layout), 0);
        QCOMPARE(ui.tab_infos_layout->indexOf(ui.infos_form_layout), 1);
        QFormLayout::ItemRole role;
        int row = -1;
        // A widget missing from the form sets the row to -1. The role is a required output and is
        // not checked.
        ui.infos_form_layout->getWidgetPosition(ui.CompteType, &row, &role);
        QCOMPARE(row, 0);
        int hint = -1, pw = -1, confirm = -1;
        ui.infos_form_layout->getWidgetPosition(ui.label_phone_exemple, &hint, &role);
        ui.infos_form_layout->getWidgetPosition(ui.password, &pw, &role);
        ui.infos_form_layout->getWidgetPosition(ui.confirmer_password, &confirm, &role);
        // The two password rows directly follow the phone hint: with the hint on row 5 they must
        // be on 6 and 7. If all three were missing, -1 would be compared with 0 and fail.
        QCOMPARE(pw, hint + 1);
        QCOMPARE(confirm, hint + 2);

        // Header placeholders.
        QCOMPARE(ui.label_nom_complet->text(), QStringLiteral("Nom Prénom"));
        QVERIFY(ui.label_email_display->text().contains('@'));
        QCOMPARE(ui.label_phone_display->text(), QStringLiteral("+000 00 00 00 00"));
        QCOMPARE(ui.photo_label->size(), QSize(100, 100));
        // The label's box and its picture are measured apart: the source pixmap stays 60 by 60
        // inside a label of 100 by 100.
        QCOMPARE(ui.photo_label->originalPixmap().size(), QSize(60, 60));
        // Equal minimum and maximum fix the header's height, so extra window height goes to the
        // tabs.
        QCOMPARE(ui.profile_header_widget->minimumHeight(), 140);
        QCOMPARE(ui.profile_header_widget->maximumHeight(), 140);
        QCOMPARE(ui.main_layout->indexOf(ui.profile_header_widget), 0);
        QCOMPARE(ui.main_layout->indexOf(ui.tabWidget), 1);
        QCOMPARE(ui.phone->placeholderText(), QStringLiteral("+000 00 00 00 00"));
        // Grey, not the black of typed text.
        w.show();
        // Showing the window polishes the widgets, which is when the style sheet reaches their
        // palettes. Only a difference is required, so the exact shade may change.
        QVERIFY(ui.phone->palette().color(QPalette::PlaceholderText) !=
                ui.phone->palette().color(QPalette::Text));
        QVERIFY(ui.statusbar->currentMessage().isEmpty());
    }

    // Checks the echo modes in three states: as built, with the switch on, and with it off again.
    void tabsAndEchoModes()
    {
        QMainWindow w;
        Ui_COMPTE ui;
        ui.setupUi(&w);
        QCOMPARE(ui.tabWidget->count(), 2);
        QCOMPARE(ui.tabWidget->tabText(0), QStringLiteral("Mes informations"));
        QCOMPARE(ui.tabWidget->tabText(1), QStringLiteral("Sécurité"));
        QCOMPARE(ui.tabWidget->currentWidget(), ui.tab_infos);
        QVERIFY(ui.tabWidget->tabIcon(0).isNull() && ui.tabWidget->tabIcon(1).isNull());

        const QList<QLineEdit *> masked{ui.codeadmin,   ui.password,    ui.confirmer_password,
                                        ui.oldpassword, ui.newpassword, ui.confirmer_newpassword};
        const QList<QLineEdit *> plain{ui.nom, ui.prenom, ui.email, ui.phone};
        for (QLineEdit *f : masked)
            QVERIFY2(f->echoMode() == QLineEdit::Password, qPrintable(f->objectName()));
        for (QLineEdit *f : plain)
            QVERIFY2(f->echoMode() == QLineEdit::Normal, qPrintable(f->objectName()));

        // The view's own switch covers the three password-change fields only.
        ui.oldpassword->setText("ancien 1");
        // The box has to start unchecked: setChecked(true) on a checked box emits no signal, and
        // the switch would not be exercised.
        QVERIFY(!ui.voir_password->isChecked());
        // setChecked() emits toggled() but not clicked(), so the view must react to the change of
        // state and not to the mouse click alone.
        ui.voir_password->setChecked(true);
        for (QLineEdit *f : {ui.oldpassword, ui.newpassword, ui.confirmer_newpassword})
            QCOMPARE(f->echoMode(), QLineEdit::Normal);
        for (QLineEdit *f : {ui.codeadmin, ui.password, ui.confirmer_password})
            QCOMPARE(f->echoMode(), QLineEdit::Password);
        for (QLineEdit *f : plain)
            QCOMPARE(f->echoMode(), QLineEdit::Normal);
        ui.voir_password->setChecked(false);
        for (QLineEdit *f : {ui.oldpassword, ui.newpassword, ui.confirmer_newpassword})
            QCOMPARE(f->echoMode(), QLineEdit::Password);
        // Only the display may change; the text typed before the two switches has to survive both.
        QCOMPARE(ui.oldpassword->text(), QStringLiteral("ancien 1"));
    }

    // Cuts the sheet at each closing brace and keeps what stands before the opening one. Order is
    // compared because, between matching rules of equal weight, the later one wins.
    void styleSheetRulesInOrder()
    {
        const QString sheet = QString::fromLatin1(COMPTE_STYLESHEET);
        QStringList selectors;
        for (const QString &rule : sheet.split('}', Qt::SkipEmptyParts)) {
            // The line break after the last brace is not an empty part for split(), hence the
            // trim. A part such as "QLineEdit { border: none; " yields "QLineEdit".
            if (!rule.trimmed().isEmpty())
                selectors << rule.section('{', 0, 0).trimmed();
        }
        const QStringList expected{"QPushButton#enregistrer, QPushButton#changer",
                                   "QPushButton#enregistrer::hover, QPushButton#changer::hover",
                                   "QPushButton#enregistrer::pressed, QPushButton#changer::pressed",
                                   "QPushButton#btn_changer_photo",
                                   "QPushButton#btn_changer_photo::hover",
                                   "QComboBox",
                                   "QLineEdit",
                                   "QLineEdit:focus",
                                   "QLabel#photo_label",
                                   "QLabel#label_nom_complet",
                                   "QLabel#label_email_display, QLabel#label_phone_display",
                                   "QWidget#profile_header_widget",
                                   "QTabWidget::pane",
                                   "QTabBar::tab",
                                   "QTabBar::tab:selected"};
        QCOMPARE(selectors, expected);
        // The selector list says nothing of the rule bodies, so this one is matched literally,
        // spaces included.
        QVERIFY(sheet.contains("background-color: rgb(0, 0, 255); border-radius: 10px; padding: 8px"));
        QMainWindow w;
        Ui_COMPTE ui;
        ui.setupUi(&w);
        QCOMPARE(w.styleSheet(), sheet);
    }

    void menuWithIcons()
    {
        QMainWindow w;
        Ui_COMPTE ui;
        ui.setupUi(&w);
        // menuBar() creates an empty bar when none is set, so only equality with the view's
        // pointer proves that it was installed. The same holds for statusBar() below.
        QCOMPARE(w.menuBar(), ui.menubar);
        QCOMPARE(ui.menubar->actions().size(), 1);
        // A menu sits in a bar through its menuAction(), so that action is what the bar lists.
        QCOMPARE(ui.menubar->actions().first(), ui.menuHome->menuAction());
        QCOMPARE(ui.menuHome->title(), QStringLiteral("Home"));
        QCOMPARE(ui.menuHome->actions(), (QList<QAction *>{ui.actionOuvrir, ui.actionQuitter}));
        QCOMPARE(ui.actionOuvrir->text(), QStringLiteral("Ouvrir"));
        QCOMPARE(ui.actionQuitter->text(), QStringLiteral("Quitter"));
        QVERIFY(!ui.actionOuvrir->icon().isNull() && !ui.actionQuitter->icon().isNull());
        QCOMPARE(ui.actionOuvrir->parent(), &w);
        QCOMPARE(w.statusBar(), ui.statusbar);
        // The view connects nothing: triggering changes nothing.
        w.show();
        // trigger() emits its signal at once, so a close() connected to it would already have
        // hidden the window at the next check.
        ui.actionQuitter->trigger();
        QVERIFY(w.isVisible());
    }
};

// Widgets need a QApplication, which this macro creates. The moc include after it is needed
// because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_compte_view)
#include "tst_compte_view.moc"
