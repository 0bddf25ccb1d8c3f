#pragma once
// Widget tree of the resources screen: an empty central area, the menus
// "Home" (Quitter, Ouvrir) and "Element" (empty), and the status bar.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

class Ui_RESSOURCES
{
public:
    void setupUi(QMainWindow *RESSOURCES);
    void retranslateUi(QMainWindow *RESSOURCES);

    QWidget *centralwidget = nullptr;
    QMenuBar *menubar = nullptr;
    QMenu *menuHome = nullptr;
    QMenu *menuElement = nullptr;
    QStatusBar *statusbar = nullptr;
    QAction *actionQuitter = nullptr;
    QAction *actionOuvrir = nullptr;
};
