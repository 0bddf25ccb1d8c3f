#pragma once
// The "Ouvrir" steps that every screen's menu shares: the folder made when
// missing, a file chosen in it, the file opened with its default program.
#include <QString>

class QWidget;

// Makes `folder` with its parents when it is missing. When it cannot be made,
// shows a warning titled `title` and opens no dialog; otherwise asks for a
// file there (caption, filter) and opens the chosen one. A cancel opens nothing.
void openFileFromFolder(QWidget *parent, const QString &title, const QString &folder, const QString &caption,
                        const QString &filter);
