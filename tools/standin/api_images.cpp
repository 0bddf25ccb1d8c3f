/*
 * Draws placeholder pictures with QPainter and returns them as encoded PNG or JPEG bytes. Colours
 * and pseudo-random shapes come from a hash of the names, codes or file names passed in, with no
 * clock or random source. The two public draw functions take one shared mutex and then call
 * helpers that expect it to be held already. The Qt application object has to exist before any
 * text is drawn, so init_image_drawing comes first.
 */
#include "api_images.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <mutex>

namespace
{

// Drawing text needs the font database, so one process-wide Qt GUI object,
// kept until the process ends; every drawing is done one at a time.
std::mutex &draw_mutex()
{
    static std::mutex m;
    return m;
}

uint32_t fnv(const std::string &s)
{
    // FNV-1a: xor the byte, then multiply, with unsigned arithmetic wrapping at 32 bits. Pictures
    // depend on this value, so changing the hash changes their colours and patterns.
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

QColor colour_of(const std::string &s, int saturation = 150, int value = 190)
{
    return QColor::fromHsv(static_cast<int>(fnv(s) % 360), saturation, value);
}

QString initials(const QString &a, const QString &b)
{
    // One capital per name that is not blank, so "awa" and " koné" give "AK", and two blank names
    // give "?".
    QString out;
    if (!a.trimmed().isEmpty())
        out += a.trimmed().at(0).toUpper();
    if (!b.trimmed().isEmpty())
        out += b.trimmed().at(0).toUpper();
    return out.isEmpty() ? QStringLiteral("?") : out;
}

QFont font_px(int px, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixel size rather than point size keeps the layout independent of the screen resolution Qt
    // assumes.
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

std::string encode(const QImage &img, bool jpeg)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 85 applies to JPEG; -1 asks Qt for the format's default.
    img.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? 85 : -1);
    // The length is passed explicitly because image data contains zero bytes, which would end a
    // plain C string early.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool ends_with(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

QImage banner(const QString &title, const QString &sub, const QColor &c, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0, c.darker(140));
    g.setColorAt(1, c.lighter(130));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(255, 255, 255, 60));
    p.setPen(Qt::NoPen);
    // The disc runs past the right, top and bottom edges and is clipped: at 1000 x 180 its centre
    // is (892, 90) and its radius 162.
    p.drawEllipse(QPointF(w - h * 0.6, h * 0.5), h * 0.9, h * 0.9);
    p.setPen(Qt::white);
    // Starts at 30% of the height (54 px for 180) and shrinks until the title fits between the 24
    // px margins. It stops at 10 px, so a very long title can still be cut off.
    int px = h * 30 / 100;
    while (px > 10 && QFontMetrics(font_px(px, true)).horizontalAdvance(title) > w - 48)
        --px;
    p.setFont(font_px(px, true));
    p.drawText(QRect(24, 0, w - 48, h * 62 / 100), Qt::AlignLeft | Qt::AlignBottom, title);
    p.setFont(font_px(h * 16 / 100, false));
    p.drawText(QRect(24, h * 64 / 100, w - 48, h * 30 / 100), Qt::AlignLeft | Qt::AlignTop, sub);
    return img;
}

QImage certificate(const QString &type, const QString &eventName, const QColor &c)
{
    const int w = 1123, h = 794;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(252, 250, 242));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 14));
    p.drawRect(QRectF(20, 20, w - 40, h - 40));
    p.setPen(QPen(c.darker(130), 3));
    p.drawRect(QRectF(44, 44, w - 88, h - 88));
    p.setPen(c.darker(150));
    p.setFont(font_px(54, true));
    p.drawText(QRect(0, 90, w, 80), Qt::AlignCenter, QStringLiteral("ATTESTATION"));
    p.setFont(font_px(30, false));
    p.drawText(QRect(0, 170, w, 50), Qt::AlignCenter, type.toUpper());
    p.setFont(font_px(22, false));
    // Low on the page, below the signatories of the demo settings.
    p.drawText(QRect(0, h - 92, w, 36), Qt::AlignCenter, eventName);
    return img;
}

QImage pseudo_qr(const std::string &seedText)
{
    const int modules = 29, cell = 10, quiet = 4;
    // 29 modules plus a 4-module white margin on both sides, at 10 px each, make 370 px.
    const int side = (modules + 2 * quiet) * cell;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    uint32_t h = fnv(seedText);
    auto finder = [&](int mx, int my) {
        p.fillRect((quiet + mx) * cell, (quiet + my) * cell, 7 * cell, 7 * cell, Qt::black);
        p.fillRect((quiet + mx + 1) * cell, (quiet + my + 1) * cell, 5 * cell, 5 * cell, Qt::white);
        p.fillRect((quiet + mx + 2) * cell, (quiet + my + 2) * cell, 3 * cell, 3 * cell, Qt::black);
    };
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            // The generator advances for corner modules too, so the value at a position does not
            // depend on the corner test. The modules come from the hash alone, so the picture
            // encodes no readable text.
            h = h * 1103515245u + 12345u;
            const bool inFinder =
                (x < 8 && y < 8) || (x >= modules - 8 && y < 8) || (x < 8 && y >= modules - 8);
            // Takes bit 16, since the low bits of such a generator repeat with short periods.
            if (!inFinder && ((h >> 16) & 1))
                p.fillRect((quiet + x) * cell, (quiet + y) * cell, cell, cell, Qt::black);
        }
    finder(0, 0);
    finder(modules - 7, 0);
    finder(0, modules - 7);
    return img;
}

