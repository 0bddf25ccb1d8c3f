#pragma once
// The attestation QR code: a scrambled payload (event id, participant id)
// in the service's check address. The service holds the same alphabet and
// reads the key inside the cipher text.
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace attestation
{

// all_caractere_secure: 71 characters, each one that an address and a
// phone's scanner keep as it is (letters, digits, "-._~" and "!*()$"), in the
// order the service uses. Never change one without the service. No "@" or
// ":": nothing stands between the host and "?", so a loose parser could take
// them for a user or a port.
QString allCaractereSecure();

// Draws one index in [0, bound), uniformly.
using KeySource = std::function<int(int bound)>;
// The operating system's secure random source.
KeySource systemKeySource();

struct Cipher {
    QString text; // key[0..2], the scrambled text, key[3..5]
    QString key;  // 6 characters of the alphabet
};

// Each character of the alphabet moves forward by the index of the key
// character of its position (modulo 6) in the alphabet; other characters
// stay as they are and still use up their key character.
Cipher encode_vigenere(const QString &text, const QString &alphabet,
                       const KeySource &key = systemKeySource());

// The participant id, trimmed, when it is made of ASCII digits 0-9 only:
// such a person gets the attestation QR code and their page is sent.
std::optional<QString> numericParticipantId(const QString &custid);

// "e=" event id "&c=" participant id "&a=c-c".
QString attestationPayload(const QString &eventid, const QString &custid);

// Scheme, host and port of the service's api address, e.g.
// "https://host" or "http://127.0.0.1:8765": what comes before "?data=".
QString checkAddressBase(const QString &apiAddress);
// The base, "?data=" and the cipher text, written raw.
QString checkAddress(const QString &base, const QString &cipherText);

constexpr int kQrSide = 240;
// The address as a QR code (level H, 10 pixels per module, quiet zone of 4),
// brought to 240 x 240 by nearest neighbour. Null, with a neutral text,
// when the address does not fit in a QR code.
QImage attestationQrImage(const QString &address, QString *error = nullptr);

} // namespace attestation
