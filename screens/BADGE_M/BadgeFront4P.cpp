/*
 * Draws one badge front for the large format in three steps: the top band, the middle band of the
 * mode, then the footer image if there is one. Long names go through wrapped, which gets word and
 * blank pieces from chunks and fills lines by character count, not by pixel width. Event images go
 * through scaled, which keeps one copy per image at its drawn size. Calls made while a
 * RasterPage::Shared lives must not depend on the face, so the participant block and the badge
 * number are drawn outside such scopes.
 */
#include "screens/BADGE_M/BadgeFront4P.h"

#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/RasterPage.h"
#include "modules/imaging/TextRules.h"

#include <QVector>

#include <deque>

namespace badge
{

namespace
{

const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kDateBlue(0, 0, 250), kPlaceBlue(0, 0, 255),
    kPurple(102, 0, 102), kFree(100, 0, 100), kWhite(255, 255, 255);

// Names and the event name are laid out at these widths, in characters.
constexpr int kEventNameWidth = 33;
constexpr int kNameWidth = 20;
constexpr int kTitleLength = 30;
// Extra pixels between the lines of a multi-line text.
constexpr int kLineSpacing = 10;

bool isBlank(uint c)
{
    // The ASCII white space only: a no-break space keeps its words together.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isLetter(uint c)
{
    // Accented letters and other scripts count too, so a hyphen after É can end a piece.
    return QChar::isLetter(c);
}

// One piece of text for wrapped: a run of blanks, or a word or part of one. It holds code points,
// so its size counts a character beyond the 16-bit range once.
struct Chunk {
    QVector<uint> text;
    bool blank = false;
};

// Runs of blanks, and words; a word is also cut after each hyphen that stands
// between two letters (JEAN-|BAPTISTE-|EMMANUEL).
std::deque<Chunk> chunks(const QVector<uint> &text)
{
    std::deque<Chunk> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Each pass takes at least one character, so no piece is empty and the loop ends.
        Chunk c;
        c.blank = isBlank(text[i]);
        if (c.blank) {
            for (; i < n && isBlank(text[i]); ++i)
                c.text.append(uint(' '));
        } else {
            while (i < n && !isBlank(text[i])) {
                c.text.append(text[i]);
                // Computed before i moves on, because it looks at both neighbours in the whole
                // text. A-B-C gives A-, B- and C, while A--B stays whole since neither hyphen has
                // a letter on both sides.
                const bool hyphenBreak =
                    text[i] == '-' && i > 0 && isLetter(text[i - 1]) && i + 1 < n && isLetter(text[i + 1]);
                ++i;
                if (hyphenBreak)
                    break;
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace

std::unique_ptr<FrontDrawer> makeFourPerPageFront(QString *error)
{
    auto drawer = std::make_unique<Front4P>();
    if (!drawer->open(error))
        return nullptr;
    return drawer;
}

bool Front4P::open(QString *error)
{
    const struct {
        RasterFont *font;
        const char *file;
        int size;
    } fonts[] = {{&m_eventName, "arial.ttf", 120},  {&m_eventCode, "arial.ttf", 140},
                 {&m_contact, "arial.ttf", 60},     {&m_date, "arial.ttf", 100},
                 {&m_place, "arial.ttf", 80},       {&m_name, "arial.ttf", 100},
                 {&m_customerId, "arial.ttf", 70},  {&m_type, "arialbd.ttf", 160},
                 {&m_freeText, "arialbd.ttf", 180}, {&m_number, "arialbd.ttf", 400}};
    for (const auto &f : fonts) {
        *f.font = RasterFont::open(QString::fromLatin1(f.file), f.size, error);
        if (!f.font->isValid())
            return false;
    }
    return true;
}

QStringList Front4P::wrapped(const QString &text, int width)
{
    QStringList lines;
    // With no room a word would never be consumed and the loop below would not end.
    if (width < 1)
        return lines;
    std::deque<Chunk> rest = chunks(text.toUcs4());
    while (!rest.empty()) {
        // Reached at the start of each line, so a blank run that did not fit on the previous line
        // is dropped here.
        if (rest.front().blank) {
            rest.pop_front();
            continue;
        }
        std::vector<Chunk> line;
        int length = 0;
        // At width 20, JEAN-BAPTISTE EMMANUEL takes pieces of 5, 8 and 1 characters, then stops
        // since 14 + 8 exceeds 20. The trailing blank is trimmed below and EMMANUEL starts the
        // next line.
        while (!rest.empty() && length + rest.front().text.size() <= width) {
            length += rest.front().text.size();
            line.push_back(std::move(rest.front()));
            rest.pop_front();
        }
        // A piece longer than a whole line fills what is left of this one.
        if (!rest.empty() && rest.front().text.size() > width) {
            Chunk &big = rest.front();
            // At width 20, a 25-letter word after "AB " gives 17 letters to this line and leaves 8
            // for the next.
            const int room = width - length;
            if (room > 0) {
                Chunk head;
                head.blank = big.blank;
                head.text = big.text.mid(0, room);
                // At least one character stays, as the piece is longer than the width and the room
                // is at most the width.
                big.text.remove(0, room);
                line.push_back(std::move(head));
            }
        }
        while (!line.empty() && line.back().blank)
            line.pop_back();
        if (line.empty())
            continue;
        QVector<uint> joined;
        for (const Chunk &c : line)
            joined += c.text;
        lines << QString::fromUcs4(joined.constData(), joined.size());
    }
    return lines;
}

QString Front4P::titleLine(const nlohmann::ordered_json *row)
{
    const QString titre = fieldText(row, "titre");
    QString line;
    // The separator stays when grade is empty. It counts in the cut: a 10-character titre leaves
    // 17 characters for grade.
    if (!titre.isEmpty())
        line = titre + QStringLiteral(" | ") + fieldText(row, "grade");
    else
        line = fieldText(row, "city");
    return imaging::firstCharacters(line, kTitleLength);
}

const QImage &Front4P::scaled(const QImage &source, QSize size, QImage *cache, qint64 *key)
{
    // A source with another cache key replaces the kept copy. One already at the drawn size, as
    // fitEventImages leaves the header and footer, shares its pixels instead of being resampled.
    // Callers check the source for null first.
    if (cache->isNull() || *key != source.cacheKey() || cache->size() != size) {
        *cache = source.size() == size ? source : imaging::resized(source, size.width(), size.height());
        *key = source.cacheKey();
    }
    return *cache;
}

void Front4P::centredText(RasterPage &page, qreal left, qreal band, qreal top, const QString &text,
                          const RasterFont &font, const QColor &color)
{
    // A multi-line text (the free text is typed in a multi-line field) has
    // no single width: each line is centred by itself.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int pitch = RasterPage::linePitch(font, kLineSpacing);
    // An empty line still takes one pitch, so blank lines typed in the text keep their place.
    for (int k = 0; k < lines.size(); ++k)
        page.text(centred(left, band, font.textLength(lines[k]).value_or(0)), top + k * pitch, lines[k], font,
                  color);
}

bool Front4P::draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context,
                   QString *error)
{
    Q_UNUSED(error);
    const int x = origin.x(), y = origin.y();
    {
        const RasterPage::Shared shared(page);
        if (!context.images.header.isNull())
            page.paste(scaled(context.images.header, QSize(2400, 1600), &m_header, &m_headerKey), x + 55,
                       y + 55);
        else
            eventBlock(page, x, y, context);
    }

    if (context.freeBadge)
        freeBlock(page, x, y, face, context);
    else
        participantBlock(page, x, y, face);

    if (!context.images.footer.isNull()) {
        const RasterPage::Shared shared(page);
        page.paste(scaled(context.images.footer, QSize(2400, 550), &m_footer, &m_footerKey), x + 55,
                   y + 2930);
    }
    return true;
}

void Front4P::eventBlock(RasterPage &page, int x, int y, const DrawContext &context)
{
    const nlohmann::ordered_json &ev = context.event;
    const QStringList name = wrapped(imaging::upperCased(fieldText(ev, "eventname")), kEventNameWidth);
    // Lines are 170 pixels apart from y + 120: a third one starts at y + 460, above the logo at y
    // + 650.
    for (int n = 0; n < name.size(); ++n)
        page.text(centred(x, 2470, m_eventName.textLength(name[n]).value_or(0)), y + 120 + 170 * n, name[n],
                  m_eventName, kBlack);
    if (!context.images.logo.isNull())
        page.paste(scaled(context.images.logo, logoPasteSize(), &m_logo, &m_logoKey), x + 200, y + 650);
    page.text(x + 900, y + 670, fieldText(ev, "event"), m_eventCode, kRed);
    page.text(x + 900, y + 910, QStringLiteral("Tel : ") + fieldText(ev, "phone"), m_contact, kBlack);
    page.text(x + 900, y + 1010, QStringLiteral("Email : ") + fieldText(ev, "email"), m_contact, kBlack);
    page.text(x + 900, y + 1150, fieldText(ev, "eventdate"), m_date, kDateBlue);
    page.text(x + 200, y + 1350, fieldText(ev, "city") + QStringLiteral(", ") + fieldText(ev, "country"),
              m_place, kPlaceBlue);
}

void Front4P::participantBlock(RasterPage &page, int x, int y, const Face &face)
{
    // The row is null when makeStock draws faces without a record; each field then reads as empty.
    const nlohmann::ordered_json *row = face.row;
    centredText(page, x, 2470, y + 1670, imaging::upperCased(fieldText(row, "custtype")), m_type, kRed);
    page.paste(face.picture, x + 120, y + 1970, 850, 850);
    // The last name keeps its place however many lines the first name takes.
    const QString first =
        wrapped(imaging::upperCased(fieldText(row, "firstname")), kNameWidth).join(QLatin1Char('\n'));
    const QString last =
        wrapped(imaging::upperCased(fieldText(row, "lastname")), kNameWidth).join(QLatin1Char('\n'));
    page.multilineText(x + 1010, y + 1970, first, m_name, kPurple, kLineSpacing);
    page.multilineText(x + 1010, y + 2220, last, m_name, kPurple, kLineSpacing);
    page.text(x + 1010, y + 2500, titleLine(row), m_name, kPurple);
    page.text(x + 1010, y + 2700, imaging::upperCased(fieldText(row, "country")), m_name, kPurple);
    page.text(x + 2000, y + 2820, QStringLiteral("#") + fieldText(row, "custid"), m_customerId, kPurple);
}

void Front4P::freeBlock(RasterPage &page, int x, int y, const Face &face, const DrawContext &context)
{
    {
        const RasterPage::Shared shared(page);
        centredText(page, x, 2470, y + 1800, imaging::upperCased(context.freeText), m_freeText, kFree);
        page.ellipse(QRectF(QPointF(x + 500, y + 2100), QPointF(x + 1900, y + 2850)), kFree);
    }
    const QString number = QString::number(qint64(face.position) + 1);
    // A band of 2400 centres the number on x + 1200, the middle of the ellipse; the 2470 used for
    // the text would shift it 35 pixels right.
    page.text(centred(x, 2400, m_number.textLength(number).value_or(0)), y + 2250, number, m_number, kWhite);
}

} // namespace badge
