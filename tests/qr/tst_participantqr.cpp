// Participant QR texts and the character-shift cipher, over the alphabet that
// the settings put on a window.
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/platform/CredentialStore.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using nlohmann::ordered_json;

// QTest::addColumn and QFETCH keep values by their Qt metatype, so the JSON type has to be
// declared before the first data table that has a column of it. The macro specialises a Qt
// template, which is why it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(ordered_json)

namespace
{

// These four texts are compared character for character, spelling, leading blank and line feed
// included. A failure message is one of the first two followed by a description and another line
// feed, so changing a text here only makes sense together with the code that produces it.
const QString kCodingFailed = QStringLiteral(" Sorry ... Impossible to prform this coding \n");
const QString kDecodingFailed = QStringLiteral(" Sorry ... Impossible to prform this decoding \n");
const QString kCodingDone = QStringLiteral("Coding performed successfuly using CAESAR CIPHER STYLE !!! \n");
const QString kDecodingDone =
    QStringLiteral("Decoding performed successfuly using CAESAR CIPHER STYLE !!! \n");
// Kept as text because thirty digits do not fit a 64-bit integer. A key in this form can only be
// reduced from its digits, not by converting it to a number first.
const char kLongKey[] = "123456789012345678901234567890"; // ≡ 84 (mod 161)

// Builds one record with the fields in an order different from that of the QR text, plus an e-mail
// that must not appear in the text. The fields are JSON values rather than strings, so that a test
// can pass null, a boolean or a number where a text is expected.
ordered_json person(ordered_json custid, ordered_json first, ordered_json last)
{
    ordered_json r = ordered_json::object();
    r["lastname"] = std::move(last); // the record's own order must not matter
    r["email"] = "x@example.org";
    r["custid"] = std::move(custid);
    r["firstname"] = std::move(first);
    return r;
}

// Row i has id 100 + i and the names "Pi" and "Ni", so a text shows which row it came from:
// position 3 gives id 103 and "P3 N3". The range and position tests count on exactly ten rows.
std::vector<ordered_json> tenPeople()
{
    std::vector<ordered_json> v;
    for (int i = 0; i < 10; ++i)
        v.push_back(person(100 + i, "P" + std::to_string(i), "N" + std::to_string(i)));
    return v;
}

// The text expected for row i of tenPeople(), written out by hand so that it does not depend on
// the code under test. The second arg() fills both places marked %2. The event is fixed, so
// callers must ask for "EV24".
QString textOf(int i)
{
    return QStringLiteral("{\"tool\": \"zyv\", \"custid\": %1, \"event\": \"EV24\", \"name\": \"P%2 N%2\"}")
        .arg(100 + i)
        .arg(i);
}

} // namespace

