#include "modules/imaging/ScaledDecode.h"

#include <QBuffer>
#include <QImageReader>

namespace imaging
{

namespace
{

bool readScaled(QImageReader &reader, const QSize &size, QImage *image, QString *error, const QString &what)
{
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    *image = reader.read();
    if (!image->isNull() && size.isValid() && !size.isEmpty() && image->size() != size)
        *image = image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image->isNull()) {
        if (error)
            *error = what + QStringLiteral(" (") + reader.errorString() + QLatin1Char(')');
        return false;
    }
    return true;
}

} // namespace

bool decodeImageScaled(const QByteArray &bytes, const QSize &size, QImage *image, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readScaled(reader, size, image, error,
                      QStringLiteral("Désolé, la réponse n'est pas une image lisible"));
}

bool loadImageScaled(const QString &path, const QSize &size, QImage *image, QString *error)
{
    QImageReader reader(path);
    return readScaled(reader, size, image, error, QStringLiteral("Désolé, image illisible : ") + path);
}

} // namespace imaging
