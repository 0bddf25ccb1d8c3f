#pragma once
// Folders and facts of the operating system the program runs on. On Windows
// these are the user's own folders; elsewhere the nearest equivalents, and the
// environment variables APPDATA and USERPROFILE win when set (tests and demo).
#include <QMutex>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace platform
{

QString appDataDir();     // %APPDATA%
QString userProfileDir(); // %USERPROFILE%
QString desktopDir();     // %USERPROFILE%\Desktop
QString tempDir();        // the system temporary folder
QString fontsDir();       // ZYV_FONTS_DIR, else %WINDIR%\Fonts (may not exist off Windows)

// Finds a TrueType file by its Windows file name ("arial.ttf", "ALGER.TTF"):
// case-insensitively in fontsDir(), then through the substitute table off
// Windows. Returns false with a French error text when nothing is found.
bool findFontFile(const QString &fileName, QString *path, QString *error = nullptr);
// A font file that may stand in for a glyph another font lacks, by its own
// name: in fontsDir(), then off Windows among the DejaVu and Noto files.
// Empty when no folder holds it. Answers are kept for the process.
QString findFallbackFontFile(const QString &fileName);

// Held while a font is loaded from a file's bytes (QRawFont::loadFromData)
// or registered with the font database: registering rebuilds the set of
// application fonts that such a load reads without Qt's own lock, so on
// worker threads the two must never overlap.
QMutex &fontLoadMutex();

// The same path for the standard file-system calls, in the form the system
// gives file names (wide on Windows, the local 8-bit encoding elsewhere).
std::filesystem::path fsPath(const QString &path);

QString osName();       // "Windows", "Linux", ...
QString osRelease();    // "10", "6.1.0-18-amd64", ...
quint64 hardwareNode(); // 48-bit node number of the host

} // namespace platform
