/*
 * Checks how mapAddress turns a stored location into an optional address. The data rows pair a
 * location text with the full address expected, an empty one meaning that no address may come
 * back. Two further tests cover values that are not text and the built-in base.
 */
#include <QtTest>

#include "screens/ACTIVITE_M/MapLink.h"

using nlohmann::ordered_json;

// The map address of a stored location: the coordinates as written, or no
// address at all.
class tst_activity_maplink : public QObject
{
    Q_OBJECT

    const QString base = QStringLiteral("https://maps.example.test");

private Q_SLOTS:
    void address_data()
    {
        QTest::addColumn<QString>("location"); // the stored text
        QTest::addColumn<QString>("expected"); // full address; empty: nothing opens
        const QString b = QStringLiteral("https://maps.example.test/maps?q=");
        QTest::newRow("numbers") << R"({"latitude": 5.35, "longitude": -4.02})" << b + "5.35,-4.02";
        QTest::newRow("zero") << R"({"latitude": 0, "longitude": 0})" << b + "0,0";
        QTest::newRow("text kept as given")
            << R"({"latitude": "5.350", "longitude": "-4"})" << b + "5.350,-4";
        // Exponents are written out as plain digits: -1e-7 becomes -0.0000001.
        QTest::newRow("small number without exponent")
            << R"({"latitude": 0.00001, "longitude": -1e-7})" << b + "0.00001,-0.0000001";
        // A JSON number loses its trailing zeros, so 5.350 gives 5.35, whereas the quoted "5.350"
        // above keeps them.
        QTest::newRow("shortest form")
            << R"({"latitude": 5.350, "longitude": 12.371400})" << b + "5.35,12.3714";
        // Latitude comes first in the address whatever the order stored, and the unknown member is
        // ignored.
        QTest::newRow("members in other order")
            << R"({"longitude": 2, "x": [1], "latitude": 48.85})" << b + "48.85,2";
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("empty object") << "{}" << QString();
        QTest::newRow("not JSON") << "12.3714,-1.5197" << QString();
        QTest::newRow("array") << "[5.35, -4.02]" << QString();
        QTest::newRow("object member") << R"({"latitude": {"v": 1}, "longitude": 2})" << QString();
        QTest::newRow("longitude missing") << R"({"latitude": 5.35})" << QString();
        QTest::newRow("longitude null") << R"({"latitude": 5.35, "longitude": null})" << QString();
        // Unescaped, "&" would begin a second query parameter and "#" in the next row would end
        // the query.
        QTest::newRow("parameter smuggled") << R"({"latitude": "5.3&q=x", "longitude": 1})" << QString();
        QTest::newRow("fragment smuggled") << R"({"latitude": "5.3#x", "longitude": 1})" << QString();
        QTest::newRow("plus sign") << R"({"latitude": "+5.3", "longitude": 1})" << QString();
        QTest::newRow("NaN text") << R"({"latitude": "NaN", "longitude": 1})" << QString();
        // 1e999 is beyond the range of a double, whose largest value is about 1.8e308.
        QTest::newRow("overflowing number") << R"({"latitude": 1e999, "longitude": 1})" << QString();
        // An exponent is accepted in a number but not in quoted text.
        QTest::newRow("exponent text") << R"({"latitude": "1e999", "longitude": 1})" << QString();
        QTest::newRow("boolean") << R"({"latitude": true, "longitude": 1})" << QString();
        QTest::newRow("blank inside") << R"({"latitude": "5. 3", "longitude": 1})" << QString();
    }
    void address()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        // Building from a std::string makes a JSON string and parses nothing, so the function
        // receives the text as stored.
        const std::optional<QUrl> url = activity::mapAddress(base, ordered_json(location.toStdString()));
        // Presence is compared first, so an unexpected address fails here and a refused row needs
        // no further check.
        QCOMPARE(url.has_value(), !expected.isEmpty());
        if (url)
            QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }

    // A location that is not text opens nothing, even when it holds the members.
    void nonTextLocation()
    {
        // Null, a number, an object and an array; the dump in the message names the value that
        // failed.
        for (const ordered_json &v :
             {ordered_json(), ordered_json(5.35), ordered_json::object({{"latitude", 1}, {"longitude", 2}}),
              ordered_json::array({1, 2})})
            QVERIFY2(!activity::mapAddress(base, v), v.dump().c_str());
    }

    void builtInBaseIsHttps()
    {
        // Uses the real constant in place of the test base, so a change to its scheme or path
        // shows up here.
        const std::optional<QUrl> url = activity::mapAddress(QString::fromLatin1(activity::kMapServiceBase),
                                                             ordered_json(R"({"latitude":1,"longitude":2})"));
        QVERIFY(url);
        QCOMPARE(url->scheme(), QStringLiteral("https"));
        QCOMPARE(url->path(), QStringLiteral("/maps"));
        QCOMPARE(url->query(), QStringLiteral("q=1,2"));
    }
};

// No widget is used, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_activity_maplink)
#include "tst_activity_maplink.moc"
