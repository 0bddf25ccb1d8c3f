// Writes the data files that the program reads beside itself: default images,
// the window icon, the badge templates and the attestation list model.
// Usage: make_resources <ressources folder>
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <QtEndian>
#include <cstdio>
#include <xlsxwriter.h>

namespace
{

// The parent folder is created first, so callers can name a file in a subfolder that does not
// exist yet. A quality of -1 leaves the choice to Qt's default for the format. The failing path is
// printed here, and the caller only has to pass the false on.
bool save(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Every measure is a fraction of size, so the same drawing serves the 512 pixel image and each
// icon entry made by writeIco.
QImage logo(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor(20, 70, 140));
    g.setColorAt(1, QColor(0, 150, 170));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    const qreal r = size * 0.18;
    p.drawRoundedRect(QRectF(0, 0, size, size), r, r);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The floor of 6 matters only for tiny icons: at size 16, 0.36 gives 5.76, cut to 5 and raised
    // to 6, while size 256 gives 92.
    f.setPixelSize(qMax(6, int(size * 0.36)));
    p.setFont(f);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("ZYV"));
    return img;
}

QImage silhouette(int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(QColor(225, 228, 232));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 156, 165));
    p.drawEllipse(QPointF(size * 0.5, size * 0.38), size * 0.19, size * 0.21);
    // The shoulders start at 0.66 of the height and are 0.62 tall, so they run to 1.28 and the
    // image edge cuts them off. At size 400 the ellipse spans 264 to 512 and only its top 136 rows
    // show.
    p.drawEllipse(QRectF(size * 0.16, size * 0.66, size * 0.68, size * 0.62));
    return img;
}

QImage locationPin(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cx = size / 2.0, r = size * 0.3, cy = size * 0.36;
    QPainterPath pin;
    pin.moveTo(cx, size * 0.95);
    pin.lineTo(cx - r * 0.92, cy + r * 0.4);
    // Qt measures arc angles in degrees counter-clockwise from three o'clock, and a negative sweep
    // turns clockwise. The arc starts at 202, close to the end of the line above, passes over the
    // top and stops at 202 - 224 = -22, the mirrored point on the right. Closing the path then
    // draws the right edge down to the tip. Change the line's end point and the start angle
    // together, or a kink appears.
    pin.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 202, -224);
    pin.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(215, 40, 40));
    p.drawPath(pin);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx, cy), r * 0.4, r * 0.4);
    return img;
}

// An icon file whose entries are PNG images, as Windows reads them.
bool writeIco(const QString &path, const QVector<int> &sizes)
{
    // All images are encoded before anything is written, because the directory at the head of the
    // file needs each PNG's byte length and position.
    QVector<QByteArray> pngs;
    for (int s : sizes) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!logo(s).save(&buffer, "PNG"))
            return false;
        pngs << bytes;
    }
    QByteArray out;
    // Both helpers write little-endian bytes whatever the host's order, as the icon format
    // requires.
    auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    u16(0);
    u16(1); // icon
    u16(quint16(sizes.size()));
    // Image data begins after the 6-byte header and one 16-byte entry per size: four sizes give 6
    // + 64 = 70. Each entry then moves the offset on by its own PNG's length.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        out.append(char(sizes[i] >= 256 ? 0 : sizes[i])); // 0 stands for 256
        out.append(char(sizes[i] >= 256 ? 0 : sizes[i]));
        out.append(char(0)); // no palette
        out.append(char(0));
        u16(1);  // planes
        u16(32); // bits per pixel
        u32(quint32(pngs[i].size()));
        u32(offset);
        offset += quint32(pngs[i].size());
    }
    // The PNGs must follow in the same order as their entries, since the offsets were added up in
    // that order.
    for (const QByteArray &png : pngs)
        out.append(png);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too, because the number of bytes written must equal the
    // whole buffer.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// Plain badge sheets: a frame per badge slot, with bands where the header and
