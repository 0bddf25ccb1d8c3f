#include "modules/pdf/JpegPagePdf.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <vector>

namespace pdf
{

namespace
{

QByteArray number(qreal value)
{
    return QByteArray::number(value, 'f', 4);
}

} // namespace

bool writeJpegPagePdf(const QImage &picture, const QString &path, qreal dpi, int quality, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (picture.isNull() || dpi <= 0)
        return fail(QStringLiteral("Page vide : %1").arg(path));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));

    std::vector<qint64> offsets; // of objects 1..n
    auto object = [&](const QByteArray &body) {
        offsets.push_back(file.pos());
        file.write(QByteArray::number(qint64(offsets.size())) + " 0 obj\n" + body + "\nendobj\n");
    };
    const qreal width = picture.width() * 72.0 / dpi, height = picture.height() * 72.0 / dpi;
    file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + ' ' + number(height) +
           "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
    const QByteArray content = "q " + number(width) + " 0 0 " + number(height) + " 0 0 cm /Im0 Do Q";
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");

    // The picture's stream: its length is known only once it is encoded.
    offsets.push_back(file.pos());
    file.write("5 0 obj\n<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(picture.width()) +
               " /Height " + QByteArray::number(picture.height()) +
               " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 6 0 R >>\nstream\n");
    const qint64 start = file.pos();
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    bool written = false;
    if (picture.hasAlphaChannel()) { // laid over white, as on paper
        QImage opaque(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, picture);
        written = writer.write(opaque);
    } else {
        written = writer.write(picture);
    }
    if (!written)
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, writer.errorString()));
    const qint64 length = file.pos() - start;
    file.write("\nendstream\nendobj\n");
    object(QByteArray::number(length));

    const qint64 xref = file.pos();
    QByteArray table =
        "xref\n0 " + QByteArray::number(qint64(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(qint64(offsets.size()) + 1) +
             " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    file.write(table);
    if (!file.commit())
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    return true;
}

} // namespace pdf
