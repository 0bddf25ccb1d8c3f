/*
 * Checks how the codes in a record become labels. The option lists arrive as JSON objects,
 * convertOptionKeys rewrites their digit keys, and a code brought to the same key form can then be
 * looked up in two sets, the event's own and the general one. Three readers share these sets but
 * differ in which set they consult, in how they treat an empty or odd code, and in what they give
 * when there is no label. The lookups rows therefore state one expected text for each reader, side
 * by side. Conversion has to come before any lookup.
 */
#include <QtTest>

#include "modules/manifestation/OptionSets.h"
#include "modules/records/JsonText.h"

using namespace manifestation;

namespace
{

Json parse(const char *text)
{
    return Json::parse(text);
}

// An absent value is shown as the text in none, a present one as its own text, so an empty label
// stays distinct from no label: the first gives an empty text, the second for instance <fail>.
QString show(const std::optional<Json> &v, const char *none)
{
    return v ? QString::fromStdString(records::jsonText(*v)) : QString::fromLatin1(none);
}

} // namespace

// The option lists' key conversion and key form, and the three places where
// a code becomes a label (table, organiser's folder names, XLSX/CSV lists).
class tst_manifestation_options : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The result is compared as dumped text, so the order of the keys is tested along with their
    // labels.
    void keyConversion_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("texts of digits") << R"({"1":"a","2":"b"})"
                                         << R"({"1":"a","2":"b"})";
        // Both 03 and 3 become 3. The key keeps the place of the first, after A, while the label
        // of the later one replaces y, so the result is A with x, then 3 with z.
        QTest::newRow("A, 03, 3: one key 3 where 03 stood, label of 3") << R"({"A":"x","03":"y","3":"z"})"
                                                                        << R"({"A":"x","3":"z"})";
        QTest::newRow("7 then 07") << R"({"7":"y","07":"x","8":"h"})"
                                   << R"({"7":"x","8":"h"})";
        QTest::newRow("leading blank stays a text") << R"({" 5":"x","5 ":"y"})"
                                                    << R"({" 5":"x","5 ":"y"})";
        QTest::newRow("sign, point, empty key") << R"({"-1":"m","+2":"p","1.5":"f","":"e"})"
                                                << R"({"-1":"m","+2":"p","1.5":"f","":"e"})";
        // The bytes are UTF-8 for superscript two and Arabic-Indic three. A general Unicode digit
        // test could accept such characters, but they are not converted here. A raw literal would
        // not turn the \x escapes into bytes.
        QTest::newRow("superscript and Arabic-Indic digits stay texts")
            << "{\"\xc2\xb2\":\"sq\",\"\xd9\xa3\":\"ar\"}"
            << "{\"\xc2\xb2\":\"sq\",\"\xd9\xa3\":\"ar\"}";
        // Thirty digits exceed a 64-bit integer, so the leading zeros have to be stripped from the
        // text and not by conversion to such a number.
        QTest::newRow("30 digits, no overflow") << R"({"000123456789012345678901234567890":"big"})"
                                                << R"({"123456789012345678901234567890":"big"})";
        // Stripping must leave one zero: 000 becomes 0, not an empty key, and its label then
        // replaces that of 0.
        QTest::newRow("zeros") << R"({"0":"z","000":"zz"})"
                               << R"({"0":"zz"})";
        QTest::newRow("labels untouched") << R"({"01":null,"2":3,"3":["x"]})"
                                          << R"({"1":null,"2":3,"3":["x"]})";
    }
    void keyConversion()
    {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        QCOMPARE(QString::fromStdString(convertedList(Json::parse(sent.toStdString())).dump()), kept);
    }

    // Entries that are objects are converted and the others stay: the 01 in pays is an element,
    // not a key, and texte is a bare text, while the key 01 of sexes becomes 1.
    void setConversionLeavesOtherEntries()
    {
        Json set = parse(R"({"pays":["Mali","01"],"vide":null,"sexes":{"01":"M","2":"F"},"texte":"7"})");
        convertOptionKeys(set);
        QCOMPARE(
            QString::fromStdString(set.dump()),
            QStringLiteral(R"({"pays":["Mali","01"],"vide":null,"sexes":{"1":"M","2":"F"},"texte":"7"})"));
    }

    // The form of a code must equal that of a converted key, or a lookup would miss. The code
    // column is JSON text, so 12 is a number and "12" in quotes a text, and both give 12.
    void keyForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("form");
        QTest::newRow("number") << "12"
                                << "12";
        QTest::newRow("text of digits") << R"("12")"
                                        << "12";
        QTest::newRow("leading zeros") << R"("007")"
                                       << "7";
        QTest::newRow("whole float") << "12.0"
                                     << "12";
        QTest::newRow("letters") << R"("A1")"
                                 << "A1";
        QTest::newRow("blank kept") << R"(" 2")"
                                    << " 2";
        QTest::newRow("30 digits") << R"("000123456789012345678901234567890")"
                                   << "123456789012345678901234567890";
        QTest::newRow("superscript two") << "\"\xc2\xb2\""
                                         << "\xc2\xb2";
        QTest::newRow("null") << "null"
                              << "<none>";
        QTest::newRow("true") << "true"
                              << "<none>";
        QTest::newRow("list") << "[1]"
                              << "<none>";
    }
    void keyForm()
    {
        QFETCH(QString, code);
        QFETCH(QString, form);
        // Inside the class the plain name finds this test slot first, so the namespace has to be
        // given to reach the function under test.
        const auto got = manifestation::keyForm(Json::parse(code.toStdString()));
        QCOMPARE(got ? QString::fromStdString(*got) : QStringLiteral("<none>"), form);
    }

    // code x state of the lists x place. The sets are given as the service
    // sends them and converted as the load does. "<gap>" is a field the
    // record lacks.
    void lookups_data()
    {
        // db holds the event's lists, under keys such as liste_sexes, and def the general ones,
        // such as sexes. In the organiser column, - marks a field it does not translate and <fail>
        // a label it could not find. The table shows a missing label as an empty text, and the
        // lists keep the code itself.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("organiser");
        QTest::addColumn<QString>("lists");

        const QString sexes = R"({"sexes":{"1":"Masculin","2":"Féminin"}})";
        QTest::newRow("sexe number 2") << "sexe"
                                       << "2"
                                       << "{}" << sexes << "Féminin"
                                       << "-"
                                       << "Féminin";
        QTest::newRow("sexe text 2: the table finds it in key form") << "sexe"
                                                                     << R"("2")"
                                                                     << "{}" << sexes << "Féminin"
                                                                     << "-"
                                                                     << "Féminin";
        QTest::newRow("sexe: the event's list comes first in the lists only")
            << "sexe"
            << "1"
            << R"({"liste_sexes":{"1":"Homme"}})" << sexes << "Masculin"
            << "-"
            << "Homme";
        QTest::newRow("code no list knows") << "type_s"
                                            << "9"
                                            << R"({"liste_types_soumission":{"1":"Oral"}})"
                                            << R"({"types_soumission":{"1":"Oral-g"}})"
                                            << ""
                                            << "<fail>"
                                            << "9";
        // An empty event list still counts as present for the lists, so they do not go on to the
        // general one and 1 stays. The table does go on, to Cahiers.
        QTest::newRow("empty event list: table goes on, lists keep the code")
            << "revue"
            << "1"
            << R"({"liste_revues":{}})"
            << R"({"revues":{"1":"Cahiers"}})"
            << "Cahiers"
            << "-"
            << "1";
        // The organiser takes the general label although the event has one, so for discipline it
        // differs from the other two.
        QTest::newRow("event label wins over the general one") << "discipline"
                                                               << "2"
                                                               << R"({"liste_disciplines":{"2":"Agronomie"}})"
                                                               << R"({"disciplines":{"2":"Agro-g"}})"
                                                               << "Agronomie"
                                                               << "Agro-g"
                                                               << "Agronomie";
        // An empty label is an answer for the lists, which show nothing, but no answer for the
        // table.
        QTest::newRow("empty event label: the table takes the general one")
            << "discipline"
            << "2"
            << R"({"liste_disciplines":{"2":""}})"
            << R"({"disciplines":{"2":"Agro-g"}})"
            << "Agro-g"
            << "Agro-g"
            << "";
        // Unlike an empty label, a null one counts as no label, so the lists fall back to the
        // code.
        QTest::newRow("null label") << "discipline"
                                    << "2"
                                    << R"({"liste_disciplines":{"2":null}})"
                                    << "{}"
                                    << ""
                                    << "<fail>"
                                    << "2";
        // The text with its blanks is no key of the list. The organiser trims it and finds Poster;
        // the table finds nothing, and the lists keep the code with both blanks.
        QTest::newRow("type_s with blanks around: organiser trims")
            << "type_s"
            << R"(" 2 ")"
            << "{}"
            << R"({"types_soumission":{"2":"Poster"}})"
            << ""
            << "Poster"
            << " 2 ";
        QTest::newRow("type_s 007 against key 7") << "type_s"
                                                  << R"("007")"
                                                  << "{}"
                                                  << R"({"types_soumission":{"7":"Atelier"}})"
                                                  << "Atelier"
                                                  << "Atelier"
                                                  << "Atelier";
        QTest::newRow("eventsoustheme of letters") << "eventsoustheme"
                                                   << R"("abc")"
                                                   << R"({"liste_sousthemes":{"1":"IA"}})"
                                                   << "{}"
                                                   << ""
                                                   << "<fail>"
                                                   << "abc";
        QTest::newRow("eventsoustheme 03 against keys 03 and 3")
            << "eventsoustheme"
            << R"("03")"
            << R"({"liste_sousthemes":{"03":"vieux","3":"Énergie"}})"
            << "{}"
            << "Énergie"
            << "Énergie"
            << "Énergie";
        // For this field the organiser reads the event's lists alone; the general label IA-g
        // serves the other two.
        QTest::newRow("eventsoustheme without db_options: only the organiser fails")
            << "eventsoustheme"
            << "1"
            << "{}"
            << R"({"sousthemes":{"1":"IA-g"}})"
            << "IA-g"
            << "<fail>"
            << "IA-g";
        // The key -3 is in the list and the other two find it, but for this field the organiser
        // does not accept a code with a sign.
        QTest::newRow("eventsoustheme negative") << "eventsoustheme"
                                                 << R"("-3")"
                                                 << R"({"liste_sousthemes":{"-3":"x"}})"
                                                 << "{}"
                                                 << "x"
                                                 << "<fail>"
                                                 << "x";
        QTest::newRow("list sent as texts counts as absent") << "sexe"
                                                             << "1"
                                                             << "{}"
                                                             << R"({"sexes":["Masculin","Féminin"]})"
                                                             << ""
                                                             << "-"
                                                             << "1";
        QTest::newRow("list sent as a text") << "discipline"
                                             << "1"
                                             << "{}"
                                             << R"({"disciplines":"Économie"})"
                                             << ""
                                             << "<fail>"
                                             << "1";
        QTest::newRow("age: table only") << "age"
                                         << "2"
                                         << "{}"
                                         << R"({"ages":{"2":"26-35 ans"}})"
                                         << "26-35 ans"
                                         << "-"
                                         << "2";
        QTest::newRow("null code") << "sexe"
                                   << "null"
                                   << "{}"
                                   << R"({"sexes":{"1":"M"}})"
                                   << ""
                                   << "-"
                                   << "";
        // The organiser looks null up under the empty key and finds vide. The table and the lists
        // do not, and give an empty text.
        QTest::newRow("null is the empty code, not None")
            << "type_s"
            << "null"
            << "{}"
            << R"({"types_soumission":{"None":"aucun","":"vide"}})"
            << ""
            << "vide"
            << "";
        // The organiser treats a field the record lacks as it treats null above. The last column
        // is a filler here, since lookups() returns before it compares the lists.
        QTest::newRow("gap") << "type_s"
                             << "<gap>"
                             << "{}"
                             << R"({"types_soumission":{"":"vide"}})"
                             << ""
                             << "vide"
                             << "<gap>";
        QTest::newRow("label with a slash kept") << "eventsoustheme"
                                                 << "4"
                                                 << R"({"liste_sousthemes":{"4":"Santé/Nutrition"}})"
                                                 << "{}"
                                                 << "Santé/Nutrition"
                                                 << "Santé/Nutrition"
                                                 << "Santé/Nutrition";
    }
    void lookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, code);
        QFETCH(QString, db);
        QFETCH(QString, def);
        QFETCH(QString, table);
        QFETCH(QString, organiser);
        QFETCH(QString, lists);

        Json dbSet = Json::parse(db.toStdString());
        Json defSet = Json::parse(def.toStdString());
        // Both sets are converted before the lookups; otherwise a code 03, sought as 3, would miss
        // a list that still had 03 as its key.
        convertOptionKeys(defSet);
        convertOptionKeys(dbSet);
        const bool gap = code == QLatin1String("<gap>");
        const Json value = gap ? Json() : Json::parse(code.toStdString());
        const std::string f = field.toStdString();

        const CodedColumn *column = codedColumn(field.toUpper().toStdString());
        // QVERIFY leaves the slot when no column is found, so the pointer can be dereferenced
        // below.
        QVERIFY(column);
        QCOMPARE(QString::fromStdString(gap ? std::string() : tableLabel(*column, value, dbSet, defSet)),
                 table);

        // A row for a field the organiser does not translate has to say -, so a label expected
        // there by mistake fails instead of being skipped.
        if (organiserTranslates(f))
            QCOMPARE(show(organiserLabel(f, gap ? nullptr : &value, dbSet, defSet), "<fail>"), organiser);
        else
            QCOMPARE(QStringLiteral("-"), organiser);

        if (gap)
            return;
        const QString kept = QString::fromStdString(records::jsonText(value));
        QCOMPARE(show(listLabel(listCodeTable(f, dbSet, defSet), value), kept.toUtf8().constData()), lists);
    }

    void codedHeadingsAndListColumns()
    {
        QStringList headings;
        for (const char *h : {"SEXE", "CIVILITE", "GRADE", "AGE", "EVENTSOUSTHEME", "REVUE", "TYPE_S",
                              "DISCIPLINE", "Sexe", "ID", "TITRE_S"})
            if (codedColumn(h))
                headings << QString::fromLatin1(h);
        // The eight upper-case names at the start are the coded headings. Sexe differs from SEXE
        // by its case alone and is not one of them, nor are ID and TITRE_S.
        QCOMPARE(headings.size(), 8);
        QStringList list;
        for (const std::string &c : listTranslatedColumns())
            list << QString::fromStdString(c);
        QCOMPARE(list, (QStringList{"civilite", "sexe", "grade", "type_s", "revue", "discipline",
                                    "eventsoustheme"}));
        // age gets no list table even when the general set carries ages, in line with its lookups
        // row, where the lists keep the code 2.
        QVERIFY(!listCodeTable("age", Json::object(), parse(R"({"ages":{}})")));
    }
};

QTEST_APPLESS_MAIN(tst_manifestation_options)
#include "tst_manifestation_options.moc"
