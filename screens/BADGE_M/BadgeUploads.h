#pragma once
// The badge screen's two upload actions: the run of BadgeUploadRun.h under
// the wait cursor while the files go, then its box, with `parent` as the
// box's parent. The run's outcome is returned as well.
#include "screens/BADGE_M/BadgeUploadRun.h"

class Prompter;
class QWidget;

namespace badge
{

UploadRun f_upload_qrcode(const ZyvWindowBase &w, const nlohmann::ordered_json &USER_PARAM,
                          Prompter &prompter, QWidget *parent = nullptr, const net::CancelToken &cancel = {});

UploadRun f_actionUploadEventRessourcesBadge(const ZyvWindowBase &w, const nlohmann::ordered_json &USER_PARAM,
                                             const EventResourceFiles &files, Prompter &prompter,
                                             QWidget *parent = nullptr, const net::CancelToken &cancel = {});

} // namespace badge
