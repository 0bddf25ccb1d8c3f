/*
 * Draws an attestation page in layers on one canvas: stretched template, QR picture, text blocks,
 * signature images, then signatory texts. For each drawing step the canvas is moved into a
 * RasterPage and taken back afterwards, so it must be reassigned before its next use. The text
 * layout has to precede the signatory block, which is placed with the bonus_pixel it yields.
 * RunImages carries the downloaded or local pictures from page to page.
 */
#include "modules/ItemAttestation/AttestationPage.h"

#include "modules/ItemAttestation/PageLayout.h"
#include "modules/imaging/EventImage.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/RasterPage.h"
#include "modules/records/JsonText.h"

#include <QFileInfo>
#include <QPainter>

namespace attestation
{

namespace
{

constexpr int kEventQrSide = 230;

const QColor kBlack(0, 0, 0);

// Pastes `image` over the page by its alpha, so that a transparent
// e-signature or event QR image leaves the template visible.
void pasteByAlpha(QImage &canvas, const QImage &image, int x, int y)
{
    if (image.isNull())
        return;
    // From here until the reassignment below `canvas` is moved from, so a return in between would
    // lose the page.
    RasterPage page(std::move(canvas)); // the page's pixels, not a copy
    page.pasteOver(image, x, y);
    canvas = page.image();
}

void drawLines(RasterPage &page, const std::vector<PlacedLine> &lines)
{
    for (const PlacedLine &line : lines)
        page.text(line.x, line.y, line.text, line.font, kBlack);
}

// True means a fault was found, the reverse of the check functions, which is why checkPageSetup
// negates it.
bool lineFault(const QString &text, const char *name, QString *error)
{
    if (!hasLineBreak(text))
        return false;
    if (error)
        *error = QStringLiteral("Le texte %1 doit tenir sur une ligne : retirez-en les sauts de "
                                "ligne.")
                     .arg(QLatin1String(name));
    return true;
}

} // namespace

RunImages::Result RunImages::image(const ResourcePair &pair)
{
    // The line break keeps the two parts apart: without it "a" with "bc" and "ab" with "c" would
    // share one entry.
    const QString key = pair.address + QLatin1Char('\n') + pair.localPath;
    // Held through the download as well, so a second thread asking for the same image waits and
    // then finds it in the cache instead of fetching it again. Requests for other images wait too.
    QMutexLocker lock(&m_mutex);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    Result r;
    if (!pair.address.isEmpty()) {
        ++m_downloads;
        r.image = imaging::fetchEventImage(pair.address, m_timeout, QSize(), nullptr, m_cancel);
    }
    // Tried when there is no address or the fetch gave nothing. A local file that does not exist
    // is not reported as unreadable; the result is then just a null image.
    if (r.image.isNull() && !pair.localPath.isEmpty() && QFileInfo::exists(pair.localPath))
        r.localUnreadable = !imaging::loadImage(pair.localPath, &r.image);
    // Null and unreadable results are stored too, so later pages get the same answer without
    // another attempt.
    m_cache.insert(key, r);
    return r;
}

bool checkPageSetup(const PageSetup &setup, QString *error)
{
    if (setup.templateImage.isNull()) {
        if (error)
            *error = QStringLiteral("Le modèle de l'attestation est absent.");
        return false;
    }
    // Evaluation stops at the first fault, so `error` names the first offending text in this
    // order.
    return !lineFault(setup.texts.description0, "Description 0", error) &&
           !lineFault(setup.texts.description2, "Description 2", error) &&
           !lineFault(setup.texts.description_date, "Date", error);
}

bool drawAttestationPage(const PageSetup &setup, const Person &person, RunImages &images,
                         const KeySource &key, AttestationPage *out, QString *error)
{
    // Repeated for each page, so a null template never reaches the scaling below.
    if (!checkPageSetup(setup, error))
        return false;
    const TemplateGeometry &g = setup.geometry;
    // The proportions are deliberately ignored: the later coordinates assume the fixed page size,
    // whatever the size of the template picture.
    QImage canvas =
        setup.templateImage.scaled(kPageWidth, kPageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);

    // QR code: the attestation code for a numeric participant id, else the
    // event's own QR image, else nothing.
    const int qrX = g.border_size + 5;
    // Empty in two cases, when the run does not use participant ids and when this person's id is
    // not numeric; both lead to the event's own QR image.
    const std::optional<QString> custid =
        setup.isAttestationCustid ? numericParticipantId(person.custid) : std::nullopt;
    out->attestationQr = bool(custid);
    // `out` may still hold the previous person's page, whose cipher text would otherwise stay
    // beside an event QR image.
    out->cipherText.clear();
    if (custid) {
        const QString eventid = QString::fromStdString(records::jsonText(setup.event, "eventid"));
        out->cipherText =
            encode_vigenere(attestationPayload(eventid, *custid), allCaractereSecure(), key).text;
        const QImage code = attestationQrImage(checkAddress(setup.checkAddressBase, out->cipherText), error);
        if (code.isNull())
            return false;
        pasteByAlpha(canvas, code, qrX, g.qrcode_y);
    } else {
        // A null image here is no failure: the page is simply drawn without a QR picture, whereas
        // an attestation code that cannot be made ends the page.
        const QImage qr = images.image(setup.eventQr).image;
        if (!qr.isNull())
            pasteByAlpha(
                canvas,
                qr.scaled(kEventQrSide, kEventQrSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), qrX,
                g.qrcode_y);
    }

    TextBlocksInput texts;
    texts.texts = setup.texts;
    texts.identity = identityText(person.name, setup.isAttestationTexte2 ? person.texte2 : QString());
    texts.withTypeBlock = setup.isAttestationTexte;
    // Without the type block the text stays empty, and the same empty text is handed back in
    // `out`.
    texts.typeText = setup.isAttestationTexte ? typeText(person.texte) : QString();
    texts.y_up = g.y_up;
    texts.border_size = g.border_size;
    texts.nlines = setup.nlines;
    TextBlocksLayout layout;
    // Only computes positions; the lines are drawn below, and bonus_pixel is used further down for
    // the signatures and their texts.
    if (!layoutTextBlocks(texts, &layout, error))
        return false;
    {
        RasterPage page(std::move(canvas));
        if (custid) {
            const RasterFont caption = RasterFont::open(QStringLiteral("arialbi.ttf"), 20, error);
            if (!caption.isValid())
                return false;
            // The caption starts at the bottom edge of the attestation code, kQrSide below its
            // top, and is not drawn under an event QR image.
            page.text(qrX, g.qrcode_y + kQrSide, QStringLiteral("authentifiez avec ZYV"), caption, kBlack);
        }
        drawLines(page, layout.lines);
        canvas = page.image();
    }

    // Signatory block: e-signatures first, the texts over them.
    std::vector<int> chosen;
    for (const Signatory &s : setup.signatories)
        chosen.push_back(s.k);
    // Box i belongs to signatory i because `chosen` follows the same order. Position and number
    // differ: with signatories 1 and 3 chosen, i = 1 has k = 3 and takes eSignePath[2].
    const std::vector<SignatoryBox> boxes = signatoryBoxes(chosen, g.border_size);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Signatory &s = setup.signatories[i];
        // k counts from 1, so it is checked here before k - 1 is used as an index; a number
        // outside the array just gets no image.
        if (!s.cachet || s.k < 1 || s.k > int(setup.eSignePath.size()))
            continue;
        const RunImages::Result sig = images.image(setup.eSignePath[size_t(s.k - 1)]);
        // An unreadable local file stops the page, while an image that neither source provides
        // only leaves that signature out.
        if (sig.localUnreadable) {
            if (error)
                *error = QStringLiteral("L'image de signature du signataire %1 est illisible :\n%2")
                             .arg(s.k)
                             .arg(setup.eSignePath[size_t(s.k - 1)].localPath);
            return false;
        }
        if (sig.image.isNull())
            continue;
        // The rectangle is computed from the image's own size, and the scaling follows it exactly.
        // An empty rectangle is skipped, as there is nothing to paste.
        const QRect r = signatureRect(boxes, i, sig.image.size(), g.y_up, layout.bonus_pixel);
        if (r.width() > 0 && r.height() > 0)
            pasteByAlpha(canvas, sig.image.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         r.x(), r.y());
    }
    std::vector<PlacedLine> signatoryLines;
    if (!layoutSignatoryTexts(setup.signatories, g, !setup.texts.description_date.isEmpty(),
                              layout.bonus_pixel, &signatoryLines, error))
        return false;
    RasterPage page(std::move(canvas));
    drawLines(page, signatoryLines);
    // The image is set only on success. After a false return, `out` may hold the new cipher text
    // beside an older picture, so it should be read only when the result is true.
    out->image = page.image();
    out->identity = texts.identity;
    out->typeText = texts.typeText;
    out->bonus_pixel = layout.bonus_pixel;
    return true;
}

} // namespace attestation