// footer images go. Index 0 is the back of the family.
QImage badgeSheet(int perPage, int index)
{
    static const QColor accents[] = {QColor(120, 120, 120), QColor(20, 70, 140), QColor(0, 130, 90),
                                     QColor(170, 40, 40),   QColor(200, 120, 0), QColor(100, 40, 140),
                                     QColor(0, 140, 160),   QColor(60, 60, 60)};
    // The index must not be negative. From 8 upwards the colours repeat; the calls in main stay
    // within 0 to 7.
    const QColor accent = accents[index % 8];
    // Any perPage other than 10 gets the four-slot layout.
    const bool ten = perPage == 10;
    const QSize size = ten ? QSize(1654, 2340) : QSize(4956, 7009);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QVector<QRectF> frames;
    // Two columns by five rows. The last slot ends at 883 + 660 = 1543 across and 1881 + 425 =
    // 2306 down, inside the 1654 by 2340 sheet. Check this sum when moving a slot.
    if (ten) {
        const int xs[] = {108, 883};
        const int ys[] = {36, 494, 958, 1419, 1881};
        for (int y : ys)
            for (int x : xs)
                frames << QRectF(x, y, 660, 425);
    } else {
        // Two by two, each slot shifted by 40. The last one ends at 2485 + 2430 = 4915 and 3517 +
        // 3410 = 6927, inside 4956 by 7009.
        for (int y : {0, 3477})
            for (int x : {0, 2445})
                frames << QRectF(x + 40, y + 40, 2430, 3410);
    }
    const qreal pen = ten ? 3 : 10;
    const qreal header = ten ? 160 : 1650;
    const qreal footer = ten ? 70 : 560;
    QColor light = accent.lighter(190);
    // Sheet 0 takes a fixed pale grey for its bands instead of a tint of its accent; its border
    // still uses the accent.
    if (index == 0)
        light = QColor(242, 242, 242);
    for (const QRectF &slot : frames) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(252, 252, 252));
        p.drawRect(slot);
        p.setBrush(light);
        p.drawRect(QRectF(slot.left(), slot.top(), slot.width(), header));
        p.drawRect(QRectF(slot.left(), slot.bottom() - footer, slot.width(), footer));
        // The border comes last so that the bands do not cover it. A stroke is centred on its
        // path, so the rectangle shrinks by half the pen width, 5 for a pen of 10, to keep the
        // whole line inside the slot.
        p.setPen(QPen(accent, pen));
        p.setBrush(Qt::NoBrush);
        p.drawRect(slot.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    }
    return img;
}

