#pragma once
// Qt's own texts (file dialog, Yes/No, Cancel ...) in French, as the rest of
// the program speaks.
#include <QString>

class QCoreApplication;

namespace platform
{

// Loads Qt's French catalogue (qtbase_fr.qm) from a "translations" folder
// beside the program, else from Qt's own translations folder, and installs
// it on `app` (which owns it). False when no catalogue was found; the
// program then goes on with Qt's English texts.
bool installQtFrench(QCoreApplication &app, QString *loadedFrom = nullptr);

} // namespace platform
