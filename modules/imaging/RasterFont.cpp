#include "modules/imaging/RasterFont.h"

#include "modules/platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace
{

// Font files are read once per process and shared by every thread.
QByteArray fontData(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(path);
    if (it != cache.constEnd())
        return *it;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = file.readAll();
    cache.insert(path, data);
    return data;
}

// Fonts opened on this thread, by file and size: opening a font also asks
// the system's font configuration for its settings and starts with no glyph
// drawn, which costs more than the text of a page. A page drawn after
// another on the same thread finds its fonts, and their glyphs, ready.
QRawFont openedOnThisThread(const QString &path, int pixelSize)
{
    constexpr int kKept = 64;
    thread_local QHash<QPair<QString, int>, QRawFont> opened;
    const QPair<QString, int> key(path, pixelSize);
    const auto it = opened.constFind(key);
    if (it != opened.constEnd())
        return *it;
    const QByteArray data = fontData(path);
    QRawFont raw;
    if (!data.isEmpty() && pixelSize > 0) {
        QMutexLocker lock(&platform::fontLoadMutex());
        raw.loadFromData(data, pixelSize, QFont::PreferNoHinting);
    }
    if (raw.isValid()) {
        if (opened.size() >= kKept)
            opened.clear();
        opened.insert(key, raw);
    }
    return raw;
}

} // namespace

RasterFont RasterFont::open(const QString &fileName, int pixelSize, QString *error)
{
    QString path;
    const QFileInfo info(fileName);
    if (info.isAbsolute() && info.isFile()) {
        path = fileName;
    } else if (!platform::findFontFile(fileName, &path, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("Police introuvable : %1").arg(fileName);
        return RasterFont();
    }
    RasterFont font;
    font.m_path = path;
    font.m_pixelSize = pixelSize;
    font.m_raw = openedOnThisThread(path, pixelSize);
    if (!font.m_raw.isValid()) {
        if (error)
            *error = QStringLiteral("Police illisible : %1").arg(path);
        return RasterFont();
    }
    return font;
}

RasterFont RasterFont::withSize(int pixelSize, QString *error) const
{
    return open(m_path, pixelSize, error);
}

std::optional<qreal> RasterFont::textLength(const QString &text) const
{
    if (text.contains(QLatin1Char('\n')))
        return std::nullopt;
    const QVector<quint32> glyphs = m_raw.glyphIndexesForString(text);
    qreal width = 0;
    for (const QPointF &advance : m_raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances))
        width += advance.x();
    return width;
}
