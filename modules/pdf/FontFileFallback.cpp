// Stop-gap font locator while the platform layer's
// own lookup is not in this branch. Weak, so the real definition wins as soon
// as it is linked; delete this file once platform::findFontFile is merged.
#include "modules/platform/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace platform
{

__attribute__((weak)) bool findFontFile(const QString &fileName, QString *path, QString *error)
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("ZYV_FONTS_DIR");
    if (!env.isEmpty())
        dirs << env;
    for (const QString &dir : qAsConst(dirs)) {
        const QStringList entries = QDir(dir).entryList(QDir::Files);
        for (const QString &entry : entries) {
            if (entry.compare(fileName, Qt::CaseInsensitive) == 0) {
                *path = QDir(dir).filePath(entry);
                return true;
            }
        }
    }
    static const struct {
        const char *name;
        const char *file;
    } substitutes[] = {
        {"arial.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
        {"arialbd.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
        {"ariali.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf"},
        {"arialbi.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf"},
        {"comicz.ttf", "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"},
        {"BRUSHSCI.TTF", "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf"},
        {"ALGER.TTF", "/usr/share/fonts/opentype/urw-base35/C059-Bold.otf"},
    };
    for (const auto &s : substitutes) {
        if (fileName.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0 && QFileInfo::exists(s.file)) {
            *path = QString::fromLatin1(s.file);
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("Désolé, police introuvable : %1").arg(fileName);
    return false;
}

} // namespace platform
