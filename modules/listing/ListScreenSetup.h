#pragma once
// The wiring the list screens' constructors share. `Screen` is the screen's
// window class: it derives from its view (actionQuitter, actionOuvrir,
// table, ...) and from ListScreen, and has the handlers named below.
#include "modules/listing/ListDetails.h"
#include "modules/listing/ListScreen.h"
#include "modules/ui/InfoDialog.h"
#include "modules/ui/ScreenView.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

namespace listing
{

// The table tools' choices, in the order of listing::TableTool.
inline QStringList tableToolChoices()
{
    return {QStringLiteral("-- Choisir un element --"), QStringLiteral("AFFICHER TOUT"),
            QStringLiteral("VERIFIER DOUBLONS"), QStringLiteral("TRIER PAR COLONNES"),
            QStringLiteral("RETIRER COLONNE")};
}

// "Quitter" and "Ouvrir", the clear button, the table's clicks and its
// header's style.
template <class Screen> void wireListScreen(Screen &screen)
{
    Screen *const s = &screen;
    QObject::connect(s->actionQuitter, &QAction::triggered, s, [s] { s->f_actionQuitter(); });
    QObject::connect(s->actionOuvrir, &QAction::triggered, s, [s] { s->f_actionOuvrir(); });
    QObject::connect(s->EffacerTable, &QPushButton::clicked, s, [s] { s->f_EffacerTable(); });
    QObject::connect(s->table, &QTableWidget::cellDoubleClicked, s, &Screen::f_table_cellDoubleClicked);
    QObject::connect(s->table, &QTableWidget::cellClicked, s, &Screen::f_table_cellClicked);
    view::styleTableHeader(s->table);
}

// The pager's three menu actions, and the table tools: their choices
// (c_tableSettingItem), put in the combo box before its handler is
// connected, so that building the screen runs no tool.
template <class Screen> void wirePagedListScreen(Screen &screen)
{
    Screen *const s = &screen;
    QObject::connect(s->actionTableChargerListe, &QAction::triggered, s,
                     [s] { s->f_actionTableChargerListe(); });
    QObject::connect(s->actionTableChargerPlus, &QAction::triggered, s,
                     [s] { s->f_actionTableChargerPlus(); });
    QObject::connect(s->actionTableChargerTout, &QAction::triggered, s,
                     [s] { s->f_actionTableChargerTout(); });
    screen.c_tableSettingItem = tableToolChoices();
    s->cbbox_table_setting->addItems(screen.c_tableSettingItem);
    QObject::connect(s->cbbox_table_setting, &QComboBox::currentTextChanged, s,
                     [s] { s->f_cbbox_table_setting(); });
}

// The screen's record-details dialog, reading its images from the service;
// the screen's close request ends a fetch under way.
template <class Screen> InfoDialog *newDetailsDialog(Screen *screen)
{
    auto *dialog = new InfoDialog(screen);
    dialog->setImageFetcher(httpImageFetcher(screen->closeRequest));
    return dialog;
}

} // namespace listing