bool writeListModel(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Liste");
    const char *columns[] = {"lastname", "firstname", "custtype", "custid",
                             "country",  "structure", "comment",  "titre_communication"};
    lxw_col_t col = 0;
    for (const char *name : columns) {
        worksheet_write_string(sheet, 0, col, name, nullptr);
        worksheet_set_column(sheet, col, col, 22, nullptr);
        ++col;
    }
    // libxlsxwriter writes the file and frees the workbook on closing, so a path that cannot be
    // written shows up here and the book must not be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

// The list model filled for the demo: about forty EVT2025 participants, the
// custid forms that import (12, 12.0, 0012, A12, empty), and a sheet that
// holds only the heading row.
bool writeFilledList(const QString &path)
{
    // No folder is created here: main calls writeListModel first, and that makes the document
    // folder both files share.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        return false;
    // These headings repeat those of writeListModel in the same order. The column numbers used
    // below and the count of 8 in the loop depend on them.
    const char *columns[] = {"lastname", "firstname", "custtype", "custid",
                             "country",  "structure", "comment",  "titre_communication"};
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Participants");
    lxw_worksheet *empty = workbook_add_worksheet(book, "Vide");
    for (lxw_col_t c = 0; c < 8; ++c) {
        worksheet_write_string(sheet, 0, c, columns[c], nullptr);
        worksheet_write_string(empty, 0, c, columns[c], nullptr);
        worksheet_set_column(sheet, c, c, 22, nullptr);
    }
    const char *last[] = {"Ouédraogo", "Sawadogo", "Kaboré", "Traoré", "Diallo", "Koné", "Zongo", "Béranger"};
    const char *first[] = {"Aïcha", "Éric", "Noël", "Fatoumata", "Chloé", "Ibrahim", "Zoé", "François"};
    const char *types[] = {"PARTICIPANT", "VIP", "INTERVENANT", "ORGANISATEUR"};
    const char *countries[] = {"Burkina Faso", "Sénégal", "Côte d'Ivoire", "Mali", ""};
    const char *structures[] = {"Université Joseph Ki-Zerbo", "ONG Espérance", "", "Ministère de la Santé"};
    const char *comments[] = {"Major de promotion", "", "Membre du jury"};
    const char *titles[] = {"Énergies renouvelables", "", "Santé publique et nutrition"};
    // Row 0 holds the headings, so data starts at row 1 and i counts from 0. The lists have
    // different lengths, which varies the combinations from row to row.
    for (lxw_row_t r = 1; r <= 40; ++r) {
        const int i = static_cast<int>(r) - 1;
        worksheet_write_string(sheet, r, 0, last[i % 8], nullptr);
        // As 3 and 8 share no factor, the step still visits all eight first names, in the order 0,
        // 3, 6, 1, 4, 7, 2, 5. Full names repeat after eight rows, with other custid values.
        worksheet_write_string(sheet, r, 1, first[(i * 3) % 8], nullptr);
        worksheet_write_string(sheet, r, 2, types[i % 4], nullptr);
        // The first rows mix number and text cells on purpose: "0012" as a number would lose its
        // zeros. The row with i equal to 4 gets no custid cell, and later rows get 105 to 139.
        if (i == 0)
            worksheet_write_number(sheet, r, 3, 12, nullptr);
        else if (i == 1)
            worksheet_write_string(sheet, r, 3, "12.0", nullptr);
        else if (i == 2)
            worksheet_write_string(sheet, r, 3, "0012", nullptr);
        else if (i == 3)
            worksheet_write_string(sheet, r, 3, "A12", nullptr);
        else if (i != 4)
            worksheet_write_number(sheet, r, 3, 100 + i, nullptr);
        worksheet_write_string(sheet, r, 4, countries[i % 5], nullptr);
        worksheet_write_string(sheet, r, 5, structures[i % 4], nullptr);
        worksheet_write_string(sheet, r, 6, comments[i % 3], nullptr);
        worksheet_write_string(sheet, r, 7, titles[i % 3], nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs Qt's font system, which exists only once a QGuiApplication does, so this
    // precedes every image.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_resources <folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // Each step runs only while ok is true, so the first failure skips the rest and leaves the
    // files already written in place. The exit code is 2 for a missing argument, 1 for a failed
    // step and 0 otherwise.
    bool ok = QDir().mkpath(root.absolutePath());
    ok = ok && save(logo(512), root.filePath(QStringLiteral("images/zyv_logo.png")), "PNG");
    ok = ok && save(silhouette(400), root.filePath(QStringLiteral("images/PhotoID.png")), "PNG");
    ok = ok && save(silhouette(128), root.filePath(QStringLiteral("images/default_user_photo.png")), "PNG");
    ok = ok && save(locationPin(64), root.filePath(QStringLiteral("images/default_location.png")), "PNG");
    ok = ok && writeIco(root.filePath(QStringLiteral("icons/icon.ico")), {16, 32, 48, 256});
    for (int i = 0; ok && i <= 7; ++i)
        ok = save(badgeSheet(10, i), root.filePath(QStringLiteral("Template/badge10p%1.jpg").arg(i)), "JPG",
                  90);
    for (int i = 0; ok && i <= 5; ++i)
        ok =
            save(badgeSheet(4, i), root.filePath(QStringLiteral("Template/badge4p%1.jpg").arg(i)), "JPG", 90);
    ok = ok && writeListModel(root.filePath(QStringLiteral("document/certificat-liste.xlsx")));
    ok = ok && writeFilledList(root.filePath(QStringLiteral("document/certificat-liste-demo.xlsx")));
    if (!ok)
        std::fprintf(stderr, "make_resources: failed\n");
    return ok ? 0 : 1;
}
