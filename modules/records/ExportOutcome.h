#pragma once
// What a list export did, as the core writers return it; the screen shows
// it (listing::showExportOutcome, GUI library).
#include <QString>

namespace listing
{

struct ExportOutcome {
    enum class Kind { Written, Refused, Failed };
    Kind kind = Kind::Failed;
    QString message; // the success text, the refusal as it stands, or what failed
    QString path;    // the file written; empty unless Written
    QString title;   // title of the success box; empty for the application's name
};

} // namespace listing
