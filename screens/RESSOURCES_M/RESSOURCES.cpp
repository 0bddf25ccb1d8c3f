#include "screens/RESSOURCES_M/RESSOURCES.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/platform/Prompter.h"
#include "modules/ui/OpenFile.h"

#include <QDir>
#include <QFileInfo>

using nlohmann::ordered_json;

RESSOURCES::RESSOURCES(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_,
                       const ordered_json &USER_PARAM_, QWidget *parent)
    : QMainWindow(parent)
{
    ui.setupUi(this);
    HomeItem::Data_(*this);
    USERDATA = USERDATA_;
    EVENTDATA = EVENTDATA_;
    USER_PARAM = USER_PARAM_;

    connect(ui.actionQuitter, &QAction::triggered, this, [this] { f_actionQuitter(); });
    connect(ui.actionOuvrir, &QAction::triggered, this, [this] { f_actionOuvrir(); });

    // A code that cannot be a folder name, or a folder that cannot be made,
    // is said at "Ouvrir", not here.
    externeRessourcesDefaut = EventPaths::eventFolder(settings.folder_event, eventCode());
    if (!externeRessourcesDefaut.isEmpty() && !QFileInfo(externeRessourcesDefaut).isDir())
        QDir().mkpath(externeRessourcesDefaut);
}

void RESSOURCES::f_actionOuvrir()
{
    QString error;
    const QString folder = EventPaths::impressionFolder(settings.folder_impression, eventCode(),
                                                        QStringLiteral("RESSOURCES"), QString(), &error);
    if (folder.isEmpty()) {
        Prompter::warning(this, settings.c_WindowName, error);
        return;
    }
    openFileFromFolder(this, settings.c_WindowName, folder, QStringLiteral("OUVRIR FICHIER"), QString());
}

void RESSOURCES::f_actionQuitter()
{
    close();
}
