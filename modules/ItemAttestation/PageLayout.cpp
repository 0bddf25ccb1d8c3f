/*
 * Computes where the texts and signatures of a page go and draws nothing itself. Lines are
 * measured in their font to find their left edge, then appended to a list, from the heading down
 * to the signatories. layoutTextBlocks has to run first: its bonus_pixel, the height gained from
 * blocks of fewer than three lines, is what layoutSignatoryTexts and signatureRect need to move up
 * by the same amount. A failure stops the work at once, and the list may then hold the lines
 * placed so far.
 */
#include "modules/ItemAttestation/PageLayout.h"

#include "modules/ItemAttestation/TextWrap.h"

#include <algorithm>

namespace attestation
{

namespace
{

bool openFont(const char *file, int size, RasterFont *font, QString *error)
{
    *font = RasterFont::open(QString::fromLatin1(file), size, error);
    return font->isValid();
}

// An unmeasurable text and one with a line break fail alike, with the same message; *width is then
// left as it was.
bool measure(const RasterFont &font, const QString &text, qreal *width, QString *error)
{
    const std::optional<qreal> w = font.textLength(text);
    if (!w || hasLineBreak(text)) {
        if (error)
            *error = QStringLiteral("Le texte « %1 » doit tenir sur une ligne.").arg(text);
        return false;
    }
    *width = *w;
    return true;
}

// Centred on the whole page width.
bool centred(const QString &text, const RasterFont &font, qreal y, std::vector<PlacedLine> *out,
             QString *error)
{
    qreal w = 0;
    if (!measure(font, text, &w, error))
        return false;
    out->push_back({text, font, (kPageWidth - w) / 2, y});
    return true;
}

// A wrapped block whose first line is raised 12 pixels per extra line; the
// number of its lines in *n.
bool block(const QString &text, const char *file, int size, int maxLines, bool reduction, int width, int top,
           int spacing, std::vector<PlacedLine> *out, int *n, QString *error)
{
    RasterFont font;
    WrappedText wrapped;
    if (!openFont(file, size, &font, error) ||
        !wrap_text_by_pixel_width(text, font, width, maxLines, reduction, &wrapped, error))
        return false;
    *n = wrapped.lines.size();
    // Wrapping may have shrunk the font, so the line step follows the size returned, not the one
    // asked for. Three lines at size 38 with spacing 5 start at top - 24, top + 19 and top + 62.
    const int s = wrapped.font.pixelSize();
    for (int p = 0; p < *n; ++p)
        if (!centred(wrapped.lines[p], wrapped.font, top - 12 * (*n - 1) + p * (s + spacing), out, error))
            return false;
    return true;
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.startsWith(QString::fromUtf8(w)))
            return true;
    return false;
}

} // namespace

