/*
 * Looks icon names up in a table read from icons.yml and draws the matching glyph as an outline
 * from the font bytes loaded beside it. Icons and pixmaps both start at codePoint, which loads the
 * two files on first use and reports failures through *error. An icon keeps its code and colour in
 * a GlyphEngine and is drawn at whatever size is asked for later, while a pixmap is drawn at once.
 * The require forms turn a null result into an exception carrying the reason.
 */
#include "modules/ui/Icons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextStream>

namespace
{

struct FontData {
    bool loaded = false;
    QString error;
    QHash<QString, uint> codes; // solid icons only
    QByteArray fontBytes;
};

// icons.yml lists every icon as a top-level key with, indented under it,
// "styles:" (a list) and "unicode: f007"; only what is needed is read.
void parseIcons(QTextStream &in, QHash<QString, uint> &codes)
{
    QString name;
    bool solid = false;
    uint code = 0;
    bool inStyles = false;
    // Ends the current icon: it is stored if it has a name, the solid style and a non-zero code,
    // and the state is reset for the next one.
    auto flush = [&]() {
        if (!name.isEmpty() && solid && code != 0)
            codes.insert(name, code);
        name.clear();
        solid = false;
        code = 0;
        inStyles = false;
    };
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        // Text in the first column starts a new icon, so the one before it is complete.
        if (!line.at(0).isSpace()) {
            flush();
            QString key = line.trimmed();
            if (key.endsWith(QLatin1Char(':')))
                key.chop(1);
            // Quotes around a key are dropped, so that '500px' is stored as 500px.
            if (key.size() >= 2 && (key.startsWith(QLatin1Char('\'')) || key.startsWith(QLatin1Char('"'))))
                key = key.mid(1, key.size() - 2);
            name = key;
            continue;
        }
        const QString t = line.trimmed();
        // The line is not blank here, so t has a first character, and its position in the line is
        // the indent.
        const int indent = line.indexOf(t.at(0));
        if (indent <= 2 && t.endsWith(QLatin1Char(':'))) {
            inStyles = (t == QLatin1String("styles:"));
            continue;
        }
        if (indent <= 2 && t.startsWith(QLatin1String("unicode:"))) {
            inStyles = false;
            bool ok = false;
            // 8 is the length of "unicode:". From "unicode: f007" this leaves "f007", read as
            // hexadecimal 61447; an unreadable value becomes 0, which flush drops.
            QString v = t.mid(8).trimmed();
            v.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            code = v.toUInt(&ok, 16);
            if (!ok)
                code = 0;
            continue;
        }
        // Another key of the icon ends the styles list, so list items count only when indented by
        // more than two columns.
        if (indent <= 2) {
            inStyles = false;
            continue;
        }
        if (inStyles && t.startsWith(QLatin1String("- ")) && t.mid(2).trimmed() == QLatin1String("solid"))
            solid = true;
    }
    // No further key follows the last icon, so it is stored here.
    flush();
}

// Loads both files on the first call, under the lock. Nothing changes the data afterwards, which
// is why callers may read the returned reference once the lock is released.
FontData &fontData()
{
    static FontData data;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (data.loaded)
        return data;
    // Set before reading, so that a failed load is not tried again: its error stays for the rest
    // of the run.
    data.loaded = true;
    const QDir dir(Icons::fontsDir());
    QFile yml(dir.filePath(QStringLiteral("icons.yml")));
    if (!yml.open(QIODevice::ReadOnly | QIODevice::Text)) {
        data.error = QStringLiteral("Fichier des icônes introuvable : %1").arg(yml.fileName());
        return data;
    }
    QTextStream in(&yml);
    in.setCodec("UTF-8");
    parseIcons(in, data.codes);
    QFile ttf(dir.filePath(QStringLiteral("fa-solid-900.ttf")));
    if (!ttf.open(QIODevice::ReadOnly)) {
        data.error = QStringLiteral("Police des icônes introuvable : %1").arg(ttf.fileName());
        return data;
    }
    data.fontBytes = ttf.readAll();
    if (data.codes.isEmpty())
        data.error = QStringLiteral("Aucune icône lue dans %1").arg(yml.fileName());
    return data;
}

