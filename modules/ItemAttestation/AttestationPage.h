#pragma once
// One attestation page, without any window: the certificate template
// stretched to 2400 x 1697, the QR code (or the event QR image), the six text
// blocks and the signatory block. The page drawer shows nothing, writes no
// file and sends nothing but the image downloads.
//
//     attestation::PageSetup setup = ...;       // once per run
//     if (!attestation::checkPageSetup(setup, &error)) ...  // before any page
//     attestation::RunImages images(setup.timeout);         // once per run
//     for (each person) {
//         attestation::AttestationPage page;
//         if (!attestation::drawAttestationPage(setup, person, images, key, &page, &error)) ...
//     }
#include "modules/ItemAttestation/AttestationQr.h"
#include "modules/ItemAttestation/CertificatSettings.h"
#include "modules/net/CancelFlag.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <array>

namespace attestation
{

// An event image: the local file in the event's resources folder and its
// address under the service's eventitem address; the address is tried first.
struct ResourcePair {
    QString localPath;
    QString address;
};

// What every page of a run shares.
struct PageSetup {
    Descriptions texts;                     // as edited in the signatory dialog
    LineLimits nlines;                      // texte_nlines
    TemplateGeometry geometry;              // template_item
    std::vector<Signatory> signatories;     // the chosen ones, in signing order
    QImage templateImage;                   // certificatTemplateImageObj
    ResourcePair eventQr;                   // qrcodeDefautPath
    std::array<ResourcePair, 3> eSignePath; // e-signatures of signatories 1 to 3
    Json event;                             // EVENTDATA (its eventid goes in the QR code)
    QString checkAddressBase;               // before "?data=", see checkAddressBase()
    bool isAttestationTexte = true;         // draw the type block
    bool isAttestationTexte2 = true;        // the identity carries the second part
    bool isAttestationCustid = true;        // the participant ids are filled
    int timeout = 15;                       // seconds, per image download
};

// One person's entries of the run lists.
struct Person {
    QString name;   // attestationNom
    QString texte;  // attestationTexte: source of the type text
    QString texte2; // attestationTexte2: second part of the identity
    QString custid; // attestationCustid, as listed
};

// The finished page and the texts that go with it.
struct AttestationPage {
    QImage image;     // 2400 x 1697, ARGB32
    QString identity; // the identity text (sent, and names the file)
    QString typeText; // the type text before wrapping; empty without type block
    int bonus_pixel = 0;
    bool attestationQr = false; // the attestation QR code rather than the event QR image
    QString cipherText;         // of the attestation QR code
};

// The run's images: each address is fetched at most once per run, without
// the service's headers, and its local file is the fallback (a dead address
// would otherwise cost the time-out on every page). Fetched the one way
// every screen fetches event images (imaging::fetchEventImage).
class RunImages
{
public:
    // A raised `cancel` ends the fetch under way (the run stops).
    explicit RunImages(int timeoutSeconds = 15, net::CancelToken cancel = {})
        : m_timeout(timeoutSeconds), m_cancel(std::move(cancel))
    {
    }

    struct Result {
        QImage image;                 // null when neither source gave one
        bool localUnreadable = false; // the local file exists but is no image
    };
    Result image(const ResourcePair &pair);
    int downloads() const { return m_downloads; }

private:
    int m_timeout;
    net::CancelToken m_cancel;
    int m_downloads = 0;
    QHash<QString, Result> m_cache;
    QMutex m_mutex; // pages of one run may be drawn on several threads
};

// The checks made before the first page: a template, and a heading,
// description 2 and date line of one line each.
bool checkPageSetup(const PageSetup &setup, QString *error = nullptr);

// The page of one person. False, with a neutral text, when a font cannot
// be opened, a one-line text holds a line break, a local e-signature file is
// not an image or the QR code cannot be made.
bool drawAttestationPage(const PageSetup &setup, const Person &person, RunImages &images,
                         const KeySource &key, AttestationPage *out, QString *error = nullptr);

} // namespace attestation
