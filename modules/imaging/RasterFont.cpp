#include "modules/imaging/RasterFont.h"

#include "modules/platform/Folders.h"
#include "modules/platform/FontFallback.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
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

// Right-to-left letters, even of the font's own, are ordered and shaped by
// the text engine, as another font's glyphs are.
bool rightToLeft(const QString &text)
{
    for (const QChar c : text)
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    return false;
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

qreal RasterFont::ownLength(const QString &text) const
{
    const QVector<quint32> glyphs = m_raw.glyphIndexesForString(text);
    qreal width = 0;
    for (const QPointF &advance : m_raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances))
        width += advance.x();
    return width;
}

bool RasterFont::drawsAlone(const QString &text) const
{
    for (int i = 0; i < text.size(); i += fonts::codePointLength(text, i)) {
        const uint c = fonts::codePointAt(text, i);
        if (!fonts::isInvisibleFormat(c) && !m_raw.supportsCharacter(c))
            return false;
    }
    return !rightToLeft(text);
}

QVector<RasterFont::Piece> RasterFont::pieces(const QString &text, qreal *width) const
{
    QVector<Piece> out;
    const bool alone = drawsAlone(text);
    // The font's face for the rule, read when a text first needs it.
    if (!alone && !m_face)
        m_face = fonts::threadFace(m_path, nullptr);
    if (alone || !m_face) { // without its face, the font draws its own boxes
        out.append({text, 0, std::nullopt});
        if (width)
            *width = ownLength(text);
        return out;
    }
    const QVector<fonts::Run> runs = fonts::runs(*m_face, text);
    qreal x = 0;
    for (const int r : fonts::visualOrder(text, runs)) {
        const fonts::Run &run = runs[r];
        Piece piece{text.mid(run.from, run.length), x, std::nullopt};
        if (run.face == m_face.get() && !rightToLeft(piece.text)) {
            x += ownLength(piece.text);
        } else {
            piece.text = fonts::drawnText(*run.face, piece.text);
            QFont f = run.face->qfont;
            f.setPixelSize(m_pixelSize);
            x += QFontMetricsF(f).horizontalAdvance(piece.text);
            piece.shaped = f;
        }
        out.append(piece);
    }
    if (width)
        *width = x;
    return out;
}

std::optional<qreal> RasterFont::textLength(const QString &text) const
{
    if (text.contains(QLatin1Char('\n')))
        return std::nullopt;
    qreal width = 0;
    pieces(text, &width);
    return width;
}
