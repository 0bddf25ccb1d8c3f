/*
 * Builds the widget tree of a main window, then fills in its visible texts. setupUi creates and
 * names the objects, while retranslateUi sets the title, menu and action texts. setupUi calls it
 * before it returns, and it creates nothing, so it can be run again alone after a language change.
 */
#include "ui/RESSOURCES/Ui_RESSOURCES.h"

#include <QCoreApplication>

void Ui_RESSOURCES::setupUi(QMainWindow *RESSOURCES)
{
    RESSOURCES->setObjectName(QStringLiteral("RESSOURCES"));
    RESSOURCES->resize(1101, 600);
    centralwidget = new QWidget(RESSOURCES);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    RESSOURCES->setCentralWidget(centralwidget);
    menubar = new QMenuBar(RESSOURCES);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 1101, 21));
    menuHome = new QMenu(menubar);
    menuHome->setObjectName(QStringLiteral("menuHome"));
    menuElement = new QMenu(menubar);
    menuElement->setObjectName(QStringLiteral("menuElement"));
    RESSOURCES->setMenuBar(menubar);
    statusbar = new QStatusBar(RESSOURCES);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    RESSOURCES->setStatusBar(statusbar);
    actionQuitter = new QAction(RESSOURCES);
    actionQuitter->setObjectName(QStringLiteral("actionQuitter"));
    actionOuvrir = new QAction(RESSOURCES);
    actionOuvrir->setObjectName(QStringLiteral("actionOuvrir"));
    menubar->addAction(menuHome->menuAction());
    menubar->addAction(menuElement->menuAction());
    menuHome->addAction(actionQuitter);
    menuHome->addAction(actionOuvrir);

    retranslateUi(RESSOURCES);
    // Runs last because it finds the window's children by object name: a slot called
    // on_actionQuitter_triggered() would be tied to actionQuitter only if that name is already
    // set.
    QMetaObject::connectSlotsByName(RESSOURCES);
}

// Needs setupUi first, since it dereferences the menus and actions. A text with no translation in
// the "RESSOURCES" context is shown as written here.
void Ui_RESSOURCES::retranslateUi(QMainWindow *RESSOURCES)
{
    RESSOURCES->setWindowTitle(QCoreApplication::translate("RESSOURCES", "RESSOURCES"));
    menuHome->setTitle(QCoreApplication::translate("RESSOURCES", "Home"));
    menuElement->setTitle(QCoreApplication::translate("RESSOURCES", "Element"));
    actionQuitter->setText(QCoreApplication::translate("RESSOURCES", "Quitter"));
    actionOuvrir->setText(QCoreApplication::translate("RESSOURCES", "Ouvrir"));
}