QString identityText(const QString &name, const QString &secondPart)
{
    QString text = name + QStringLiteral(", ") + secondPart;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString typeText(const QString &source)
{
    QString text = source;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The lower-case, trimmed copy serves the comparison alone; the text returned keeps its own
    // case and outer blanks.
    const QString probe = text.trimmed().toLower();
    if (startsWithAny(probe, {"comité", "comite", "secrétariat", "secretariat"}))
        return QStringLiteral("Membre du ") + text;
    if (startsWithAny(probe, {"rapporteur", "moderateur", "modérateur"}))
        return text + QStringLiteral(" de session");
    return text;
}

bool layoutTextBlocks(const TextBlocksInput &in, TextBlocksLayout *out, QString *error)
{
    out->lines.clear();
    const int width = kPageWidth - 2 * in.border_size;
    RasterFont font;
    if (!openFont("BRUSHSCI.TTF", 60, &font, error) ||
        !centred(in.texts.description0, font, in.y_up, &out->lines, error))
        return false;

    int n = 0;
    if (!block(in.identity, "comicz.ttf", 50, in.nlines.identity_nlines, true, width, in.y_up + 85, 5,
               &out->lines, &n, error))
        return false;
    out->identityLines = n;
    // Each line short of three lifts what follows by 15 pixels, and the lifts add up. With one
    // identity line (30), two description lines (15) and one type line (30), the bonus is 75 and
    // description2 lands at y_up + 445. A block of more than three lines makes its share negative
    // and pushes the rest down.
    int bonus = 15 * (3 - n);

    // An empty description leaves the bonus alone, so the later blocks keep the places they would
    // have under a three-line description.
    if (!in.texts.description1.isEmpty()) {
        if (!block(in.texts.description1, "arial.ttf", 40, in.nlines.description1_nlines, false, width,
                   in.y_up + 240 - bonus, 7, &out->lines, &n, error))
            return false;
        bonus += 15 * (3 - n);
    }
    if (in.withTypeBlock) {
        if (!block(in.typeText, "comicz.ttf", 50, in.nlines.titre_nlines, true, width, in.y_up + 385 - bonus,
                   5, &out->lines, &n, error))
            return false;
        bonus += 15 * (3 - n);
    }
    if (!openFont("arial.ttf", 40, &font, error) ||
        !centred(in.texts.description2, font, in.y_up + 520 - bonus, &out->lines, error))
        return false;
    if (!in.texts.description_date.isEmpty()) {
        if (!openFont("ariali.ttf", 40, &font, error) ||
            !centred(in.texts.description_date, font, in.y_up + 590 - bonus, &out->lines, error))
            return false;
    }
    // Set on success alone, so a caller must not read it after a false return.
    out->bonus_pixel = bonus;
    return true;
}

std::vector<SignatoryBox> signatoryBoxes(const std::vector<int> &chosen, int border_size)
{
    std::vector<SignatoryBox> boxes;
    const int num = int(chosen.size());
    if (num <= 0)
        return boxes;
    // Exact division, then cut toward zero.
    const int box_width = int(double(kPageWidth - 2 * border_size) / num);
    // With a margin of 100 and three signatories, box_width is 733 and the left edges are 350, 883
    // and 1616.
    for (int i = 1; i <= num; ++i) {
        // The edges start at 150 whatever the margin; the first box 200 further.
        const int marge = box_width * (i - 1) + 150 + (i == 1 ? 200 : 0);
        boxes.push_back({chosen[size_t(i - 1)], marge, box_width});
    }
    return boxes;
}

QRect signatureRect(const std::vector<SignatoryBox> &boxes, size_t i, const QSize &size, int y_up,
                    int bonus_pixel)
{
    const SignatoryBox &box = boxes[i];
    const int band = 320;
    // An image without area has no proportions to keep; it gets a rectangle of zero width, which
    // also avoids dividing by zero below.
    if (size.width() <= 0 || size.height() <= 0)
        return QRect(box.marge, y_up + 650 - bonus_pixel, 0, band);
    int w = int(double(size.width()) / size.height() * band);
    int h = band;
    // The boxes overlap (the first starts 200 further), so the room of a
    // signature is what lies between its centre and the midpoints to its
    // neighbours' centres, or the page's edges.
    auto centre = [&boxes](size_t j) { return boxes[j].marge + boxes[j].box_width / 2.0; };
    const double c = centre(i);
    const double left = i > 0 ? (centre(i - 1) + c) / 2 : 0.0;
    const double right = i + 1 < boxes.size() ? (c + centre(i + 1)) / 2 : double(kPageWidth);
    // The signature stays centred, so the nearer limit counts on both sides. In the three boxes
    // above, the first centre is 716.5 and the midpoint to the second is 983, which leaves a room
    // of 533. A 600 x 200 image, 960 wide at full height, is cut to 533 x 178.
    const double room = 2 * std::min(c - left, right - c);
    if (w > room) {
        w = std::max(0, int(room));
        h = qRound(double(w) * size.height() / size.width());
    }
    const int x = int(box.marge + double(box.box_width - w) / 2);
    // A reduced signature is also centred in the height of the band: one 178 high starts 71 pixels
    // lower.
    return QRect(x, y_up + 650 - bonus_pixel + (band - h) / 2, w, h);
}

bool layoutSignatoryTexts(const std::vector<Signatory> &signatories, const TemplateGeometry &geometry,
                          bool hasDate, int bonus_pixel, std::vector<PlacedLine> *out, QString *error)
{
    std::vector<int> chosen;
    for (const Signatory &s : signatories)
        chosen.push_back(s.k);
    const std::vector<SignatoryBox> boxes = signatoryBoxes(chosen, geometry.border_size);
    auto inBox = [&](const SignatoryBox &box, const QString &text, const RasterFont &font, qreal y) {
        qreal w = 0;
        if (!measure(font, text, &w, error))
            return false;
        out->push_back({text, font, box.marge + (box.box_width - w) / 2, y});
        return true;
    };
    // signatoryBoxes keeps the order of its input, so box i belongs to signatory i.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Signatory &s = signatories[i];
        RasterFont title, name, profile;
        if (!openFont("arial.ttf", 35, &title, error) || !openFont("arialbd.ttf", 35, &name, error) ||
            !openFont("ariali.ttf", 28, &profile, error))
            return false;
        // The title drops by 60 pixels when there is a date line above it.
        const int titleY = geometry.y_up + (hasDate ? 660 : 600) - bonus_pixel;
        if (!inBox(boxes[i], s.titre, title, titleY) ||
            !inBox(boxes[i], s.nom, name, geometry.y_down - 35 - 32 * s.profil.size()))
            return false;
        // Profile lines are stacked upward from the bottom, last line first, so the block ends at
        // the same height whatever its length. With two lines they sit at y_down - 62 and y_down -
        // 30, and the name above them at y_down - 99.
        for (int p = 0; p < s.profil.size(); ++p)
            if (!inBox(boxes[i], s.profil[s.profil.size() - 1 - p], profile, geometry.y_down - 30 - 32 * p))
                return false;
    }
    return true;
}

} // namespace attestation
