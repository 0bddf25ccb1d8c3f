// Reading service answers: parse outcomes, truth of a value, text form.
#include "modules/net/Json.h"
#include "modules/records/JsonText.h"

#include <QtTest>

using net::Json;

// QtTest runs each private slot as a test. A slot with a partner named after it plus _data, such
// as parse() and parse_data(), runs once for each row the partner adds.
class tst_json : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        // The column names must match those fetched in parse(), since QFETCH looks them up by
        // name. Each row gives one text and the status expected from both entry points.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("any");    // parseJson status
        QTest::addColumn<int>("object"); // parseJsonObject status
        QTest::newRow("object") << QByteArray(R"({"b":1,"a":2})") << int(net::JsonParse::Ok)
                                << int(net::JsonParse::Ok);
        // Valid JSON that is not an object separates the two calls: parseJson accepts it and
        // parseJsonObject reports NotObject. Broken text gives NotJson from both.
        QTest::newRow("array") << QByteArray("[1]") << int(net::JsonParse::Ok)
                               << int(net::JsonParse::NotObject);
        QTest::newRow("number") << QByteArray("12") << int(net::JsonParse::Ok)
                                << int(net::JsonParse::NotObject);
        QTest::newRow("html") << QByteArray("<html></html>") << int(net::JsonParse::NotJson)
                              << int(net::JsonParse::NotJson);
        QTest::newRow("empty") << QByteArray() << int(net::JsonParse::NotJson)
                               << int(net::JsonParse::NotJson);
        QTest::newRow("truncated") << QByteArray(R"({"a":)") << int(net::JsonParse::NotJson)
                                   << int(net::JsonParse::NotJson);
        // Nesting: refused past 512 levels before anything is built (100,000
        // levels used to overflow the stack once the value was copied).
        const auto nested = [](int depth, const QByteArray &inner = QByteArray()) {
            // The outer object is the first level, so that parseJsonObject can accept the text as
            // well. The loops add depth - 1 arrays: nested(512) is one object around 511 arrays,
            // 512 levels in all.
            QByteArray text = "{\"a\":";
            for (int i = 1; i < depth; ++i)
                text += '[';
            text += inner.isEmpty() ? QByteArray("0") : inner;
            for (int i = 1; i < depth; ++i)
                text += ']';
            return text + '}';
        };
        QTest::newRow("512 levels") << nested(512) << int(net::JsonParse::Ok) << int(net::JsonParse::Ok);
        QTest::newRow("513 levels") << nested(513) << int(net::JsonParse::NotJson)
                                    << int(net::JsonParse::NotJson);
        QTest::newRow("100,000 levels")
            << nested(100000) << int(net::JsonParse::NotJson) << int(net::JsonParse::NotJson);
        // The real depth here is 500, so counting just 13 of the brackets inside the string would
        // pass the limit. The escaped quote in the middle does not end the string, and the braces
        // after it must not count either.
        QTest::newRow("brackets inside texts do not count")
            << nested(500, QByteArray("\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\\\"{{{{{{{{{{{{{{{{{\""))
            << int(net::JsonParse::Ok) << int(net::JsonParse::Ok);
        // With no closing bracket at all, the text must still end in NotJson. The row name lacks
        // the word "levels", so parse() does not check which message is given.
        QTest::newRow("unclosed deep text is still refused")
            << QByteArray(100000, '[') << int(net::JsonParse::NotJson) << int(net::JsonParse::NotJson);
    }
    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, any);
        QFETCH(int, object);
        const net::JsonParse a = net::parseJson(text), o = net::parseJsonObject(text);
        QCOMPARE(int(a.status), any);
        QCOMPARE(int(o.status), object);
        // A message is present exactly when the parse fails, so callers can show it without a
        // fallback text.
        QCOMPARE(a.error.isEmpty(), a.ok());
        QCOMPARE(o.error.isEmpty(), o.ok());
        // The row name decides whether the depth message is expected: "513 levels" and "100,000
        // levels" are checked, while "512 levels" succeeds and is passed over.
        if (QByteArray(QTest::currentDataTag()).contains("levels") && !a.ok())
            QCOMPARE(a.error, QStringLiteral("the JSON text is nested deeper than 512 levels"));
        // A parsed value can be copied and printed whole.
        if (a.ok())
            QVERIFY(!Json(a.value).dump().empty());
    }

    void sizeLimit()
    {
        // An empty list padded with blanks to exactly the limit is read; one
        // byte more is refused before reading.
        QByteArray text(int(net::kMaxJsonBytes), ' ');
        text[0] = '[';
        text[text.size() - 1] = ']';
        QVERIFY(net::parseJson(text).ok());
        // The blank goes between the brackets, so the text stays a valid empty list and its length
        // is the only reason left to refuse it.
        text.insert(1, ' ');
        const net::JsonParse p = net::parseJson(text);
        QCOMPARE(int(p.status), int(net::JsonParse::NotJson));
        QCOMPARE(p.error, QStringLiteral("the JSON text is longer than 67108864 bytes"));
    }

    void keyOrderKept()
    {
        // The keys are deliberately not in alphabetical order: a sorting container would print
        // alpha, mid, zeta.
        const net::JsonParse p = net::parseJsonObject(R"({"zeta":1,"alpha":2,"mid":3})");
        QVERIFY(p.ok());
        QCOMPARE(QString::fromStdString(p.value.dump()), QStringLiteral(R"({"zeta":1,"alpha":2,"mid":3})"));
    }

    void truth_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("truth");
        // Zero, null and empty values are false. Strings go by being empty or not, never by what
        // they say, so "0" and "false" are true; likewise [0] is true because the list has an
        // element.
        const QList<QPair<const char *, bool>> table{
            {"false", false}, {"null", false}, {"0", false},        {"0.0", false}, {"\"\"", false},
            {"[]", false},    {"{}", false},   {"true", true},      {"1", true},    {"-1", true},
            {"0.5", true},    {"\"0\"", true}, {"\"false\"", true}, {"[0]", true},  {"{\"a\":null}", true}};
        for (const auto &row : table)
            QTest::newRow(row.first) << QByteArray(row.first) << row.second;
    }
    void truth()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, truth);
        QCOMPARE(net::isTrue(Json::parse(value.constData())), truth);
        // Present keys follow the value whatever the default.
        const Json obj = Json::parse("{\"k\":" + value.toStdString() + "}");
        // With {"k":null} and a default of true the answer must still be false: a null that is
        // present does not count as a missing key.
        QCOMPARE(net::isTrue(obj, "k", true), truth);
        QCOMPARE(net::isTrue(obj, "k", false), truth);
    }

    void truthOfAbsentKey()
    {
        const Json obj = Json::parse(R"({"action":true})");
        QCOMPARE(net::isTrue(obj, "missing", false), false);
        QCOMPARE(net::isTrue(obj, "missing", true), true);
        // An array has no keys, so the lookup falls back to the default instead of failing.
        QCOMPARE(net::isTrue(Json::parse("[1]"), "action", false), false); // not an object
    }

    void text_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("negative") << QByteArray("-7") << QStringLiteral("-7");
        QTest::newRow("whole float") << QByteArray("12.0") << QStringLiteral("12");
        QTest::newRow("fraction") << QByteArray("12.5") << QStringLiteral("12.5");
        QTest::newRow("tenth") << QByteArray("0.1") << QStringLiteral("0.1");
        // Whole numbers are written out in digits, without an exponent.
        QTest::newRow("1e20") << QByteArray("1e20") << QStringLiteral("100000000000000000000");
        // This is 2^64 - 1. Passing through a double would round it to 18446744073709551616, so it
        // has to stay an unsigned integer.
        QTest::newRow("big unsigned")
            << QByteArray("18446744073709551615") << QStringLiteral("18446744073709551615");
        QTest::newRow("negative zero") << QByteArray("-0.0") << QStringLiteral("0");
        QTest::newRow("largest written as an integer")
            << QByteArray("-999999999999999.0") << QStringLiteral("-999999999999999");
        QTest::newRow("1e15") << QByteArray("1e15") << QStringLiteral("1000000000000000");
        // QString compares a null and an empty string as equal, so this row and "empty text" both
        // simply expect no characters.
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("false") << QByteArray("false") << QStringLiteral("false");
        QTest::newRow("text") << QByteArray("\"x\"") << QStringLiteral("x");
        QTest::newRow("text kept as is") << QByteArray("\"  é 12.0 \"") << QString::fromUtf8("  é 12.0 ");
        QTest::newRow("empty text") << QByteArray("\"\"") << QString();
        // Containers come out as compact JSON with their key order kept and é unescaped. Numbers
        // inside keep their JSON form: 2.0 stays 2.0 here, while a bare 12.0 becomes 12.
        QTest::newRow("nested") << QByteArray(R"({ "b" : [1, 2.0, {"c": null}], "a": "é" })")
                                << QString::fromUtf8(R"({"b":[1,2.0,{"c":null}],"a":"é"})");
    }
    void text()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(records::jsonText(Json::parse(value.constData()))), text);
    }

    void textOfKey()
    {
        const Json obj = Json::parse(R"({"id": 57, "n": null})");
        QCOMPARE(QString::fromStdString(records::jsonText(obj, "id")), QStringLiteral("57"));
        // A null value and an absent key both give empty text, so the result alone cannot tell
        // them apart.
        QCOMPARE(QString::fromStdString(records::jsonText(obj, "n")), QString());
        QCOMPARE(QString::fromStdString(records::jsonText(obj, "absent")), QString());
    }
};

// The guiless main creates no GUI application, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_json)
#include "tst_json.moc"
