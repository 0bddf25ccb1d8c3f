// Font files by their Windows name. Pages name the files of a Windows fonts
// folder; elsewhere the nearest installed metric or look-alike twin is used.
#include "modules/platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace platform
{

namespace
{

// findSubstitute lower-cases the requested name and compares it exactly, so a row written with a
// capital in windowsName would never match.
struct Substitute {
    const char *windowsName; // lower case
    const char *file;        // substitute file name
};

// Debian packages fonts-liberation2, fonts-urw-base35 and fonts-comic-neue;
// older releases keep Liberation under "liberation".
const char *const kSubstituteDirs[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/opentype/urw-base35",
    "/usr/share/fonts/opentype/comic-neue",
};

// Each Windows name has one row, and findSubstitute relies on that by stopping at the first match.
// A name without a row, such as segoeui.ttf, has no substitute.
const Substitute kSubstitutes[] = {
    {"arial.ttf", "LiberationSans-Regular.ttf"},  {"arialbd.ttf", "LiberationSans-Bold.ttf"},
    {"ariali.ttf", "LiberationSans-Italic.ttf"},  {"arialbi.ttf", "LiberationSans-BoldItalic.ttf"},
    {"times.ttf", "LiberationSerif-Regular.ttf"}, {"timesbd.ttf", "LiberationSerif-Bold.ttf"},
    {"timesi.ttf", "LiberationSerif-Italic.ttf"}, {"timesbi.ttf", "LiberationSerif-BoldItalic.ttf"},
    {"cour.ttf", "LiberationMono-Regular.ttf"},   {"courbd.ttf", "LiberationMono-Bold.ttf"},
    {"couri.ttf", "LiberationMono-Italic.ttf"},   {"courbi.ttf", "LiberationMono-BoldItalic.ttf"},
    {"comic.ttf", "ComicNeue-Regular.otf"},       {"comicbd.ttf", "ComicNeue-Bold.otf"},
    {"comici.ttf", "ComicNeue-Italic.otf"},       {"comicz.ttf", "ComicNeue-BoldItalic.otf"},
    {"brushsci.ttf", "Z003-MediumItalic.otf"},    {"alger.ttf", "C059-Bold.otf"},
};

// Accepts only a name that, joined to a folder, designates an entry directly in it:
// "sub/arial.ttf", "C:arial.ttf" and ".." are refused, as are control characters.
bool isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// The exact spelling is tried first, which avoids listing the folder. The listing then serves
// case-sensitive disks, where "arial.ttf" must also find "Arial.TTF"; the path returned carries
// the spelling on disk. Entries are sorted, so the choice is stable when two differ only by case.
QString findInFolder(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QString exact = dir.filePath(fileName);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

#ifndef Q_OS_WIN
QString findSubstitute(const QString &fileName)
{
    const QString lower = fileName.toLower();
    for (const Substitute &s : kSubstitutes) {
        if (lower != QLatin1String(s.windowsName))
            continue;
        for (const char *dir : kSubstituteDirs) {
            const QString path = QDir(QString::fromLatin1(dir)).filePath(QString::fromLatin1(s.file));
            if (QFileInfo(path).isFile())
                return path;
        }
        // The name is known but its substitute is not installed; no other row can match, so the
        // search ends.
        return QString();
    }
    return QString();
}
#endif

} // namespace

// A file in the fonts folder wins over a substitute. Both output pointers may be null, and *path
// is left untouched on failure.
bool findFontFile(const QString &fileName, QString *path, QString *error)
{
    QString found;
    if (isBareFileName(fileName)) {
        found = findInFolder(fontsDir(), fileName);
#ifndef Q_OS_WIN
        if (found.isEmpty())
            found = findSubstitute(fileName);
#endif
    }
    if (found.isEmpty()) {
        if (error)
            *error = QStringLiteral("La police « %1 » est introuvable sur cet ordinateur.").arg(fileName);
        return false;
    }
    if (path)
        *path = found;
    return true;
}

// Unlike findFontFile, this never turns to kSubstitutes and reports a miss by an empty string. The
// mutex is held during the disk search, so threads asking for the same name search once.
QString findFallbackFontFile(const QString &fileName)
{
#ifndef Q_OS_WIN
    // fonts-dejavu-core, fonts-noto-core, fonts-noto-color-emoji and fonts-noto-cjk.
    static const char *const kFallbackDirs[] = {
        "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/truetype/noto",
        "/usr/share/fonts/opentype/noto",
    };
#endif
    static QMutex mutex;
    static QHash<QString, QString> found;
    // The folder is part of the key, so answers found under one fonts folder are not reused if
    // fontsDir() returns another.
    const QString key = fontsDir() + QLatin1Char('\n') + fileName;
    QMutexLocker lock(&mutex);
    const auto it = found.constFind(key);
    if (it != found.constEnd())
        return *it;
    QString path;
    if (isBareFileName(fileName)) {
        path = findInFolder(fontsDir(), fileName);
#ifndef Q_OS_WIN
        for (const char *dir : kFallbackDirs) {
            // Stops at the first hit, so the fonts folder comes before the system directories, and
            // those in their listed order.
            if (!path.isEmpty())
                break;
            const QString candidate = QDir(QString::fromLatin1(dir)).filePath(fileName);
            if (QFileInfo(candidate).isFile())
                path = candidate;
        }
#endif
    }
    // Misses are stored as well: a font installed while the program runs is not seen for a name
    // already asked for under the same folder.
    found.insert(key, path);
    return path;
}

QMutex &fontLoadMutex()
{
    // Being local to the function, the mutex is built on first use, and C++ guarantees that this
    // happens once even when several threads arrive together.
    static QMutex mutex;
    return mutex;
}

} // namespace platform
