#pragma once
// The menu entry "Ouvrir" of the screens: a file chosen in the screen's
// folder, opened with the desktop's default program.
#include <QString>

class QWidget;

// Makes the folder (and its parents) when missing, asks for a file in it
// through the Prompter ("OUVRIR FICHIER", every file offered) and opens the
// chosen one. A cancelled dialog, or a file that no program opens, does
// nothing more. False when the folder cannot be made.
bool openFileInFolder(QWidget *parent, const QString &folder);
