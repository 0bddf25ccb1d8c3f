#pragma once
// The resources screen: makes the event's resources folder and opens a file
// chosen from it. It has no other content and calls no service.
#include "modules/HomeItem/ZyvWindowBase.h"
#include "ui/RESSOURCES/Ui_RESSOURCES.h"

#include <QMainWindow>
#include <nlohmann/json.hpp>

class RESSOURCES : public QMainWindow, public Ui_RESSOURCES, public ZyvWindowBase
{
    Q_OBJECT
public:
    // The records belong to the main window; only the event code is read.
    RESSOURCES(const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
               const nlohmann::ordered_json &USER_PARAM, QWidget *parent = nullptr);

    void f_actionOuvrir();
    void f_actionQuitter();

    Ui_RESSOURCES ui;
    nlohmann::ordered_json USER_PARAM;
    // The event's resources folder; empty when no event is loaded, its code
    // cannot be a folder name or the folder cannot be made.
    QString externeRessourcesDefaut;
};
