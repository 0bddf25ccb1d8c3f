/*
 * Prepares the event's folder when the screen is built, then lets the user open a file through
 * openEventFile. The event code is worked out from EVENTDATA both times, so opening does not
 * depend on the folder path kept by the constructor.
 */
#include "screens/RESSOURCES_M/RESSOURCES.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/Sorry.h"

using nlohmann::ordered_json;

RESSOURCES::RESSOURCES(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_,
                       const ordered_json &USER_PARAM_, QWidget *parent)
    : QMainWindow(parent)
{
    ui.setupUi(this);
    HomeItem::Data_(*this);
    USERDATA = USERDATA_;
    // Must precede the call to usableEventCode below, which reads this member.
    EVENTDATA = EVENTDATA_;
    USER_PARAM = USER_PARAM_;

    connect(ui.actionQuitter, &QAction::triggered, this, [this] { f_actionQuitter(); });
    connect(ui.actionOuvrir, &QAction::triggered, this, [this] { f_actionOuvrir(); });

    // No event, a code that cannot be a folder name, or a folder that cannot
    // be made: no folder, and "Ouvrir" says why.
    const QString code = EventPaths::usableEventCode(EVENTDATA);
    if (!code.isEmpty())
        externeRessourcesDefaut = EventPaths::makeEventFolder(settings.folder_event, code);
}

void RESSOURCES::f_actionOuvrir()
{
    QString error;
    // Unlike the constructor, passes &error to obtain the reason shown in the warning.
    const QString code = EventPaths::usableEventCode(EVENTDATA, &error);
    if (code.isEmpty()) {
        Prompter::warning(this, settings.c_WindowName, sorry::dots(error));
        return;
    }
    openEventFile(this, settings.c_WindowName, settings, code, QStringLiteral("RESSOURCES"));
}

void RESSOURCES::f_actionQuitter()
{
    // Sends a close event, which is what OpenScreens reacts to when it watches this window.
    close();
}
