#pragma once
// The four-per-page badge front, a quarter of a 4956 x 7009 sheet: a top band
// (the event's header image, or the event block with the name wrapped over
// centred lines), a middle band (the participant block with names wrapped
// over several lines, or a free text and a number in an ellipse) and, in
// both modes, the event's footer image.
#include "screens/BADGE_M/BadgeFront.h"

#include "modules/imaging/RasterFont.h"

#include <QImage>
#include <QStringList>

namespace badge
{

class Front4P : public FrontDrawer
{
public:
    // Opens the fonts; false with a French text when one cannot be opened.
    bool open(QString *error);

    QSize photoSize() const override { return QSize(850, 850); }
    // The event logo of the event block (decoded at that size it stays sharp).
    static QSize logoPasteSize() { return QSize(600, 600); }
    QSize logoSize() const override { return logoPasteSize(); }

    bool draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context,
              QString *error) override;

    // Wrapping at `width` characters (code points): white space becomes
    // blanks, words are cut at blanks and after a hyphen between letters,
    // lines are filled greedily, a longer word is cut to fill the line,
    // blanks at both ends of a line are dropped. No word, no line.
    static QStringList wrapped(const QString &text, int width);
    // The line under the names: "titre | grade", else the city, else empty;
    // its first 30 characters, not upper-cased.
    static QString titleLine(const nlohmann::ordered_json *row);
    // Left end of a text of `width` centred in a band of `band` pixels
    // starting at `left` (exact division; a wider text starts left of it).
    static qreal centred(qreal left, qreal band, qreal width) { return left + (band - width) / 2; }

private:
    void eventBlock(RasterPage &page, int x, int y, const DrawContext &context);
    void participantBlock(RasterPage &page, int x, int y, const Face &face);
    void freeBlock(RasterPage &page, int x, int y, const Face &face, const DrawContext &context);
    // Each line of the text centred by itself, one pitch apart.
    static void centredText(RasterPage &page, qreal left, qreal band, qreal top, const QString &text,
                            const RasterFont &font, const QColor &color);
    // The run's images stretched once per drawer rather than once per badge.
    const QImage &scaled(const QImage &source, QSize size, QImage *cache, qint64 *key);

    RasterFont m_eventName, m_eventCode, m_contact, m_date, m_place; // arial.ttf
    RasterFont m_name, m_customerId;                                 // arial.ttf
    RasterFont m_type, m_freeText, m_number;                         // arialbd.ttf
    QImage m_header, m_footer, m_logo;
    qint64 m_headerKey = 0, m_footerKey = 0, m_logoKey = 0;
};

} // namespace badge