QImage signature(const std::string &seedText)
{
    QImage img(400, 150, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 40, 120), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    uint32_t h = fnv(seedText);
    QPainterPath path(QPointF(30, 100));
    for (int x = 70; x <= 370; x += 50) {
        // One step of the generator feeds a whole curve segment: different bit ranges of h give
        // two control heights from 20 to 129 and an end height from 60 to 109.
        h = h * 1103515245u + 12345u;
        const double y1 = 20 + (h >> 8) % 110;
        const double y2 = 20 + (h >> 16) % 110;
        path.cubicTo(QPointF(x - 35, y1), QPointF(x - 15, y2), QPointF(x, 60 + (h >> 4) % 50));
    }
    p.drawPath(path);
    p.drawLine(QPointF(40, 130), QPointF(360, 125));
    return img;
}

} // namespace

void init_image_drawing()
{
    if (QCoreApplication::instance())
        return;
    // The platform is read when the application object is built, so this must come before it. A
    // value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does;
    // hence the statics.
    static int argc = 1;
    static char name[] = "standin";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(argc, argv));
}

std::string draw_participant_photo(const std::string &firstname, const std::string &lastname)
{
    std::lock_guard<std::mutex> lock(draw_mutex());
    const int w = 300, h = 375;
    QImage img(w, h, QImage::Format_RGB32);
    // The separator keeps "ab" + "c" and "a" + "bc" apart in the hash. Low saturation and high
    // value give a pale background.
    const QColor c = colour_of(firstname + "|" + lastname, 70, 225);
    img.fill(c);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(135));
    p.drawEllipse(QPointF(w / 2.0, 150), 78, 88);
    // The shoulders reach y = 415 on a 375 px image, so the lower rounded corners fall outside the
    // picture.
    p.drawRoundedRect(QRectF(40, 255, w - 80, 160), 70, 70);
    p.setPen(Qt::white);
    p.setFont(font_px(64, true));
    p.drawText(QRect(0, 100, w, 100), Qt::AlignCenter,
               initials(QString::fromStdString(firstname), QString::fromStdString(lastname)));
    return encode(img, true);
}

std::string draw_event_item(const std::string &eventCode, const std::string &eventName,
                            const std::string &subtitle, const std::string &fileName)
{
    // Held until the bytes are encoded. The mutex is not recursive, so the helpers must not lock
    // it again.
    std::lock_guard<std::mutex> lock(draw_mutex());
    const bool jpeg = ends_with(fileName, ".jpg") || ends_with(fileName, ".jpeg");
    const QColor c = colour_of(eventCode);
    const QString name = QString::fromStdString(eventName.empty() ? eventCode : eventName);
    const QString sub = QString::fromStdString(subtitle);
    const std::string prefix = eventCode + "-";
    // A name without the "<code>-" prefix leaves rest empty, which matches none of the cases below
    // and ends in the round mark.
    const std::string rest =
        fileName.compare(0, prefix.size(), prefix) == 0 ? fileName.substr(prefix.size()) : "";

    if (rest == "badgeheader.png")
        return encode(banner(name, sub, c, 1000, 180), jpeg);
    if (rest == "badgeheader2.png")
        return encode(banner(name, sub, c.darker(120), 1000, 180), jpeg);
    if (rest == "badgefooter.png")
        return encode(banner(QString::fromStdString(eventCode), sub, c.darker(160), 1000, 120), jpeg);
    if (rest == "badgefooter2.png")
        return encode(banner(QString::fromStdString(eventCode), sub, c.darker(190), 1000, 120), jpeg);
    if (rest == "eventqrcode.png")
        return encode(pseudo_qr(eventCode), jpeg);
    // Removes the 11 characters of "Certificat-" and the 4 of ".png": "Certificat-Orateur.png" has
    // 22 characters, so 22 - 15 = 7 remain, "Orateur".
    if (rest.compare(0, 11, "Certificat-") == 0 && ends_with(rest, ".png"))
        return encode(certificate(QString::fromStdString(rest.substr(11, rest.size() - 15)), name, c), jpeg);
    // Seeded with the whole file name, so the signatories of one event get different strokes.
    if (rest.compare(0, 7, "esigne-") == 0)
        return encode(signature(fileName), jpeg);

    // The event logo, or any other listed file: a round mark with the code.
    // A JPEG has no transparency: its background is a very light grey, as a
    // scanned or exported logo often is.
    const int side = 256;
    QImage img(side, side, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    img.fill(jpeg ? QColor(246, 246, 246) : QColor(Qt::transparent));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(8, 8, side - 16, side - 16));
    p.setBrush(c.lighter(140));
    p.drawEllipse(QRectF(40, 40, side - 80, side - 80));
    p.setPen(Qt::white);
    p.setFont(font_px(72, true));
    p.drawText(img.rect(), Qt::AlignCenter, QString::fromStdString(eventCode).left(3));
    return encode(img, jpeg);
}
