// The four-per-page front is drawn elsewhere; until it is, the format is
// refused with a clear message rather than printing blank badges.
#include "screens/BADGE_M/BadgeFront.h"

namespace badge
{

std::unique_ptr<FrontDrawer> makeFourPerPageFront(QString *error)
{
    if (error)
        *error = QStringLiteral("Désolé ... \nLe format 4 / page n'est pas encore disponible.");
    return nullptr;
}

} // namespace badge
