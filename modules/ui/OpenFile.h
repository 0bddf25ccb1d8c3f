#pragma once
// "Ouvrir" of the Home menus: the user picks a file of a folder in the
// file-open dialog and the desktop's default program opens it. Every box and
// dialog goes through Prompter.
#include <QString>

struct AppSettings;
class QWidget;

// The caption of every "Ouvrir" dialog.
extern const char *const kOpenFileCaption; // "OUVRIR FICHIER"

// Makes `folder` with its missing parents; when it cannot be made, shows
// "Désolé ... \nImpossible de créer le dossier " and the native path in a
// warning box titled `title`, and opens no dialog. Otherwise asks for one
// existing file of `folder` (caption and filter as given, an empty filter
// offering every file) and opens the chosen one; a cancel opens nothing.
void openFileFromFolder(QWidget *parent, const QString &title, const QString &folder, const QString &caption,
                        const QString &filter);

// The same over the event's print folder of a screen (folder_impression with
// the event code and `screenFolder`, e.g. "BADGE"; an empty `screenFolder`
// gives the event's own folder, as the main window's "Ouvrir"), with the
// caption "OUVRIR FICHIER". An event code that cannot name a folder is
// refused in a warning box titled `title`, and nothing else happens.
void openEventFile(QWidget *parent, const QString &title, const AppSettings &settings,
                   const QString &eventCode, const QString &screenFolder, const QString &filter = QString());
