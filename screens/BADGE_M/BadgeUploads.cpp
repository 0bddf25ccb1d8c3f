/*
 * Joins the upload runs, which know nothing of widgets, to the screen: the sending hook drives the
 * wait cursor, and the returned title and message become an About box. Both actions go through
 * shown(), which differs for them only in the run it is given.
 */
#include "screens/BADGE_M/BadgeUploads.h"

#include "modules/platform/gui/Prompter.h"
#include "modules/ui/Sorry.h"
#include "modules/ui/WaitCursor.h"

#include <optional>

namespace badge
{

namespace
{

// Runs `upload` with the wait cursor up while its files go, then shows its box.
template <typename Upload> UploadRun shown(Prompter &prompter, QWidget *parent, Upload upload)
{
    // Empty until the hook says true, so the checks and the connection probe run under the normal
    // cursor.
    std::optional<WaitCursor> cursor;
    const UploadRun run = upload([&cursor](bool sending) {
        if (sending)
            cursor.emplace();
        else
            cursor.reset();
    });
    // Makes sure that the box does not open under the wait cursor; it does nothing if the hook has
    // already cleared it.
    cursor.reset();
    if (!run.title.isEmpty())
        prompter.message(parent, Prompter::Kind::About, run.title,
                         run.apology ? sorry::dots(run.message) : run.message);
    return run;
}

} // namespace

UploadRun f_upload_qrcode(const ZyvWindowBase &w, const nlohmann::ordered_json &USER_PARAM,
                          Prompter &prompter, QWidget *parent, const net::CancelToken &cancel)
{
    return shown(prompter, parent,
                 [&](const SendingHook &sending) { return uploadQrImages(w, USER_PARAM, sending, cancel); });
}

UploadRun f_actionUploadEventRessourcesBadge(const ZyvWindowBase &w, const nlohmann::ordered_json &USER_PARAM,
                                             const EventResourceFiles &files, Prompter &prompter,
                                             QWidget *parent, const net::CancelToken &cancel)
{
    return shown(prompter, parent, [&](const SendingHook &sending) {
        return uploadEventResources(w, USER_PARAM, files, sending, cancel);
    });
}

} // namespace badge
