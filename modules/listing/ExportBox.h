#pragma once
// The box of a list export, shared by the list screens.
#include "modules/listing/ListExports.h"

namespace listing
{

// Shows what an export did: the success under its own title or AppNameMain,
// a refusal as it stands and a failure after "Désolé, ", both titled
// c_WindowName. A written file without a text shows nothing. Returns the
// path written, or an empty text.
QString showExportOutcome(ListScreen &screen, const ExportOutcome &outcome);

} // namespace listing
