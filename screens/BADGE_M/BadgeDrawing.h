#pragma once
// What a badge's drawing needs, shared read-only by every sheet of a run, and
// the text rules of the badge fields.
#include <QImage>
#include <QString>
#include <nlohmann/json.hpp>

namespace badge
{

// The event's images for this run; a null image is absent and not drawn.
struct EventImages {
    QImage header;  // front header
    QImage header2; // back header
    QImage footer;  // front footer
    QImage footer2; // back footer
    QImage logo;    // event logo, fetched once per run; used without a header
};

struct DrawContext {
    nlohmann::ordered_json event; // EVENTDATA
    bool freeBadge = false;       // checkboxBadgeLibre
    QString freeText;             // badgeTexte1, plain text
    EventImages images;
    QImage defaultPhoto; // c_PhotoIDDefault, decoded
    QString makerPhone;  // credit block of the backs
    QString makerWebsite;
};

// One badge: its selection entry and, in participant mode, its record.
struct Face {
    int position = 0;                            // i: the shown row, or badge number - 1
    const nlohmann::ordered_json *row = nullptr; // nullptr in free-badge mode
    QImage picture; // front: the photo; back: the QR image (or the default photo)
};

// A field as text: missing or null give an empty text, numbers their decimal form.
QString fieldText(const nlohmann::ordered_json *record, const char *key);
QString fieldText(const nlohmann::ordered_json &record, const char *key);
// Upper-cased, then cut after n characters.
QString upperCut(const QString &text, int n);

// An event image stretched once and kept: it is drawn at the same size on
// every badge of a run. Gives the same pixels as a stretched paste.
// One per drawer (a drawer belongs to one thread).
class ScaledOnce
{
public:
    const QImage &of(const QImage &source, int w, int h)
    {
        if (m_image.isNull() || m_key != source.cacheKey() || m_image.size() != QSize(w, h)) {
            m_image = source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_key = source.cacheKey();
        }
        return m_image;
    }

private:
    QImage m_image;
    qint64 m_key = 0;
};

} // namespace badge