// Strips one known prefix: "fa5s.user" and "fa.user" both give "user", and a bare name comes back
// trimmed.
QString bareName(const QString &name)
{
    QString n = name.trimmed();
    for (const char *prefix : {"fa5s.", "fa."}) {
        if (n.startsWith(QLatin1String(prefix)))
            return n.mid(int(qstrlen(prefix)));
    }
    return n;
}

// Draws the glyph's outline centred in rect, filling 7/8 of its height as
// icon fonts are meant to be drawn.
void paintGlyph(QPainter *painter, const QRectF &rect, uint code, const QColor &colour)
{
    const FontData &data = fontData();
    const qreal pixelSize = rect.height() * 0.875;
    if (pixelSize <= 0)
        return;
    QRawFont raw(data.fontBytes, pixelSize);
    if (!raw.isValid())
        return;
    const QString text = QString::fromUcs4(&code, 1);
    const QVector<quint32> glyphs = raw.glyphIndexesForString(text);
    // Glyph index 0 is the font's missing-glyph shape, so nothing is drawn for it.
    if (glyphs.isEmpty() || glyphs.first() == 0)
        return;
    QPainterPath path = raw.pathForGlyph(glyphs.first());
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    // The outline comes placed relative to the text baseline; it is moved so that the centre of
    // its bounds meets the centre of rect.
    path.translate(rect.center() - bounds.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(path);
    painter->restore();
}

class GlyphEngine : public QIconEngine
{
public:
    GlyphEngine(uint code, const QColor &colour) : m_code(code), m_colour(colour) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_colour;
        if (mode == QIcon::Disabled)
            c.setAlpha(c.alpha() / 2);
        paintGlyph(painter, rect, m_code, c);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new QPixmap has undefined contents, so it is cleared before the glyph is painted.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new GlyphEngine(m_code, m_colour); }

private:
    uint m_code;
    QColor m_colour;
};

} // namespace

QColor Icons::defaultColour()
{
    return QColor(50, 50, 50);
}

QString Icons::fontsDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ressources/fonts");
}

// *error is written on failure only; after a success it keeps its former value.
uint Icons::codePoint(const QString &name, QString *error)
{
    const FontData &data = fontData();
    if (!data.error.isEmpty()) {
        if (error)
            *error = data.error;
        return 0;
    }
    const uint code = data.codes.value(bareName(name), 0);
    if (code == 0 && error)
        *error = QStringLiteral("Icône inconnue : %1").arg(name);
    return code;
}

QIcon Icons::icon(const QString &name, const QColor &colour, QString *error)
{
    const uint code = codePoint(name, error);
    if (code == 0)
        return QIcon();
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(code, colour));
}

QPixmap Icons::pixmap(const QString &name, const QColor &colour, int size, QString *error)
{
    const uint code = codePoint(name, error);
    if (code == 0)
        return QPixmap();
    if (size <= 0) {
        if (error)
            *error = QStringLiteral("Taille d'icône invalide : %1").arg(size);
        return QPixmap();
    }
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintGlyph(&p, QRectF(0, 0, size, size), code, colour);
    return pm;
}

QIcon Icons::require(const QString &name, const QColor &colour)
{
    QString error;
    QIcon result = icon(name, colour, &error);
    if (result.isNull())
        throw UnknownIconError(error.toStdString());
    return result;
}

QPixmap Icons::requirePixmap(const QString &name, const QColor &colour, int size)
{
    QString error;
    QPixmap result = pixmap(name, colour, size, &error);
    if (result.isNull())
        throw UnknownIconError(error.toStdString());
    return result;
}
