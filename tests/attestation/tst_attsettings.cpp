// The certificate settings row, the chosen signatories, the file-name
// cleaner and the QR cipher: plain functions, no window, no service.
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationQr.h"
#include "modules/ItemAttestation/CertificatSettings.h"
#include "modules/ItemAttestation/FileNames.h"

#include <QtTest>

using testsupport::neutral;

using attestation::Json;

namespace
{

// A settings row as the service sends it: each field a JSON text.
Json row(const Json &texte, const Json &nlines, const Json &signataires, const Json &geometry)
{
    // Each argument is dumped to text, so the row holds JSON inside JSON and a decoder has to
    // parse a field's text before it can look up a key. An argument passed as {} becomes the text
    // "null".
    return Json{{"texte_item", texte.dump()},
                {"texte_nlines", nlines.dump()},
                {"signataires", signataires.dump()},
                {"template_item", geometry.dump()}};
}

Json goodGeometry()
{
    return Json{{"y_up", 600}, {"y_down", 1470}, {"border_size", 150}, {"qrcode_y", 1300}, {"zyvlogo_y", 0}};
}

// The number is part of each key, so two signatories can be merged into one record with update()
// without overwriting each other.
Json signatory(int k, const Json &cachet)
{
    const std::string n = std::to_string(k);
    return Json{{"nom" + n, "Nom " + n},
                {"titre" + n, "Le Titre " + n},
                {"profil" + n, {"Ligne a", "Ligne b"}},
                {"cachet" + n, cachet}};
}

// A fixed key: the given alphabet indices in turn.
attestation::KeySource fixedKey(std::vector<int> indices)
{
    // The position sits behind a shared pointer, so copies of the returned function go on through
    // one sequence instead of each starting again at the first index.
    auto at = std::make_shared<size_t>(0);
    // The list is reused when it runs out: {0} gives 0 for each draw, {1, 2, 3, 4, 5, 6} gives one
    // full turn in six draws. An index at or above bound is folded back by the last modulo. The
    // list must not be empty, or the first modulo divides by zero.
    return [indices, at](int bound) { return indices[(*at)++ % indices.size()] % bound; };
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row of
// that table. The tests share no members, so they can be changed or run singly in any order.
class TestAttestationSettings : public QObject
{
    Q_OBJECT

private slots:
    void integerRule_data()
    {
        // The raw JSON of border_size, so a text value carries its own quotes inside the C++
        // literal. For refused rows, expected is only a filler and is not compared.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected");
        QTest::newRow("integer") << QByteArray("600") << true << 600;
        QTest::newRow("text digits") << QByteArray("\"3\"") << true << 3;
        QTest::newRow("text with blanks") << QByteArray("\" 600 \"") << true << 600;
        QTest::newRow("signed text") << QByteArray("\"-15\"") << true << -15;
        QTest::newRow("fraction cut") << QByteArray("600.7") << true << 600;
        QTest::newRow("negative fraction cut toward zero") << QByteArray("-2.9") << true << -2;
        QTest::newRow("true") << QByteArray("true") << true << 1;
        QTest::newRow("false") << QByteArray("false") << true << 0;
        QTest::newRow("600px") << QByteArray("\"600px\"") << false << 0;
        // A fraction is cut when it comes as a number (600.7 gives 600) but refused when it comes
        // as text. The two paths have different rules and both must stay.
        QTest::newRow("text 3.5") << QByteArray("\"3.5\"") << false << 0;
        QTest::newRow("empty text") << QByteArray("\"\"") << false << 0;
        QTest::newRow("sign alone") << QByteArray("\"-\"") << false << 0;
        // These bytes are the UTF-8 form of U+0663, a digit three to Unicode. It must be refused,
        // so a digit test that accepts Unicode digits would break this row.
        QTest::newRow("arabic-indic digits") << QByteArray("\"\xd9\xa3\"") << false << 0;
        QTest::newRow("null") << QByteArray("null") << false << 0;
        QTest::newRow("list") << QByteArray("[3]") << false << 0;
        QTest::newRow("object") << QByteArray("{\"v\": 3}") << false << 0;
        // Above 2147483647, the top of a 32-bit int: the value has to be refused, not wrapped or
        // clamped.
        QTest::newRow("too large") << QByteArray("\"99999999999\"") << false << 0;
    }
    void integerRule()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        // Through the row, so the decoder and the message are exercised too.
        Json geometry = goodGeometry();
        geometry["border_size"] = Json::parse(value.toStdString());
        attestation::TemplateGeometry g;
        QString error;
        QCOMPARE(attestation::decodeTemplateItem(row({}, {}, {}, geometry), &g, &error), ok);
        if (ok) {
            QCOMPARE(g.border_size, expected);
            // The neighbouring fields must come through untouched, whatever form border_size had.
            QCOMPARE(g.y_up, 600);
            QCOMPARE(g.qrcode_y, 1300);
        } else {
            QVERIFY2(neutral(error), qPrintable(error));
            // The message has to name both the inner key and the row field that holds it.
            QVERIFY2(error.contains("border_size") && error.contains("template_item"), qPrintable(error));
        }
    }

    void fieldFaults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value"); // raw value of the field in the row; empty: absent
        QTest::addColumn<QString>("named");
        QTest::newRow("texte_item absent") << "texte_item" << QByteArray() << "texte_item";
        // Here the field is an object itself and not the text of one, so it fails before any inner
        // parsing. The next two rows are texts: one does not parse, the other parses to a list.
        QTest::newRow("texte_item not text")
            << "texte_item" << QByteArray("{\"texte0\": \"a\"}") << "texte_item";
        QTest::newRow("texte_item not JSON") << "texte_item" << QByteArray("\"{texte0\"") << "texte_item";
        QTest::newRow("texte_item a list") << "texte_item" << QByteArray("\"[1]\"") << "texte_item";
        QTest::newRow("texte3 missing") << "texte_item"
                                        << QByteArray("\"{\\\"texte0\\\":\\\"a\\\",\\\"texte1\\\":\\\"b\\\","
                                                      "\\\"texte2\\\":\\\"c\\\"}\"")
                                        << "texte3";
        QTest::newRow("texte1 a number") << "texte_item"
                                         << QByteArray("\"{\\\"texte0\\\":\\\"a\\\",\\\"texte1\\\":4,"
                                                       "\\\"texte2\\\":\\\"c\\\",\\\"texte3\\\":\\\"d\\\"}\"")
                                         << "texte1";
        // The same text rule as for border_size: "3.5" in quotes is refused, whereas
        // goodRowDecodes passes the bare number 4.9.
        QTest::newRow("identity_nlines 3.5")
            << "texte_nlines"
            << QByteArray(
                   "\"{\\\"identity_nlines\\\":\\\"3.5\\\",\\\"titre_nlines\\\":2,\\\"texte1_nlines\\\":2}\"")
            << "identity_nlines";
        QTest::newRow("texte1_nlines absent")
            << "texte_nlines" << QByteArray("\"{\\\"identity_nlines\\\":3,\\\"titre_nlines\\\":2}\"")
            << "texte1_nlines";
    }
    void fieldFaults()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(QString, named);
        // Start from a row with no fault, so that the one field replaced below is the only
        // possible cause of the error.
        Json r = row({{"texte0", "a"}, {"texte1", "b"}, {"texte2", "c"}, {"texte3", "d"}},
                     {{"identity_nlines", 3}, {"titre_nlines", 2}, {"texte1_nlines", 2}}, {}, goodGeometry());
        // An empty byte array is not valid JSON, so it is free to mean that the key is removed.
        if (value.isEmpty())
            r.erase(field.toStdString());
        else
            r[field.toStdString()] = Json::parse(value.toStdString());
        QString error;
        attestation::Descriptions d;
        attestation::LineLimits l;
        // Any field other than texte_item goes to the line-limit decoder. Rows for signataires or
        // template_item would need a branch of their own.
        const bool ok = field == "texte_item" ? attestation::decodeTexteItem(r, &d, &error)
                                              : attestation::decodeTexteNlines(r, &l, &error);
        QVERIFY(!ok);
        QVERIFY2(neutral(error) && error.contains(named), qPrintable(error));
    }

    void goodRowDecodes()
    {
        // custtype_nlines may be missing; other keys are ignored.
        const Json r = row({{"texte0", "Attestation"},
                            {"texte1", "a participé"},
                            {"texte2", "au forum"},
                            {"texte3", ""},
                            {"autre", 1}},
                           {{"identity_nlines", "3"}, {"titre_nlines", " 2 "}, {"texte1_nlines", 4.9}},
                           {{"num", 2}, {"nom1", "A"}}, goodGeometry());
        attestation::Descriptions d;
        attestation::LineLimits l;
        Json record;
        attestation::TemplateGeometry g;
        // The error argument is left out here, so the decoders must work without one.
        QVERIFY(attestation::decodeTexteItem(r, &d) && attestation::decodeTexteNlines(r, &l) &&
                attestation::decodeSignataires(r, &record) && attestation::decodeTemplateItem(r, &g));
        QCOMPARE(d.description1, QString("a participé"));
        // An empty text is a valid value, unlike an absent key: texte3 is "" in this row and the
        // date description comes out empty.
        QCOMPARE(d.description_date, QString());
        // The three limits arrive as "3", " 2 " and 4.9 and become 3, 2 and 4, so all of them pass
        // through the same integer rule as the geometry.
        QCOMPARE(l.identity_nlines, 3);
        QCOMPARE(l.titre_nlines, 2);
        QCOMPARE(l.description1_nlines, 4);
        QCOMPARE(record["num"].get<int>(), 2);
        QCOMPARE(g.y_down, 1470);
    }

    void offeredNames()
    {
        Json record = {{"nom2", "  Awa Diop "}, {"nom5", "Jean"}, {"nom1", "   "},
                       {"nom3", nullptr},       {"nom4", 12},     {"nom6", ""}};
        // Only a name that is text and not blank is offered: nom1 is blanks, nom3 null, nom4 a
        // number and nom6 empty, which leaves 2 and 5.
        QCOMPARE(attestation::offeredSignatories(record), (std::vector<int>{2, 5}));
        QCOMPARE(attestation::offeredName(record, 2), QString("Awa Diop"));
        // The record is changed in place. The choice keeps its order, 5 before 2, and must not be
        // sorted.
        attestation::recordChoice(record, {5, 2});
        QCOMPARE(record["num"].get<int>(), 2);
        QCOMPARE(record["signataire_choisi"], Json({5, 2}));
    }

    void chosenSignatoriesChecked_data()
    {
        QTest::addColumn<QByteArray>("patch"); // merged over signatory 2
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("cachet");
        QTest::addColumn<QString>("named");
        QTest::newRow("true") << QByteArray("{\"cachet2\": true}") << true << true << "";
        QTest::newRow("false") << QByteArray("{\"cachet2\": false}") << true << false << "";
        QTest::newRow("number 0") << QByteArray("{\"cachet2\": 0}") << true << false << "";
        QTest::newRow("number 1") << QByteArray("{\"cachet2\": 1}") << true << true << "";
        QTest::newRow("text 1") << QByteArray("{\"cachet2\": \"1\"}") << true << true << "";
        QTest::newRow("text 0") << QByteArray("{\"cachet2\": \"0\"}") << true << false << "";
        // Any non-empty text would count as true in a plain truth test, so "false" and "0" have to
        // be recognised by their content.
        QTest::newRow("text false") << QByteArray("{\"cachet2\": \"false\"}") << true << false << "";
        QTest::newRow("text true") << QByteArray("{\"cachet2\": \"true\"}") << true << true << "";
        // A text outside the known forms is a fault, not a silent false, and so is null in the
        // next row.
        QTest::newRow("text yes") << QByteArray("{\"cachet2\": \"oui\"}") << false << false << "cachet2";
        QTest::newRow("cachet null") << QByteArray("{\"cachet2\": null}") << false << false << "cachet2";
        QTest::newRow("profil as text")
            << QByteArray("{\"profil2\": \"Directeur\"}") << false << false << "profil2";
        QTest::newRow("profil with a number")
            << QByteArray("{\"profil2\": [\"a\", 3]}") << false << false << "profil2";
        QTest::newRow("titre null") << QByteArray("{\"titre2\": null}") << false << false << "titre2";
        // The doubled backslash leaves \n for the JSON parser, which turns it into a real line
        // break inside the title.
        QTest::newRow("titre two lines")
            << QByteArray("{\"titre2\": \"Le\\nTitre\"}") << false << false << "titre2";
        QTest::newRow("nom a number") << QByteArray("{\"nom2\": 7}") << false << false << "nom2";
    }
    void chosenSignatoriesChecked()
    {
        QFETCH(QByteArray, patch);
        QFETCH(bool, ok);
        QFETCH(bool, cachet);
        QFETCH(QString, named);
        Json record = signatory(1, true);
        record.update(signatory(2, true));
        // update() replaces whole top-level keys, so a patched profil2 takes the place of the old
        // list and is not joined to it.
        record.update(Json::parse(patch.toStdString()));
        std::vector<attestation::Signatory> out;
        QString error;
        // Chosen as 2 then 1, against numeric order, to show that the output follows the choice:
        // the patched signatory lands in out[0] and the untouched one in out[1].
        QCOMPARE(attestation::chosenSignatories(record, {2, 1}, &out, &error), ok);
        if (ok) {
            QCOMPARE(out.size(), size_t(2));
            QCOMPARE(out[0].k, 2);
            QCOMPARE(out[0].cachet, cachet);
            QCOMPARE(out[0].profil, (QStringList{"Ligne a", "Ligne b"}));
            QCOMPARE(out[1].titre, QString("Le Titre 1"));
        } else {
            QVERIFY2(neutral(error) && error.contains(named), qPrintable(error));
        }
    }

    void missingFieldOfUnchosenSignatoryIsNoFault()
    {
        Json record = signatory(1, false);
        // Signatory 3 has a name but no title, profile or stamp flag. That is a fault only once 3
        // is among the chosen.
        record["nom3"] = "Sans titre";
        std::vector<attestation::Signatory> out;
        QVERIFY(attestation::chosenSignatories(record, {1}, &out));
        QString error;
        QVERIFY(!attestation::chosenSignatories(record, {3}, &out, &error));
        QVERIFY(error.contains("titre3"));
    }

    void sanitizeFilename_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents") << "Café Crème"
                                 << "Cafe-Creme";
        QTest::newRow("capitals") << "ÉCOLE Été"
                                  << "ECOLE-Ete";
        // A run of other characters gives a single hyphen: the blank, & and blank between "été"
        // and "co" become one, and the final dot leaves none at the end.
        QTest::newRow("apostrophe") << "l'été & co."
                                    << "l-ete-co";
        QTest::newRow("slash") << "A.B & C/D"
                               << "A-B-C-D";
        QTest::newRow("runs and ends") << "  --x__y--  "
                                       << "x-y";
        QTest::newRow("tilde and cedilla") << "Ñandú ç"
                                           << "Nandu-c";
        // ß and Œ do not split into a base letter and a mark, so they vanish without leaving a
        // hyphen: "Stra" and "e" close up to "Strae".
        QTest::newRow("no decomposition") << "Straße Œuvre"
                                          << "Strae-uvre";
        // The single character U+FB01 becomes "fi" only under compatibility decomposition;
        // canonical decomposition would leave it whole and it would be lost.
        QTest::newRow("ligature") << "ﬁn"
                                  << "fin";
        // A name with no usable letter gives an empty result, so a caller has to be ready for one.
        QTest::newRow("cyrillic") << "Привет"
                                  << "";
        QTest::newRow("marks only") << "!!!"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        // The expected text is exactly 45 characters and ends in a hyphen: the ends are trimmed
        // before the cut, not after it.
        QTest::newRow("cut at 45") << "Atelier regional de formation sur la gestion des donnees"
                                   << "Atelier-regional-de-formation-sur-la-gestion-";
        QTest::newRow("tab") << "Tab\there"
                             << "Tab-here";
    }
    void sanitizeFilename()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(attestation::sanitize_filename(input), expected);
        QCOMPARE(attestation::sanitize_filename(input).size() <= 45, true);
    }
    void sanitizeFilenameUnderscoreBlank()
    {
        QCOMPARE(attestation::sanitize_filename("a b", 45, false), QString("a-b"));
    }

    void alphabet()
    {
        const QString a = attestation::allCaractereSecure();
        // 26 capitals, 26 small letters, 10 digits and the 9 signs listed below make 71. As the
        // loop admits nothing else and the set proves there are no repeats, the alphabet must hold
        // every one of them.
        QCOMPARE(a.size(), 71);
        QSet<QChar> seen;
        for (const QChar c : a) {
            seen.insert(c);
            // Kept as they are in an address and by scanners.
            QVERIFY2(c.isLetterOrNumber() ? c.unicode() < 128 : QString("-._~!*()$").contains(c),
                     qPrintable(QString(c)));
        }
        QCOMPARE(seen.size(), 71);
    }

    void cipherWithFixedKey()
    {
        const QString a = attestation::allCaractereSecure();
        const QString payload = attestation::attestationPayload("57", "1203");
        QCOMPARE(payload, QString("e=57&c=1203&a=c-c"));

        // A key of one character repeated six times, index 0: nothing moves.
        attestation::Cipher c = attestation::encode_vigenere(payload, a, fixedKey({0}));
        QCOMPARE(c.key, QString(6, a[0]));
        // The key travels with the text: its first three characters go in front and its last three
        // behind, which is what lets a reader undo the shift.
        QCOMPARE(c.text, QString(3, a[0]) + payload + QString(3, a[0]));

        // Key indices 1..6: the character at position i moves by 1 + i % 6;
        // "=" and "&" are not in the alphabet and stay at position + 3.
        c = attestation::encode_vigenere(payload, a, fixedKey({1, 2, 3, 4, 5, 6}));
        // 17 characters of payload plus the 6 of the key.
        QCOMPARE(c.text.size(), 23);
        QCOMPARE(c.key, QString() + a[1] + a[2] + a[3] + a[4] + a[5] + a[6]);
        QCOMPARE(c.text.left(3), c.key.left(3));
        QCOMPARE(c.text.right(3), c.key.mid(3));
        for (int i = 0; i < payload.size(); ++i) {
            const int at = a.indexOf(payload[i]);
            // The shift follows the position in the payload, and characters outside the alphabet
            // use up a step too: "&" at position 4 stays as it is, yet "c" at position 5 still
            // moves by 6.
            const QChar expected = at < 0 ? payload[i] : a[(at + 1 + i % 6) % 71];
            QCOMPARE(c.text[i + 3], expected);
        }
        QCOMPARE(c.text[1 + 3], QChar('='));
        QCOMPARE(c.text[4 + 3], QChar('&'));

        // Wrapping round the end of the alphabet.
        c = attestation::encode_vigenere(QString(a[70]), a, fixedKey({70}));
        QCOMPARE(c.text[3], a[69]);
    }

    void systemKeysDiffer()
    {
        const QString a = attestation::allCaractereSecure();
        const QString payload = attestation::attestationPayload("57", "1203");
        QSet<QString> texts;
        for (int i = 0; i < 20; ++i) {
            // With no key source passed, the cipher draws its own key.
            const attestation::Cipher c = attestation::encode_vigenere(payload, a);
            QCOMPARE(c.text.size(), 23);
            for (const QChar k : c.key)
                QVERIFY(a.contains(k));
            texts.insert(c.text);
        }
        // Six characters out of 71 allow about 128 thousand million keys, so even draws hardly
        // ever repeat in 20 rounds. One repeat is tolerated; a source that is stuck fails.
        QVERIFY(texts.size() >= 19);
    }

    void participantIds_data()
    {
        QTest::addColumn<QString>("custid");
        QTest::addColumn<QString>("expected"); // "-" for none
        QTest::newRow("digits") << "1203"
                                << "1203";
        // The id stays text throughout: a trip through a number would turn 007 into 7.
        QTest::newRow("leading zeros kept") << "007"
                                            << "007";
        QTest::newRow("blanks trimmed") << " 1203 "
                                        << "1203";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("blank") << "   "
                               << "-";
        QTest::newRow("letter") << "12a"
                                << "-";
        QTest::newRow("sign") << "-5"
                              << "-";
        QTest::newRow("decimal") << "1203.0"
                                 << "-";
        QTest::newRow("inner blank") << "12 03"
                                     << "-";
        // U+0661 and U+0662 are digits to QChar::isDigit, as is the fullwidth U+FF11 below, so the
        // check has to be limited to 0 to 9.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("\xd9\xa1\xd9\xa2") << "-";
        QTest::newRow("fullwidth digits") << QString::fromUtf8("\xef\xbc\x91") << "-";
    }
    void participantIds()
    {
        QFETCH(QString, custid);
        QFETCH(QString, expected);
        const std::optional<QString> id = attestation::numericParticipantId(custid);
        // "-" can stand for no id because an accepted id holds digits only.
        QCOMPARE(id ? *id : QString("-"), expected);
    }

    void checkAddresses()
    {
        // Scheme, host and port are kept; the path goes, along with its leading slash. The next
        // case drops the query and fragment as well.
        QCOMPARE(attestation::checkAddressBase("http://127.0.0.1:8765/php-rest-api/api/"),
                 QString("http://127.0.0.1:8765"));
        QCOMPARE(attestation::checkAddressBase("https://service.example/php-rest-api/api/?x=1#f"),
                 QString("https://service.example"));
        // The data is appended as it stands, with no percent-encoding: brackets, "=", "&" and "!"
        // reach the address unchanged.
        QCOMPARE(attestation::checkAddress("https://service.example", "ab(=)&c!"),
                 QString("https://service.example?data=ab(=)&c!"));
    }
};

// Runs on a core application without a display, so a test that needs widgets or pixmaps cannot be
// added to this class.
QTEST_GUILESS_MAIN(TestAttestationSettings)
#include "tst_attsettings.moc"
