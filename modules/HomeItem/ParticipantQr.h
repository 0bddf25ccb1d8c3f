#pragma once
// Participant QR texts and the character-shift cipher that hides them. The
// texts, the alphabet and the key are shared with the service and the QR
// readers, so their exact form matters byte for byte.
#include "modules/records/RecordTable.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>
#include <vector>

class ZyvWindowBase;

// A record that cannot give its QR text, or a position outside the records.
class ParticipantQrError : public std::runtime_error
{
public:
    explicit ParticipantQrError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

class ParticipantQr
{
public:
    using Record = nlohmann::ordered_json;

    // The answer of the cipher: `text` is empty whenever `ok` is false, and
    // `error` then holds the one-line description that ends `message`.
    struct CipherAnswer {
        QString text;
        QString message;
        bool ok = false;
        QString error;
        // The first character outside the alphabet, when that is why it failed; 0 otherwise.
        uint refused = 0;
    };

    // One participant's QR text with the id it carries.
    struct Entry {
        qint64 custid = 0;
        QString text;
    };

    // The one form of a participant id, used for the QR text, the image file
    // name and the image address: an integer as is, a number cut toward zero,
    // a text of a decimal integer (sign and surrounding blanks allowed, leading
    // zeros dropped). Anything else throws ParticipantQrError.
    static qint64 normalisedCustId(const Record &custid);
    // "EV24-Cust-118.png".
    static QString qrImageFileName(const QString &event, qint64 custid);

    // {"tool": "zyv", "custid": 7, "event": "EV24", "name": "Jean Dupont"},
    // written by hand: the member order is fixed and non-ASCII stays raw.
    static Entry participantQrEntry(const Record &record, const QString &event);
    static QString participantQrText(const Record &record, const QString &event);

    // Texts of the records at the given positions, in the order given
    // (repeats kept). Throws ParticipantQrError, with no partial result, for a
    // position outside the records or a record that cannot give a text.
    static QStringList _getCustDataByTrancheList_(const std::vector<Record> &custdata,
                                                  const std::vector<long long> &tranche_list,
                                                  const QString &event);
    static QStringList _getCustDataByTrancheList_(const RecordTable &custdata,
                                                  const std::vector<long long> &tranche_list,
                                                  const QString &event);
    // The same with the ids, for callers that name files after them.
    static std::vector<Entry> entriesByTrancheList(const RecordTable &custdata,
                                                   const std::vector<long long> &tranche_list,
                                                   const QString &event);
    // Texts of the records from first to last position inclusive; positions
    // past the end give nothing, first > last gives an empty list.
    static QStringList _getCustData_(const std::vector<Record> &custdata,
                                     std::pair<long long, long long> tranche, const QString &event);
    static QStringList _getCustData_(const RecordTable &custdata, std::pair<long long, long long> tranche,
                                     const QString &event);

    // The key's shift in 0 .. modulus - 1: an integer, a number cut toward
    // zero, or a text of a decimal integer of any length (sign and surrounding
    // blanks allowed). False, with a one-line description, otherwise.
    static bool keyShift(const Record &key, int modulus, int *shift, QString *error = nullptr);

    // Shift every character by the key over the window's alpha_num.
    static CipherAnswer _encryptCaesarCipher_(const ZyvWindowBase &w, const Record &key,
                                              const QString &data_to_code);
    static CipherAnswer _decryptCaesarCipher_(const ZyvWindowBase &w, const Record &key,
                                              const QString &data_to_decode);
    // The same over a given alphabet.
    static CipherAnswer encryptWith(const QString &alphabet, const Record &key, const QString &text);
    static CipherAnswer decryptWith(const QString &alphabet, const Record &key, const QString &text);
};
