/*
 * Turns participant records into the JSON text of their QR codes, and shifts texts round an
 * alphabet, forward to encipher and backward to decipher. The record calls differ in how they pick
 * rows, but all end in entryAt, which settles the id, joins the name and assembles the text. A
 * record that cannot be used throws ParticipantQrError, while the cipher reports failure in the
 * CipherAnswer it returns. Both directions run the same loop with a shift from keyShift, so
 * deciphering needs the same alphabet and a key with the same remainder.
 */
#include "modules/HomeItem/ParticipantQr.h"

#include "modules/HomeItem/ZyvWindowBase.h"

#include <QVector>

#include <cmath>
#include <limits>

using nlohmann::ordered_json;

namespace
{

const QString kCodingFailed = QStringLiteral(" Sorry ... Impossible to prform this coding \n");
const QString kDecodingFailed = QStringLiteral(" Sorry ... Impossible to prform this decoding \n");
const QString kCodingDone = QStringLiteral("Coding performed successfuly using CAESAR CIPHER STYLE !!! \n");
const QString kDecodingDone =
    QStringLiteral("Decoding performed successfuly using CAESAR CIPHER STYLE !!! \n");

// A value as the user would recognise it in a message, on one line.
QString shown(const ordered_json &value)
{
    QString s = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                  : QString::fromStdString(value.dump());
    for (QChar &c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    }
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("…");
    return s;
}

// JSON string escapes: only the quote, the backslash and control characters;
// everything else, accents included, stays as itself.
void appendJsonString(QString &out, const QString &s)
{
    out += QLatin1Char('"');
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
}

// A decimal integer text: optional sign, digits, blanks around. Calls
// digit(d) for each digit from the most significant; false when malformed.
template <typename DigitFn> bool readDecimal(const QString &text, bool *negative, DigitFn digit)
{
    // Blanks are dropped only at the ends: " -42 " reads as -42, while "4 2" and "- 42" are
    // refused at the inner blank.
    const QString t = text.trimmed();
    int i = 0;
    *negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        *negative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i) {
        const ushort u = t[i].unicode();
        // Only ASCII digits count, so a decimal point or an exponent makes the text malformed.
        // Digits before the bad one have already been handed over, so a caller must drop its
        // running value when the result is false.
        if (u < '0' || u > '9')
            return false;
        if (!digit(static_cast<int>(u - '0')))
            return false;
    }
    return true;
}

// "ligne 3 : " before a record's failure; nothing for a lone record.
QString lineOf(long long position)
{
    return position < 0 ? QString() : QStringLiteral("ligne %1 : ").arg(position + 1);
}

const ordered_json &field(const ordered_json &record, const char *key, long long position)
{
    if (!record.is_object() || !record.contains(key))
        throw ParticipantQrError(
            QStringLiteral("%1le champ « %2 » manque").arg(lineOf(position), QLatin1String(key)));
    return record.at(key);
}

QString textField(const ordered_json &record, const char *key, long long position)
{
    const ordered_json &v = field(record, key, position);
    if (!v.is_string())
        throw ParticipantQrError(
            QStringLiteral("%1le champ « %2 » n'est pas un texte").arg(lineOf(position), QLatin1String(key)));
    return QString::fromStdString(v.get<std::string>());
}

// The id is settled first, and one normalised value goes into both the text and Entry::custid: a
// record holding "007" yields 7 in each, so a file named after the entry agrees with its QR code.
ParticipantQr::Entry entryAt(const ordered_json &record, const QString &event, long long position)
{
    const ordered_json &id = field(record, "custid", position);
    ParticipantQr::Entry e;
    try {
        e.custid = ParticipantQr::normalisedCustId(id);
    } catch (const ParticipantQrError &error) {
        throw ParticipantQrError(lineOf(position) + error.message());
    }
    const QString name =
        textField(record, "firstname", position) + QLatin1Char(' ') + textField(record, "lastname", position);
    QString &t = e.text;
    t.reserve(64 + event.size() + name.size());
    // The blanks after the colons and commas belong to the fixed form; ordered_json's dump()
    // leaves them out by default. Braces, quotes and blanks are enciphered too, so the alphabet
    // has to contain them or the text is refused.
    t += QLatin1String("{\"tool\": \"zyv\", \"custid\": ");
    t += QString::number(e.custid);
    t += QLatin1String(", \"event\": ");
    appendJsonString(t, event);
    t += QLatin1String(", \"name\": ");
    appendJsonString(t, name);
    t += QLatin1Char('}');
    return e;
}

// Records by position, from either a table or a plain list.
struct Rows {
    // One pointer is set and the other null; a null list means the table is read. Both are
    // borrowed from the caller for the length of the call.
    const std::vector<ordered_json> *list = nullptr;
    const RecordTable *table = nullptr;
    std::size_t size() const { return list ? list->size() : table->rowCount(); }
    const ordered_json &at(std::size_t i) const { return list ? (*list)[i] : table->row(i); }
};

