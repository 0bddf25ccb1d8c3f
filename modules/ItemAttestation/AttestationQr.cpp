/*
 * Makes the QR code of one page in steps the caller chains: a payload built from two ids,
 * scrambled under a six-character key, put behind the service's base address and drawn as an image
 * of fixed size. No state is kept between calls. Randomness enters through the KeySource alone, so
 * replaying the same indices gives the same cipher text.
 */
#include "modules/ItemAttestation/AttestationQr.h"

#include "modules/imaging/QrImage.h"

#include <QRandomGenerator>
#include <QUrl>

#include <limits>

namespace attestation
{

QString allCaractereSecure()
{
    return QStringLiteral("c!R)v8oTjQAX3tCSaxng$kfIFJds49qM7-i(2_1rYDK5lLGO*uH~yU.Pe0NhEzZVBpW6wmb");
}

KeySource systemKeySource()
{
    return [](int bound) {
        // Rejection sampling keeps every index equally likely.
        const quint32 n = quint32(bound);
        // The largest multiple of n that fits: for n = 10 it is 4294967290, so the last six values
        // are redrawn. The bound must be above zero, as it divides here.
        const quint32 limit = std::numeric_limits<quint32>::max() - std::numeric_limits<quint32>::max() % n;
        quint32 v;
        do {
            v = QRandomGenerator::system()->generate();
        } while (v >= limit);
        return int(v % n);
    };
}

Cipher encode_vigenere(const QString &text, const QString &alphabet, const KeySource &key)
{
    const int n = alphabet.size();
    Cipher out;
    int shift[6];
    for (int &s : shift) {
        s = key(n);
        out.key += alphabet.at(s);
    }
    QString scrambled;
    scrambled.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const int at = alphabet.indexOf(text.at(i));
        // In a 10-character alphabet, index 8 with shift 5 wraps to 13 % 10 = 3.
        scrambled += at < 0 ? text.at(i) : alphabet.at((at + shift[i % 6]) % n);
    }
    out.text = out.key.left(3) + scrambled + out.key.mid(3);
    return out;
}

std::optional<QString> numericParticipantId(const QString &custid)
{
    const QString id = custid.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    // Compared by code, since QChar::isDigit would also accept the digits of other scripts.
    for (const QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return id;
}

QString attestationPayload(const QString &eventid, const QString &custid)
{
    return QStringLiteral("e=") + eventid + QStringLiteral("&c=") + custid + QStringLiteral("&a=c-c");
}

QString checkAddressBase(const QString &apiAddress)
{
    const QUrl url(apiAddress);
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

QString checkAddress(const QString &base, const QString &cipherText)
{
    return base + QStringLiteral("?data=") + cipherText;
}

QImage attestationQrImage(const QString &address, QString *error)
{
    imaging::QrImage code;
    if (!imaging::QrImage::encode(address.toLatin1(), &code, error))
        return QImage();
    // Fast transformation picks existing pixels, so no grey appears at the module edges.
    return code.toImage(10, 4).scaled(kQrSide, kQrSide, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace attestation
