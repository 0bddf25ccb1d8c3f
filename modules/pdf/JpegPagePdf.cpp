/*
 * Writes a one-page PDF by hand around a JPEG stream. begin() puts down the header, objects 1 to 4
 * and the opening of object 5, the picture; the encoder then adds its bytes band by band, and
 * commit() closes the stream and writes its length, the cross-reference table and the trailer.
 * Each object's offset is noted as it is reached, so objects must be written in the order of their
 * numbers. A failure on an open page cancels the file, after which write() and commit() are
 * refused.
 */
#include "modules/pdf/JpegPagePdf.h"

#include "modules/imaging/JpegRowWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <vector>

namespace pdf
{

namespace
{

// Fixed notation, since PDF numbers have no exponent form.
QByteArray number(qreal value)
{
    return QByteArray::number(value, 'f', 4);
}

// Rows laid over white at a time when the picture has transparency.
constexpr int kOpaqueBand = 64;

// The file being written: a QSaveFile, synced to the disk on commit, or,
// for a file read again at once and then removed, a temporary file beside
// it, renamed on commit and left to the system's own writing.
class PageFile
{
public:
    // Selects which of the two members below is in use, so it must not change between open() and
    // commit(); setSynced() sees to that.
    bool synced = true;

    QFileDevice &device() { return synced ? static_cast<QFileDevice &>(m_saved) : m_draft; }
    bool open(const QString &path)
    {
        if (synced) {
            m_saved.setFileName(path);
            return m_saved.open(QIODevice::WriteOnly);
        }
        const QFileInfo target(path);
        // The draft lies in the target's own folder, so the rename does not have to cross file
        // systems.
        m_draft.setFileTemplate(
            target.dir().filePath(QStringLiteral(".~") + target.fileName() + QStringLiteral(".XXXXXX")));
        return m_draft.open();
    }
    // QSaveFile drops its temporary file by itself once cancelled; the draft is removed here.
    void cancel()
    {
        if (synced) {
            m_saved.cancelWriting();
            return;
        }
        m_draft.close();
        m_draft.remove();
    }
    // The writes of the PDF's own structure are not checked one by one, so an error among them,
    // such as a full disk, turns into false here.
    bool commit(const QString &path, QString *why)
    {
        if (synced) {
            if (m_saved.commit())
                return true;
            *why = m_saved.errorString();
            return false;
        }
        // A write that failed on the way left its error.
        if (!m_draft.flush() || m_draft.error() != QFileDevice::NoError) {
            *why = m_draft.errorString();
            cancel();
            return false;
        }
        m_draft.close();
        // QFile::rename does not replace an existing file, so in this mode `path` must be free;
        // QSaveFile replaces what is there.
        if (!QFile::rename(m_draft.fileName(), path)) {
            *why = QStringLiteral("renommage impossible");
            m_draft.remove();
            return false;
        }
        // Only after the rename: until then the draft is still to be deleted with its object.
        m_draft.setAutoRemove(false);
        return true;
    }

private:
    QSaveFile m_saved;
    QTemporaryFile m_draft;
};

} // namespace

struct JpegPagePdf::Impl {
    QString path;
    PageFile page;
    QFileDevice &file() { return page.device(); }
    // Declared after `page`, so it is destroyed first, while the device it was given still exists.
    imaging::JpegRowWriter jpeg;
    std::vector<qint64> offsets; // of objects 1..n
    qint64 streamStart = 0;
    bool open = false;

    // The number is the object's place in `offsets`: the first call writes object 1. References
    // such as "3 0 R" in the bodies count on that order.
    void object(const QByteArray &body)
    {
        offsets.push_back(file().pos());
        file().write(QByteArray::number(qint64(offsets.size())) + " 0 obj\n" + body + "\nendobj\n");
    }

    // Returns false so that callers can return its result directly. Cancels only a file that was
    // really opened.
    bool fail(const QString &reason, QString *error)
    {
        if (open)
            page.cancel();
        open = false;
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, reason);
        return false;
    }
};

JpegPagePdf::JpegPagePdf() : d(new Impl) {}

JpegPagePdf::~JpegPagePdf()
{
    if (d->open)
        d->page.cancel();
}

void JpegPagePdf::setSynced(bool synced)
{
    if (!d->open)
        d->page.synced = synced;
}

bool JpegPagePdf::open(const QString &path, const QSize &size, qreal dpi, int quality, QString *error)
{
    if (!begin(path, size, dpi, error))
        return false;
    QString reason;
    if (!d->jpeg.start(&d->file(), size, quality, dpi, &reason))
        return d->fail(reason, error);
    return true;
}