std::vector<ParticipantQr::Entry> byList(const Rows &rows, const std::vector<long long> &positions,
                                         const QString &event)
{
    std::vector<ParticipantQr::Entry> out;
    out.reserve(positions.size());
    for (const long long p : positions) {
        if (p < 0 || static_cast<unsigned long long>(p) >= rows.size())
            throw ParticipantQrError(QStringLiteral("la ligne %1 n'existe pas (la liste compte %2 lignes)")
                                         .arg(p + 1)
                                         .arg(static_cast<qulonglong>(rows.size())));
        // A throw from entryAt drops the entries collected so far, so a caller gets one entry for
        // each position, in step with its list, or none.
        out.push_back(entryAt(rows.at(static_cast<std::size_t>(p)), event, p));
    }
    return out;
}

QStringList byRange(const Rows &rows, std::pair<long long, long long> tranche, const QString &event)
{
    QStringList out;
    if (rows.size() == 0)
        return out;
    // Both ends are clamped to the rows instead of refused: with 5 rows, (-2, 9) gives positions 0
    // to 4 and (3, 1) gives none. A bad record inside the range still throws.
    const long long last = std::min<long long>(tranche.second, static_cast<long long>(rows.size()) - 1);
    for (long long p = std::max<long long>(tranche.first, 0); p <= last; ++p)
        out << entryAt(rows.at(static_cast<std::size_t>(p)), event, p).text;
    return out;
}

QStringList textsOf(const std::vector<ParticipantQr::Entry> &entries)
{
    QStringList out;
    out.reserve(static_cast<int>(entries.size()));
    for (const auto &e : entries)
        out << e.text;
    return out;
}

// Moves each character k places round the alphabet. Over ABCDE with key 7, k is 2 and D at index 3
// goes to (3 + 2) % 5 = 0, which is A; backward, k becomes 5 - 2 = 3 and A returns to D.
ParticipantQr::CipherAnswer shift(const QString &alphabet, const ordered_json &key, const QString &text,
                                  bool forward)
{
    ParticipantQr::CipherAnswer a;
    const auto fail = [&a, forward](const QString &why) {
        a.error = why;
        a.message = (forward ? kCodingFailed : kDecodingFailed) + why + QLatin1Char('\n');
        return a;
    };
    // Full code points, not UTF-16 units: a character beyond U+FFFF takes one place in the
    // alphabet and is shifted as a whole.
    const QVector<uint> alpha = alphabet.toUcs4();
    const int n = alpha.size();
    // Tested before the key, since keyShift would refuse a modulus of 0 with a message blaming the
    // key.
    if (n == 0)
        return fail(QStringLiteral("the alphabet is empty"));
    int k = 0;
    QString error;
    if (!ParticipantQr::keyShift(key, n, &k, &error))
        return fail(error);
    if (!forward)
        k = (n - k) % n;
    const QVector<uint> in = text.toUcs4();
    QVector<uint> out(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const uint c = in[i];
        const int p = alpha.indexOf(c);
        if (p < 0) {
            const QString code = QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
            const QString ch = (c < 0x20 || c == 0x7f)
                                   ? code
                                   : QStringLiteral("'%1' (%2)").arg(QString::fromUcs4(&c, 1), code);
            a.refused = c;
            return fail(
                QStringLiteral("character %1 at position %2 is not in the alphabet").arg(ch).arg(i + 1));
        }
        out[i] = alpha[(p + k) % n];
    }
    // An empty input gets here with ok true and an empty text, so callers must test ok, not the
    // text.
    a.text = QString::fromUcs4(out.constData(), out.size());
    a.message = forward ? kCodingDone : kDecodingDone;
    a.ok = true;
    return a;
}

} // namespace

qint64 ParticipantQr::normalisedCustId(const Record &custid)
{
    const auto refuse = [&custid]() {
        return ParticipantQrError(
            QStringLiteral("l'identifiant « %1 » n'est pas un nombre entier").arg(shown(custid)));
    };
    // is_number_integer is also true for unsigned values, so they are excluded here and get the
    // range test below. The JSON parser stores non-negative integers as unsigned, so ordinary ids
    // take that branch.
    if (custid.is_number_integer() && !custid.is_number_unsigned())
        return custid.get<qint64>();
    if (custid.is_number_unsigned()) {
        const auto v = custid.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw refuse();
        return static_cast<qint64>(v);
    }
    if (custid.is_number_float()) {
        // Cut toward zero before the range test: 118.9 becomes 118 and -3.7 becomes -3. The test
        // is a negated "in range", so NaN, which fails both comparisons, is refused too.
        const double t = std::trunc(custid.get<double>());
        // 2^63 itself does not fit.
        if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
            throw refuse();
        return static_cast<qint64>(t);
    }
    if (custid.is_string()) {
        bool negative = false;
        quint64 v = 0;
        // 2^63, one more than the largest qint64, because the sign is applied last and the
        // smallest qint64 has that magnitude.
        const quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1;
        const bool ok =
            readDecimal(QString::fromStdString(custid.get<std::string>()), &negative, [&v, limit](int d) {
                // Tests before multiplying that v * 10 + d stays within limit. With v at
                // 922337203685477580, a digit 8 lands exactly on 2^63 and passes, while 9 lowers
                // the bound to 922337203685477579 and is refused.
                if (v > (limit - static_cast<quint64>(d)) / 10)
                    return false;
                v = v * 10 + static_cast<quint64>(d);
                return true;
            });
        if (!ok || (!negative && v == limit))
            throw refuse();
        return negative ? static_cast<qint64>(0 - v) : static_cast<qint64>(v);
    }
    throw refuse();
}