// Tests the cipher first, then the texts made from records, then the ways of choosing rows. All
// cipher tests but one share the window filled once by initTestCase(). The text tests need no
// window: they build their own records and compare with textOf() or with literal bytes. Most cases
// sit in a _data() function, which Qt Test runs before the function of the same name, calling the
// latter once per row.
class tst_participantqr : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    ZyvWindowBase m_w;
    // The alphabet as code points, so that an index is a cipher position. Indexing the QString
    // would count UTF-16 units instead.
    QVector<uint> m_alpha;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Both variables are set before Data_() runs, so that whatever it derives from them points
        // into the temporary folder and not into the profile of the person running the tests.
        qputenv("APPDATA", m_tmp.filePath("appdata").toUtf8());
        qputenv("USERPROFILE", m_tmp.filePath("profile").toUtf8());
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        HomeItem::Data_(m_w);
        m_alpha = m_w.settings.alpha_num.toUcs4();
        // The shifts in the tests below are worked out modulo 161, so they hold for this size
        // only. Adding a character to the alphabet changes nearly all of them.
        QCOMPARE(m_alpha.size(), 161);
        // No character may occur twice. With a duplicate, two positions would share one character
        // and deciphering could not tell which of them was meant.
        QCOMPARE(QSet<uint>(m_alpha.begin(), m_alpha.end()).size(), 161);
    }

    // Every character of the alphabet moves by the reduced key, both ways.
    void roundTripOverTheWholeAlphabet_data()
    {
        QTest::addColumn<ordered_json>("key");
        QTest::addColumn<int>("shift");
        QTest::newRow("0") << ordered_json(0) << 0;
        QTest::newRow("1") << ordered_json(1) << 1;
        QTest::newRow("160") << ordered_json(160) << 160;
        // The reduced key always lies in 0 to 160, for negative keys too. C++'s % keeps the sign
        // of the dividend, so -162 % 161 is -1, and 161 must be added to reach 160.
        QTest::newRow("161") << ordered_json(161) << 0;
        QTest::newRow("-161") << ordered_json(-161) << 0;
        QTest::newRow("-1") << ordered_json(-1) << 160;
        QTest::newRow("-162") << ordered_json(-162) << 160;
        // The largest unsigned 64-bit value. Read as a signed number it would be -1 and give 160
        // instead of 120, so this row shows that the unsigned form is kept.
        QTest::newRow("unsigned") << ordered_json(std::uint64_t(18446744073709551615ULL)) << 120;
        // This value has no positive counterpart in 64 bits, so the reduction cannot start by
        // negating it. 2^63 leaves 141, and 161 - 141 = 20.
        QTest::newRow("int64 min") << ordered_json(std::numeric_limits<std::int64_t>::min()) << 20;
        QTest::newRow("text ' 12 '") << ordered_json(" 12 ") << 12;
        QTest::newRow("text '+5'") << ordered_json("+5") << 5;
        QTest::newRow("text '-1'") << ordered_json("-1") << 160;
        QTest::newRow("text 007") << ordered_json("007") << 7;
        QTest::newRow("30 digits") << ordered_json(kLongKey) << 84;
        // The sign applies to the whole number: the digits leave 84, hence 161 - 84 = 77.
        QTest::newRow("-30 digits") << ordered_json(std::string("-") + kLongKey) << 77;
        QTest::newRow("12.9 cut") << ordered_json(12.9) << 12;
        // The fraction is cut towards zero, not rounded down: -12.9 becomes -12 and 161 - 12 =
        // 149. Rounding down would give -13 and 148.
        QTest::newRow("-12.9 cut") << ordered_json(-12.9) << 149;
        // The nearest double to 1e30 is slightly larger than ten to the thirtieth, which itself
        // would leave 71. The value also exceeds 64 bits, so a plain integer cast would not do.
        QTest::newRow("1e30") << ordered_json(1e30) << 152; // the double's exact value
    }
    void roundTripOverTheWholeAlphabet()
    {
        QFETCH(ordered_json, key);
        QFETCH(int, shift);
        // Using the alphabet as the plain text puts each character through the cipher exactly
        // once, at a known index. With shift 160, the first character becomes the last one and
        // every other character moves back by one.
        const QString plain = m_w.settings.alpha_num;
        const ParticipantQr::CipherAnswer e = ParticipantQr::_encryptCaesarCipher_(m_w, key, plain);
        QVERIFY2(e.ok, qPrintable(e.message));
        QCOMPARE(e.message, kCodingDone);
        const QVector<uint> out = e.text.toUcs4();
        QCOMPARE(out.size(), 161);
        for (int i = 0; i < 161; ++i)
            QCOMPARE(out[i], m_alpha[(i + shift) % 161]);
        const ParticipantQr::CipherAnswer d = ParticipantQr::_decryptCaesarCipher_(m_w, key, e.text);
        QVERIFY(d.ok);
        QCOMPARE(d.message, kDecodingDone);
        QCOMPARE(d.text, plain);
    }

    void keysThatDifferByTheAlphabetSizeAgree()
    {
        // Quotes, braces, colons, blanks and accents in one text, as in a real participant text.
        const QString text = QStringLiteral("{\"tool\": \"zyv\", \"name\": \"Hélène Œuvre-Ÿ\"}");
        const auto a = ParticipantQr::_encryptCaesarCipher_(m_w, 30, text);
        QVERIFY(a.ok);
        QCOMPARE(a.text.size(), text.size()); // an accented letter stays one character
        QVERIFY(a.text != text);
        // 30 + 1127 = 1157 and 30 - 483 = -453 both reduce to 30, so either deciphers what 30
        // enciphered.
        QCOMPARE(ParticipantQr::_decryptCaesarCipher_(m_w, 30 + 161 * 7, a.text).text, text);
        QCOMPARE(ParticipantQr::_decryptCaesarCipher_(m_w, 30 - 161 * 3, a.text).text, text);
        QCOMPARE(ParticipantQr::_decryptCaesarCipher_(m_w, "30", a.text).text, text);
        QCOMPARE(ParticipantQr::_encryptCaesarCipher_(m_w, -1, text).text,
                 ParticipantQr::_encryptCaesarCipher_(m_w, 160, text).text);
    }

    // No character to shift is a success, not an error. Callers must look at ok, since an empty
    // text alone does not mean failure.
    void emptyTextEnciphersToEmptyText()
    {
        const auto e = ParticipantQr::_encryptCaesarCipher_(m_w, 5, QString());
        QVERIFY(e.ok);
        QVERIFY(e.text.isEmpty());
        QCOMPARE(e.message, kCodingDone);
    }

    // A bad key or a character outside the alphabet: empty text and the
    // failure message, in both directions, nothing of the text kept.
    void failuresAnswerEmptyTextAndTheMessage_data()
    {
        QTest::addColumn<ordered_json>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        // The text is harmless for the bad-key rows, so that only the key can cause the failure.
        // The character rows further down do the reverse and use the valid key 3.
        const QString text = QStringLiteral("abc");
        const QString badKey = QStringLiteral("the key is not a whole number");
        QTest::newRow("empty key") << ordered_json("") << text << badKey;
        QTest::newRow("blank key") << ordered_json("  ") << text << badKey;
        QTest::newRow("letters") << ordered_json("12a") << text << badKey;
        // A fraction is cut when it arrives as a number, but refused when it arrives as text: 12.9
        // is a key, "1.5" is not.
        QTest::newRow("fraction text") << ordered_json("1.5") << text << badKey;
        QTest::newRow("sign only") << ordered_json("-") << text << badKey;
        QTest::newRow("null") << ordered_json(nullptr) << text << badKey;
        QTest::newRow("boolean") << ordered_json(true) << text << badKey;
        QTest::newRow("list") << ordered_json::array({1}) << text << badKey;
        // Not from JSON text, but a record built in the program can hold them.
        QTest::newRow("NaN") << ordered_json(std::numeric_limits<double>::quiet_NaN()) << text << badKey;
        QTest::newRow("infinity") << ordered_json(std::numeric_limits<double>::infinity()) << text << badKey;
        QTest::newRow("-infinity") << ordered_json(-std::numeric_limits<double>::infinity()) << text
                                   << badKey;
        // Positions count from 1, and the first refused character is the one reported: in a, b,
        // backslash, quote, c the backslash is third.
        QTest::newRow("backslash") << ordered_json(3) << QStringLiteral("ab\\\"c")
                                   << QStringLiteral(
                                          "character '\\' (U+005C) at position 3 is not in the alphabet");
        QTest::newRow("sharp s") << ordered_json(3) << QStringLiteral("Straße")
                                 << QStringLiteral(
                                        "character 'ß' (U+00DF) at position 5 is not in the alphabet");
        // A control character is named by its code alone, since printing it between quotes would
        // break the message line.
        QTest::newRow("carriage return")
            << ordered_json(3) << QStringLiteral("a\rb")
            << QStringLiteral("character U+000D at position 2 is not in the alphabet");
        // The emoji takes two UTF-16 units but must be reported as one character with its full
        // code, not as half of a surrogate pair.
        QTest::newRow("outside the BMP")
            << ordered_json(3) << QStringLiteral("a😀b")
            << QStringLiteral("character '😀' (U+1F600) at position 2 is not in the alphabet");
    }
    void failuresAnswerEmptyTextAndTheMessage()
    {
        QFETCH(ordered_json, key);
        QFETCH(QString, text);
        QFETCH(QString, description);
        const auto e = ParticipantQr::_encryptCaesarCipher_(m_w, key, text);
        QVERIFY(!e.ok);
        QCOMPARE(e.text, QString());
        QCOMPARE(e.message, kCodingFailed + description + "\n");
        // The same plain text goes to the decipher call on purpose: the checks do not depend on
        // the direction, only the first line of the message does.
        const auto d = ParticipantQr::_decryptCaesarCipher_(m_w, key, text);
        QVERIFY(!d.ok);
        QCOMPARE(d.text, QString());
        QCOMPARE(d.message, kDecodingFailed + description + "\n");
    }

    void noAlphabetIsAFailureNotACrash()
    {
        // This window never goes through Data_(), so it has no alphabet. Reducing a key modulo an
        // alphabet size of zero would be a division by zero, which is why the case needs its own
        // answer.
        ZyvWindowBase bare;
        const auto e = ParticipantQr::_encryptCaesarCipher_(bare, 1, QStringLiteral("a"));
        QVERIFY(!e.ok);
        QVERIFY(e.text.isEmpty());
        QVERIFY(e.message.startsWith(kCodingFailed));
    }

    // The text, byte for byte: member order, separators, raw accents,
    // escapes, and the one form of the id.
    void qrTextBytes_data()
    {
        QTest::addColumn<ordered_json>("record");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("plain")
            << person(7, "Jean", "Dupont") << "EV24"
            << QByteArray(
                   "{\"tool\": \"zyv\", \"custid\": 7, \"event\": \"EV24\", \"name\": \"Jean Dupont\"}");
        QTest::newRow("accents raw")
            << person(118, "Hélène", "Ÿvès-Œuvre") << "ÉV"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 118, \"event\": \"\xc3\x89V\", \"name\": "
                          "\"H\xc3\xa9l\xc3\xa8ne \xc5\xb8v\xc3\xa8s-\xc5\x92uvre\"}");
        // The id is written as a JSON number without quotes, so the text "007" has to lose its
        // zeros: JSON allows no leading zeros in a number.
        QTest::newRow("leading zeros")
            << person("007", "A", "B") << "E"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 7, \"event\": \"E\", \"name\": \"A B\"}");
        QTest::newRow("blanks and sign")
            << person(" +12 ", "A", "B") << "E"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 12, \"event\": \"E\", \"name\": \"A B\"}");
        QTest::newRow("fraction cut")
            << person(12.9, "A", "B") << "E"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 12, \"event\": \"E\", \"name\": \"A B\"}");
        QTest::newRow("whole float")
            << person(40.0, "A", "B") << "E"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 40, \"event\": \"E\", \"name\": \"A B\"}");
        QTest::newRow("empty first name")
            << person(1, "", "Dupont") << "E"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 1, \"event\": \"E\", \"name\": \" Dupont\"}");
        // The names are joined by one blank and otherwise left alone: " A ", a blank and "B " give
        // " A  B ". An empty first name therefore leaves a leading blank.
        QTest::newRow("nothing trimmed")
            << person(1, " A ", "B ") << "E"
            << QByteArray("{\"tool\": \"zyv\", \"custid\": 1, \"event\": \"E\", \"name\": \" A  B \"}");
        // Quote and backslash get a backslash, the tab its short form, and a control character
        // without a short form the four-digit one.
        QTest::newRow("escapes") << person(2, "Jo \"Le\"", "A\\B\tC\x01") << "E"
                                 << QByteArray("{\"tool\": \"zyv\", \"custid\": 2, \"event\": \"E\", "
                                               "\"name\": \"Jo \\\"Le\\\" A\\\\B\\tC\\u0001\"}");
    }
    void qrTextBytes()
    {
        QFETCH(ordered_json, record);
        QFETCH(QString, event);
        QFETCH(QByteArray, utf8);
        QCOMPARE(ParticipantQr::participantQrText(record, event).toUtf8(), utf8);
        // Whatever we write by hand must stay valid JSON with the same values.
        const auto parsed = ordered_json::parse(utf8.toStdString());
        // Four members and no more: the record's e-mail must not slip into the code. Parsing also
        // proves that the expected bytes themselves are valid JSON.
        QCOMPARE(parsed.size(), std::size_t(4));
        QCOMPARE(QString::fromStdString(parsed.begin().key()), QStringLiteral("tool"));
    }

    void recordsThatCannotGiveAText_data()
    {
        QTest::addColumn<ordered_json>("record");
        QTest::addColumn<QString>("error");
        QTest::newRow("letters in id")
            << person("12a", "A", "B") << QStringLiteral("l'identifiant « 12a » n'est pas un nombre entier");
        QTest::newRow("empty id") << person("", "A", "B")
                                  << QStringLiteral("l'identifiant «  » n'est pas un nombre entier");
        QTest::newRow("fraction text") << person("12.9", "A", "B")
                                       << QStringLiteral("l'identifiant « 12.9 » n'est pas un nombre entier");
        // One more than the largest signed 64-bit value. Unlike a cipher key, an id is not
        // reduced, so it must fit.
        QTest::newRow("too large") << person("9223372036854775808", "A", "B")
                                   << QStringLiteral(
                                          "l'identifiant « 9223372036854775808 » n'est pas un nombre entier");
        // The refused value is quoted in its JSON form, which is why null and true appear as
        // words.
        QTest::newRow("null id") << person(nullptr, "A", "B")
                                 << QStringLiteral("l'identifiant « null » n'est pas un nombre entier");
        QTest::newRow("boolean id") << person(true, "A", "B")
                                    << QStringLiteral("l'identifiant « true » n'est pas un nombre entier");
        ordered_json noLast = person(1, "A", "B");
        noLast.erase("lastname");
        QTest::newRow("no lastname") << noLast << QStringLiteral("le champ « lastname » manque");
        ordered_json noId = person(1, "A", "B");
        noId.erase("custid");
        QTest::newRow("no custid") << noId << QStringLiteral("le champ « custid » manque");
        QTest::newRow("null first name")
            << person(1, nullptr, "B") << QStringLiteral("le champ « firstname » n'est pas un texte");
        QTest::newRow("numeric last name")
            << person(1, "A", 5) << QStringLiteral("le champ « lastname » n'est pas un texte");
    }
    void recordsThatCannotGiveAText()
    {
        QFETCH(ordered_json, record);
        QFETCH(QString, error);
        std::vector<ordered_json> records = tenPeople();
        records[4] = record;
        try {
            ParticipantQr::_getCustDataByTrancheList_(records, {0, 4, 1}, "E");
            QFAIL("no failure");
        } catch (const ParticipantQrError &e) {
            QCOMPARE(e.message(), QStringLiteral("ligne 5 : ") + error);
        }
        // The range is inclusive, so 3 to 5 takes in the broken row, while 0 to 3 stops just
        // before it and gives four texts.
        QVERIFY_EXCEPTION_THROWN(ParticipantQr::_getCustData_(records, {3, 5}, "E"), ParticipantQrError);
        // Rows around it still give their texts.
        QCOMPARE(ParticipantQr::_getCustData_(records, {0, 3}, "EV24").size(), 4);
    }

    void theIdHasOneForm()
    {
        QCOMPARE(ParticipantQr::normalisedCustId("007"), qint64(7));
        QCOMPARE(ParticipantQr::normalisedCustId(12.9), qint64(12));
        QCOMPARE(ParticipantQr::normalisedCustId("-3"), qint64(-3));
        QCOMPARE(ParticipantQr::normalisedCustId("9223372036854775807"), qint64(9223372036854775807LL));
        // The file name is built from the normalised id, so "0118" and 118 lead to the same file.
        // Using the raw field would give one participant two files.
        QCOMPARE(ParticipantQr::qrImageFileName("EV24", ParticipantQr::normalisedCustId("0118")),
                 QStringLiteral("EV24-Cust-118.png"));
        QVERIFY_EXCEPTION_THROWN(ParticipantQr::normalisedCustId("1 2"), ParticipantQrError);
    }

    void listOfPositions()
    {
        const std::vector<ordered_json> records = tenPeople();
        // The result follows the order of the list and keeps repeats, so its indexes match those
        // of the request. It is neither sorted nor made unique.
        QCOMPARE(ParticipantQr::_getCustDataByTrancheList_(records, {2, 0, 2}, "EV24"),
                 (QStringList{textOf(2), textOf(0), textOf(2)}));
        QCOMPARE(ParticipantQr::_getCustDataByTrancheList_(records, {}, "EV24"), QStringList());
        // The table form reads the same records.
        const RecordTable table = RecordTable::fromRecords(records);
        QCOMPARE(ParticipantQr::_getCustDataByTrancheList_(table, {9, 3}, "EV24"),
                 (QStringList{textOf(9), textOf(3)}));
        // The entries carry the id beside the text, here 109 for position 9, so a caller can name
        // a file without parsing the text again.
        const auto entries = ParticipantQr::entriesByTrancheList(table, {9, 3}, "EV24");
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0].custid, qint64(109));
        QCOMPARE(entries[1].text, textOf(3));
    }

    void positionOutsideTheListFails_data()
    {
        QTest::addColumn<long long>("position");
        QTest::addColumn<QString>("error");
        QTest::newRow("count") << 10LL
                               << QStringLiteral("la ligne 11 n'existe pas (la liste compte 10 lignes)");
        // Too large for 32 bits: the position must stay 64 bits wide up to the message, or it
        // could wrap round to a row that exists.
        QTest::newRow("far") << 1000000000000LL
                             << QStringLiteral(
                                    "la ligne 1000000000001 n'existe pas (la liste compte 10 lignes)");
        QTest::newRow("negative") << -1LL
                                  << QStringLiteral("la ligne 0 n'existe pas (la liste compte 10 lignes)");
    }
    void positionOutsideTheListFails()
    {
        QFETCH(long long, position);
        QFETCH(QString, error);
        const RecordTable table = RecordTable::fromRecords(tenPeople());
        try {
            // Position 0 is valid, so the exception shows that no partial list is returned.
            ParticipantQr::_getCustDataByTrancheList_(table, {0, position}, "EV24");
            QFAIL("no failure");
        } catch (const ParticipantQrError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    void ranges_data()
    {
        QTest::addColumn<long long>("first");
        QTest::addColumn<long long>("last");
        QTest::addColumn<QList<int>>("rows");
        // Ranges are forgiving where lists are strict: a reversed range or one past the end gives
        // no rows, and 8 to 12 is cut to 8 and 9. None of these throws.
        QTest::newRow("(3,1)") << 3LL << 1LL << QList<int>{};
        QTest::newRow("(0,999)") << 0LL << 999LL << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("(4,4)") << 4LL << 4LL << QList<int>{4};
        QTest::newRow("(8,12)") << 8LL << 12LL << QList<int>{8, 9};
        QTest::newRow("(10,12)") << 10LL << 12LL << QList<int>{};
    }
    void ranges()
    {
        QFETCH(long long, first);
        QFETCH(long long, last);
        QFETCH(QList<int>, rows);
        QStringList expected;
        for (int r : rows)
            expected << textOf(r);
        // Both overloads, over plain records and over a table, must give the same list for the
        // same range.
        QCOMPARE(ParticipantQr::_getCustData_(tenPeople(), {first, last}, "EV24"), expected);
        QCOMPARE(ParticipantQr::_getCustData_(RecordTable::fromRecords(tenPeople()), {first, last}, "EV24"),
                 expected);
    }
};

// This main creates a QCoreApplication only, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_participantqr)
#include "tst_participantqr.moc"
