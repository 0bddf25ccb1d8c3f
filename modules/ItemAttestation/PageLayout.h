#pragma once
// Where every text of an attestation page goes: the six text blocks with the
// shift bonus_pixel, and the signatory block. Plain functions over measured
// fonts; the page drawer draws what they place.
#include "modules/ItemAttestation/CertificatSettings.h"
#include "modules/imaging/RasterFont.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace attestation
{

constexpr int kPageWidth = 2400;
constexpr int kPageHeight = 1697;

// One line of text: left edge at x, top of the font's ascent at y.
struct PlacedLine {
    QString text;
    RasterFont font;
    qreal x = 0;
    qreal y = 0;
};

// The person's display name, ", " and the second part, line feeds made
// blanks (the separator stays when the second part is empty).
QString identityText(const QString &name, const QString &secondPart);
// Line feeds made blanks, then "Membre du " before a committee or
// secretariat, " de session" after a rapporteur or moderator.
QString typeText(const QString &source);

struct TextBlocksInput {
    Descriptions texts;
    QString identity;
    QString typeText;
    bool withTypeBlock = true; // isAttestationTexte
    int y_up = 0;
    int border_size = 0;
    LineLimits nlines;
};

struct TextBlocksLayout {
    std::vector<PlacedLine> lines; // heading, identity, description 1, type, description 2, date
    int bonus_pixel = 0;           // as the signatory block reads it
    int identityLines = 0;
};

// False with a neutral text when a font cannot be opened or a one-line
// text holds a line break.
bool layoutTextBlocks(const TextBlocksInput &in, TextBlocksLayout *out, QString *error = nullptr);

struct SignatoryBox {
    int k = 0;         // choisi
    int marge = 0;     // left edge
    int box_width = 0; // every box alike
};

// One box per chosen signatory, left to right; none when nothing is chosen.
std::vector<SignatoryBox> signatoryBoxes(const std::vector<int> &chosen, int border_size);

// The e-signature of box i for an image of `size`: 320 high, centred in the
// box, its top at y_up + 650 - bonus_pixel. One that would reach past the
// midpoint to a neighbouring box's centre, or past the page's edge, is made
// narrower, keeping its proportions, and stays centred on the same point of
// the page: no two signatures overlap.
QRect signatureRect(const std::vector<SignatoryBox> &boxes, size_t i, const QSize &size, int y_up,
                    int bonus_pixel);

// Title, name and profile lines of every box, centred in their box.
bool layoutSignatoryTexts(const std::vector<Signatory> &signatories, const TemplateGeometry &geometry,
                          bool hasDate, int bonus_pixel, std::vector<PlacedLine> *out,
                          QString *error = nullptr);

} // namespace attestation