QString ParticipantQr::qrImageFileName(const QString &event, qint64 custid)
{
    return event + QStringLiteral("-Cust-") + QString::number(custid) + QStringLiteral(".png");
}

// Position -1 keeps the line number out of any error message.
ParticipantQr::Entry ParticipantQr::participantQrEntry(const Record &record, const QString &event)
{
    return entryAt(record, event, -1);
}

QString ParticipantQr::participantQrText(const Record &record, const QString &event)
{
    return entryAt(record, event, -1).text;
}

QStringList ParticipantQr::_getCustDataByTrancheList_(const std::vector<Record> &custdata,
                                                      const std::vector<long long> &tranche_list,
                                                      const QString &event)
{
    return textsOf(byList(Rows{&custdata, nullptr}, tranche_list, event));
}

QStringList ParticipantQr::_getCustDataByTrancheList_(const RecordTable &custdata,
                                                      const std::vector<long long> &tranche_list,
                                                      const QString &event)
{
    return textsOf(byList(Rows{nullptr, &custdata}, tranche_list, event));
}

std::vector<ParticipantQr::Entry>
ParticipantQr::entriesByTrancheList(const RecordTable &custdata, const std::vector<long long> &tranche_list,
                                    const QString &event)
{
    return byList(Rows{nullptr, &custdata}, tranche_list, event);
}

QStringList ParticipantQr::_getCustData_(const std::vector<Record> &custdata,
                                         std::pair<long long, long long> tranche, const QString &event)
{
    return byRange(Rows{&custdata, nullptr}, tranche, event);
}

QStringList ParticipantQr::_getCustData_(const RecordTable &custdata, std::pair<long long, long long> tranche,
                                         const QString &event)
{
    return byRange(Rows{nullptr, &custdata}, tranche, event);
}

// *shift is written only on success, and error may be null. Modulo 62, key 65 gives 3 and key -3
// gives 59.
bool ParticipantQr::keyShift(const Record &key, int modulus, int *shift, QString *error)
{
    const auto refuse = [error]() {
        if (error)
            *error = QStringLiteral("the key is not a whole number");
        return false;
    };
    if (modulus <= 0)
        return refuse();
    const long long m = modulus;
    long long r = 0;
    // Tested before is_number_integer, which also accepts unsigned values; read as long long, a
    // key past 2^63 would turn negative and give another remainder.
    if (key.is_number_unsigned()) {
        r = static_cast<long long>(key.get<std::uint64_t>() % static_cast<std::uint64_t>(m));
    } else if (key.is_number_integer()) {
        r = key.get<long long>() % m;
    } else if (key.is_number_float()) {
        // NaN and the infinities have no remainder (and no integer form).
        const double value = key.get<double>();
        if (!std::isfinite(value))
            return refuse();
        // fmod is exact, so even keys past 2^63 reduce to the right remainder.
        r = static_cast<long long>(std::fmod(std::trunc(value), static_cast<double>(m)));
    } else if (key.is_string()) {
        // Reduced digit by digit: a key of any length works.
        bool negative = false;
        // Kept below m after each digit, and m comes from an int, so acc * 10 + d stays well
        // inside a long long. For "125" modulo 62, acc goes 1, 12, then 125 % 62 = 1.
        long long acc = 0;
        if (!readDecimal(QString::fromStdString(key.get<std::string>()), &negative, [&acc, m](int d) {
                acc = (acc * 10 + d) % m;
                return true;
            }))
            return refuse();
        r = negative ? -acc : acc;
    } else {
        return refuse();
    }
    r %= m;
    // The C++ remainder takes the sign of the dividend, so a negative key leaves r between -(m -
    // 1) and 0; adding m once is enough.
    if (r < 0)
        r += m;
    *shift = static_cast<int>(r);
    return true;
}

ParticipantQr::CipherAnswer ParticipantQr::encryptWith(const QString &alphabet, const Record &key,
                                                       const QString &text)
{
    return shift(alphabet, key, text, true);
}

ParticipantQr::CipherAnswer ParticipantQr::decryptWith(const QString &alphabet, const Record &key,
                                                       const QString &text)
{
    return shift(alphabet, key, text, false);
}

// The alphabet comes from the window's settings, so a change of alpha_num between enciphering and
// deciphering changes the result.
ParticipantQr::CipherAnswer ParticipantQr::_encryptCaesarCipher_(const ZyvWindowBase &w, const Record &key,
                                                                 const QString &data_to_code)
{
    return encryptWith(w.settings.alpha_num, key, data_to_code);
}

ParticipantQr::CipherAnswer ParticipantQr::_decryptCaesarCipher_(const ZyvWindowBase &w, const Record &key,
                                                                 const QString &data_to_decode)
{
    return decryptWith(w.settings.alpha_num, key, data_to_decode);
}