bool JpegPagePdf::open(const QString &path, const imaging::JpegRows &stock, const std::vector<bool> &drawn,
                       QString *error)
{
    if (!begin(path, stock.size(), stock.dpi(), error))
        return false;
    QString reason;
    if (!d->jpeg.start(&d->file(), stock, drawn, &reason))
        return d->fail(reason, error);
    return true;
}

// Everything before the picture's bytes.
bool JpegPagePdf::begin(const QString &path, const QSize &size, qreal dpi, QString *error)
{
    d->path = path;
    if (size.isEmpty() || dpi <= 0) {
        if (error)
            *error = QStringLiteral("Page vide : %1").arg(path);
        return false;
    }
    if (!d->page.open(path))
        return d->fail(d->file().errorString(), error);
    // Set after the file opened, so the fail() above has nothing to cancel.
    d->open = true;

    // PDF points, 72 to the inch: 827 x 1169 pixels at 100 dpi give 595.44 x 841.68.
    const qreal width = size.width() * 72.0 / dpi, height = size.height() * 72.0 / dpi;
    // The bytes above 127 in the second line mark the file as binary for programs that copy it.
    d->file().write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    d->object("<< /Type /Catalog /Pages 2 0 R >>");
    d->object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    d->object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + ' ' + number(height) +
              "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
    // PDF draws an image in a unit square; this matrix stretches it to the whole page.
    const QByteArray content = "q " + number(width) + " 0 0 " + number(height) + " 0 0 cm /Im0 Do Q";
    d->object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");

    // The picture's stream: its length is known only once it is encoded.
    d->offsets.push_back(d->file().pos());
    // Not through object(), which would close it at once. The length is a reference to object 6,
    // written by commit().
    d->file().write(
        "5 0 obj\n<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(size.width()) +
        " /Height " + QByteArray::number(size.height()) +
        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 6 0 R >>\nstream\n");
    d->streamStart = d->file().pos();
    return true;
}

bool JpegPagePdf::write(const QImage &band, int from, int rows, QString *error)
{
    if (!d->open)
        return d->fail(QStringLiteral("fichier non ouvert"), error);
    QString reason;
    if (!d->jpeg.write(band, from, rows, &reason))
        return d->fail(reason, error);
    return true;
}

bool JpegPagePdf::commit(QString *error)
{
    if (!d->open)
        return d->fail(QStringLiteral("fichier non ouvert"), error);
    QString reason;
    // The encoder must have put out its last bytes before the length is taken.
    if (!d->jpeg.finish(&reason))
        return d->fail(reason, error);
    const qint64 length = d->file().pos() - d->streamStart;
    // The line break before "endstream" is not part of the stream, hence not of the length.
    d->file().write("\nendstream\nendobj\n");
    d->object(QByteArray::number(length));

    const qint64 xref = d->file().pos();
    // One more than the objects, for the free entry 0: six objects give 7.
    const QByteArray count = QByteArray::number(qint64(d->offsets.size()) + 1);
    QByteArray table = "xref\n0 " + count + "\n0000000000 65535 f \n";
    // Readers find entries by position, so each must be exactly 20 bytes: ten digits, a space,
    // five digits, a space, the letter, a space and the line break.
    for (qint64 offset : d->offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + count + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
             "\n%%EOF\n";
    d->file().write(table);
    // From here the page file cleans up after itself, and the destructor must not cancel it again.
    d->open = false;
    QString why;
    if (!d->page.commit(d->path, &why)) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(d->path, why);
        return false;
    }
    return true;
}

bool writeJpegPagePdf(const QImage &picture, const QString &path, qreal dpi, int quality, QString *error)
{
    if (picture.isNull() || dpi <= 0) {
        if (error)
            *error = QStringLiteral("Page vide : %1").arg(path);
        return false;
    }
    JpegPagePdf page;
    if (!page.open(path, picture.size(), dpi, quality, error))
        return false;
    if (!picture.hasAlphaChannel()) {
        const QImage rows = picture.format() == QImage::Format_RGB32
                                ? picture
                                : picture.convertToFormat(QImage::Format_RGB32);
        return page.write(rows, 0, rows.height(), error) && page.commit(error);
    }
    // Laid over white, as on paper, a few rows at a time.
    QImage band(picture.width(), kOpaqueBand, QImage::Format_RGB32);
    // A picture 150 rows high goes out as bands of 64, 64 and 22 rows.
    for (int top = 0; top < picture.height(); top += kOpaqueBand) {
        const int rows = qMin(kOpaqueBand, picture.height() - top);
        // The band is reused, and without this the rows before would show through transparent
        // pixels.
        band.fill(Qt::white);
        {
            // The inner scope ends the painter before the band's pixels are read.
            QPainter p(&band);
            p.drawImage(QPoint(0, 0), picture, QRect(0, top, picture.width(), rows));
        }
        if (!page.write(band, 0, rows, error))
            return false;
    }
    return page.commit(error);
}

} // namespace pdf
