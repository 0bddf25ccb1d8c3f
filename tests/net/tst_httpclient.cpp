// The HTTP client against the stand-in service, over a real socket.
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/UploadFaults.h"
#include "common/testsupport.h"
#include "modules/net/FormEncoding.h"
#include "modules/net/HttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <set>
#include <thread>

using net::HttpClient;
using net::HttpErrorKind;
using nlohmann::ordered_json;
using namespace testsupport;
using Pairs = QList<QPair<QString, QString>>;

// QTest stores the values of a data column by their meta type, so the enum has to be declared
// before addColumn<net::HttpErrorKind>() can be used below.
Q_DECLARE_METATYPE(net::HttpErrorKind)

namespace
{

// Mixes the characters that separate or encode form fields (+ & = %) with a two-byte letter and an
// emoji, which is two units in a QString but four bytes in UTF-8.
const QString kTricky = QString::fromUtf8("A+B & C=D 100% é😀");
// Any trimming on the way would show here. The text is plain ASCII, so its size() is also its
// length in bytes, which multipartOrder() relies on.
const QString kBlanks = QStringLiteral("  blanks around a password  ");

// Short limits, so that a row meant to time out costs about a second. Tests that need a longer or
// shorter silence pass their own value, and other options are set on the copy returned.
net::RequestOptions quick(int inactivityMs = 1000)
{
    net::RequestOptions o;
    o.connectTimeoutMs = 3000;
    o.inactivityTimeoutMs = inactivityMs;
    return o;
}

// A repeating alphabet rather than one letter, so that most lost or shifted stretches change the
// content: bytes(28) runs from a to z and ends in "ab". The buffer may start uninitialized because
// the loop writes each byte.
QByteArray bytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>('a' + i % 26);
    return b;
}

} // namespace

class tst_httpclient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init()
    {
        standin.clearJournal();
        standin.clearScripts();
    }

    void percentEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        // These characters must come through untouched; encoding them as well would change what
        // the comparison sees.
        QTest::newRow("unreserved") << QStringLiteral("Az09-._~") << QByteArray("Az09-._~");
        // A space becomes %20, not the + of classic form encoding, and a + in the text becomes %2B
        // so that it cannot be read back as a space.
        QTest::newRow("reserved") << QStringLiteral("+&=#?/ %") << QByteArray("%2B%26%3D%23%3F%2F%20%25");
        // The text is encoded as UTF-8 first, then byte by byte with upper-case digits: é is two
        // bytes, the emoji four.
        QTest::newRow("utf-8") << QString::fromUtf8("é😀") << QByteArray("%C3%A9%F0%9F%98%80");
    }
    void percentEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(net::percentEncode(text), encoded);
    }

    void queryAppendsToExistingQuery()
    {
        // The same field is joined with ? when the address has no query yet and with & when it has
        // one.
        const net::FieldList q{{QStringLiteral("b"), QStringLiteral("2")}};
        QCOMPARE(net::urlWithQuery(QStringLiteral("http://h/x.php"), q),
                 QStringLiteral("http://h/x.php?b=2"));
        QCOMPARE(net::urlWithQuery(QStringLiteral("http://h/x.php?a=1"), q),
                 QStringLiteral("http://h/x.php?a=1&b=2"));
    }

    // What the user typed reaches the service byte for byte, fields in order.
    void fieldsRoundTrip()
    {
        // The names are in no alphabetical order, so a container that sorts them would show. The
        // list also holds an empty value, which must still arrive as a field, and a name that
        // itself contains = and &.
        const net::FieldList fields{{QStringLiteral("zeta"), kTricky},
                                    {QStringLiteral("password"), kBlanks},
                                    {QStringLiteral("alpha"), QString()},
                                    {QString::fromUtf8("clé=&"), QStringLiteral("0")}};
        const net::HeaderList headers{{QStringLiteral("X-ZYV-Client"), QStringLiteral("desk")},
                                      {QStringLiteral("User-Agent"), QStringLiteral("ZYV-Test/1")},
                                      {QStringLiteral("Authorization"), QStringLiteral("Bearer tok")}};
        const QString url = standin.url(QStringLiteral("/php-rest-api/api/echo.php"));
        // One script with a count of 2 answers both the GET and the POST below.
        standin.script(ordered_json{{"path", "/php-rest-api/api/echo.php"}, {"count", 2}, {"body", "{}"}});

        net::HttpResult got = HttpClient::get(url, fields, headers, quick());
        QVERIFY2(got.ok(), qPrintable(got.message));
        net::HttpResult posted = HttpClient::postForm(url, fields, headers, quick());
        QVERIFY2(posted.ok(), qPrintable(posted.message));

        // Rebuilt as the type that pairs() returns, so that names, values and order are compared
        // in one go.
        Pairs expected;
        for (const auto &f : fields)
            expected.append({f.first, f.second});
        const ordered_json calls = standin.journal();
        // Checked before calls[0] and calls[1] are read: indexing a const JSON array past its end
        // is undefined.
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(QString::fromStdString(calls[0]["method"]), QStringLiteral("GET"));
        QCOMPARE(StandinProcess::pairs(calls[0]["query"]), expected);
        QCOMPARE(QString::fromStdString(calls[1]["method"]), QStringLiteral("POST"));
        QCOMPARE(StandinProcess::pairs(calls[1]["form"]), expected);
        // A form post carries its fields in the body only; none may turn up in the address, where
        // they could end up in logs.
        QVERIFY(StandinProcess::pairs(calls[1]["query"]).isEmpty());

        // contains() rather than equality, since the request also carries headers of the
        // transport's own, such as Host.
        const Pairs sent = StandinProcess::pairs(calls[1]["headers"]);
        QVERIFY(sent.contains({QStringLiteral("Authorization"), QStringLiteral("Bearer tok")}));
        QVERIFY(sent.contains({QStringLiteral("User-Agent"), QStringLiteral("ZYV-Test/1")}));
        QVERIFY(sent.contains(
            {QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}));
    }

    // The fields come first, then the files, each group in the order of its list. The names run
    // against the alphabet here too.
    void multipartOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString small = dir.filePath(QStringLiteral("a.bin")),
                      large = dir.filePath(QStringLiteral("b.bin"));
        // Each QFile closes at the end of its turn of the loop, which writes its buffer out before
        // the post reads the file.
        for (const auto &f : {qMakePair(small, 10), qMakePair(large, 70000)}) {
            QFile file(f.first);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes(f.second));
        }
        const QString path = QStringLiteral("/php-rest-api/api/upload.php");
        standin.script(ordered_json{{"path", path.toStdString()}, {"body", "{\"action\":true}"}});
        const net::FieldList fields{{QStringLiteral("zeta"), kTricky}, {QStringLiteral("alpha"), kBlanks}};
        // One part announces a file name of its own; the other leaves it empty and must go out
        // under its name on disk, a.bin.
        const std::vector<net::FilePart> files{
            {QStringLiteral("zfile"), large, QString::fromUtf8("photo é 1.png"), QStringLiteral("image/png")},
            {QStringLiteral("afile"), small, QString(), QString()}};
        net::HttpResult r = HttpClient::postMultipart(standin.url(path), fields, files, {}, quick());
        QVERIFY2(r.ok(), qPrintable(r.message));

        const ordered_json calls = standin.journalFor(path);
        QCOMPARE(calls.size(), size_t(1));
        const ordered_json parts = calls[0]["parts"];
        QCOMPARE(parts.size(), size_t(4));
        // Sizes are counted in bytes as sent. kTricky is 18 units long as a QString but 21 bytes
        // in UTF-8, so its size() alone would not do.
        const std::vector<std::tuple<std::string, std::string, size_t>> expected{
            {"zeta", "", size_t(kTricky.toUtf8().size())},
            {"alpha", "", size_t(kBlanks.size())},
            {"zfile", "photo é 1.png", 70000},
            {"afile", "a.bin", 10}};
        for (size_t i = 0; i < expected.size(); ++i) {
            // parts[i] is compared with expected[i], so a part in the wrong place fails even when
            // the set of parts is right.
            QCOMPARE(parts[i]["name"].get<std::string>(), std::get<0>(expected[i]));
            QCOMPARE(parts[i]["filename"].get<std::string>(), std::get<1>(expected[i]));
            QCOMPARE(parts[i]["size"].get<size_t>(), std::get<2>(expected[i]));
        }
        // The sizes above do not show the content, so the text fields are compared once more by
        // value.
        QCOMPARE(StandinProcess::pairs(calls[0]["form"]),
                 (Pairs{{QStringLiteral("zeta"), kTricky}, {QStringLiteral("alpha"), kBlanks}}));
    }

    // A file part carries the content type it is given, and none when it is
    // given none (never one guessed from its file name); its name and file
    // name are quoted whatever they hold.
    void multipartPartHeaders_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<Pairs>("headers"); // the part's own, as they arrive
        // The expected header is written out whole, quotes included, because the test compares the
        // raw text that arrives.
        const auto disposition = [](const char *text) {
            return qMakePair(QStringLiteral("Content-Disposition"), QString::fromUtf8(text));
        };
        // A .png name would suggest image/png to a client that guesses; the only header expected
        // is the disposition.
        QTest::newRow("image from disk, no type")
            << false << "qrimage"
            << "EV-Cust-1.png" << QString()
            << Pairs{disposition(R"(form-data; name="qrimage"; filename="EV-Cust-1.png")")};
        // Non-ASCII letters stay as plain UTF-8 inside the quotes.
        QTest::newRow("document in memory, no type")
            << true << "document"
            << "programme été.pdf" << QString()
            << Pairs{disposition(R"(form-data; name="document"; filename="programme été.pdf")")};
        QTest::newRow("a type of its own")
            << true << "certificatfile"
            << "attestation.png"
            << "image/png"
            << Pairs{disposition(R"(form-data; name="certificatfile"; filename="attestation.png")"),
                     {QStringLiteral("Content-Type"), QStringLiteral("image/png")}};
        // Unescaped, the quote would end the file name early and the CR LF would start a header
        // line of its own. Only these three are replaced, by %22, %0D and %0A; the backslash and
        // the percent sign go out as they are.
        QTest::newRow("quote, CR and LF in the names, no type")
            << false << "do\"c"
            << "a\"b\r\nContent-Type: text/html\\%.pdf" << QString()
            << Pairs{disposition(
                   R"(form-data; name="do%22c"; filename="a%22b%0D%0AContent-Type: text/html\%.pdf")")};
    }
    void multipartPartHeaders()
    {
        QFETCH(bool, inMemory);
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QFETCH(QString, contentType);
        QFETCH(Pairs, headers);
        QTemporaryDir dir;
        const QString onDisk = dir.filePath(QStringLiteral("fichier.bin"));
        QFile file(onDisk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes(700));
        // Closed before the post, so that the 700 bytes are on disk and not still in the buffer.
        file.close();
        // Both ways of building a part carry the same 700 bytes, so a row tests the headers and
        // not the source.
        const net::FilePart part = inMemory
                                       ? net::FilePart::fromBytes(name, bytes(700), fileName, contentType)
                                       : net::FilePart{name, onDisk, fileName, contentType};
        const QString path = QStringLiteral("/php-rest-api/api/upload.php");
        standin.script(ordered_json{{"path", path.toStdString()}, {"body", "{\"action\":true}"}});
        const net::HttpResult r = HttpClient::postMultipart(
            standin.url(path), {{QStringLiteral("event"), QStringLiteral("EV")}}, {part}, {}, quick());
        QVERIFY2(r.ok(), qPrintable(r.message));
        const ordered_json parts = standin.journalFor(path)[0]["parts"];
        QCOMPARE(parts.size(), size_t(2));
        // A text field has its disposition and nothing else, not even a content type.
        QCOMPARE(
            StandinProcess::pairs(parts[0]["headers"]),
            (Pairs{{QStringLiteral("Content-Disposition"), QStringLiteral(R"(form-data; name="event")")}}));
        // The whole list is compared, so one header too many, such as a guessed type, fails as
        // surely as a missing one.
        QCOMPARE(StandinProcess::pairs(parts[1]["headers"]), headers);
        QCOMPARE(parts[1]["size"].get<size_t>(), size_t(700));
    }

    // Parts given in memory go out like file parts, NUL bytes and all, beside
    // parts read from disk; an empty one is still a part.
    void multipartPartsFromMemory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString onDisk = dir.filePath(QStringLiteral("disk.bin"));
        QFile file(onDisk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes(300));
        file.close();
        QByteArray png = bytes(5000);
        // Code that took the length from the first NUL would send 10 bytes here instead of 5000.
        png[10] = '\0';
        const QString path = QStringLiteral("/php-rest-api/api/upload.php");
        standin.script(ordered_json{{"path", path.toStdString()}, {"body", "{\"action\":true}"}});
        // A part read from disk sits between two from memory, so the two sources have to alternate
        // within one body without changing the order.
        const std::vector<net::FilePart> files{
            net::FilePart::fromBytes(QStringLiteral("image"), png, QString::fromUtf8("Cust-é.png"),
                                     QStringLiteral("image/png")),
            {QStringLiteral("disk"), onDisk, QString(), QString()},
            net::FilePart::fromBytes(QStringLiteral("empty"), QByteArray(), QStringLiteral("vide.txt"))};
        net::HttpResult r = HttpClient::postMultipart(
            standin.url(path), {{QStringLiteral("a"), QStringLiteral("1")}}, files, {}, quick());
        QVERIFY2(r.ok(), qPrintable(r.message));
        const ordered_json parts = standin.journalFor(path)[0]["parts"];
        QCOMPARE(parts.size(), size_t(4));
        // The empty part is expected with size 0 and with its name, so it may not be dropped for
        // having no content.
        const std::vector<std::tuple<std::string, std::string, size_t>> expected{
            {"a", "", 1}, {"image", "Cust-é.png", 5000}, {"disk", "disk.bin", 300}, {"empty", "vide.txt", 0}};
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(parts[i]["name"].get<std::string>(), std::get<0>(expected[i]));
            QCOMPARE(parts[i]["filename"].get<std::string>(), std::get<1>(expected[i]));
            QCOMPARE(parts[i]["size"].get<size_t>(), std::get<2>(expected[i]));
        }

        // A part from memory needs the name it is announced under.
        standin.clearJournal();
        r = HttpClient::postMultipart(standin.url(path), {},
                                      {net::FilePart::fromBytes(QStringLiteral("image"), png, QString())}, {},
                                      quick());
        // Refused before anything is sent. A part on disk may leave its file name empty, because
        // its path supplies one, as disk.bin did above; bytes in memory have nothing to fall back
        // on.
        QCOMPARE(r.error, HttpErrorKind::Other);
        QVERIFY(standin.journal().empty());
    }

    void multipartMissingFile()
    {
        // The file is missing before the call starts, so the failure must be noticed while the
        // request is prepared and not halfway through its body.
        const std::vector<net::FilePart> files{
            {QStringLiteral("f"), QStringLiteral("/nonexistent/x.png"), {}, {}}};
        net::HttpResult r =
            HttpClient::postMultipart(standin.url(QStringLiteral("/x")), {}, files, {}, quick());
        // A kind of its own lets the caller tell a local file problem from a network failure.
        QCOMPARE(r.error, HttpErrorKind::File);
        QVERIFY(standin.journal().empty()); // nothing was sent
    }

    void errorClasses_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<net::HttpErrorKind>("kind");
        // The answer would start after 20 s, while errorClasses() allows 1 s of silence.
        QTest::newRow("silent before headers")
            << QByteArray(R"({"delay_ms": 20000, "status": 200, "body": "{}"})") << HttpErrorKind::Timeout;
        // Here the headers arrive, but the 2.5 s pause before a byte of the body is longer than
        // the 1 s limit: silence counts in the body as well.
        QTest::newRow("body slower than the inactivity limit")
            << QByteArray(R"({"status": 200, "body": "0123456789", "slow_body_ms": 2500})")
            << HttpErrorKind::Timeout;
        // The connection is made and then dropped, which is a Connection error and not a timeout.
        QTest::newRow("connection closed without an answer")
            << QByteArray(R"({"close": true})") << HttpErrorKind::Connection;
    }
    void errorClasses()
    {
        QFETCH(QByteArray, script);
        QFETCH(net::HttpErrorKind, kind);
        ordered_json s = ordered_json::parse(script.constData());
        // The rows leave the path out, and it is added here so that the script and the journal
        // check agree on it.
        s["path"] = "/php-rest-api/api/fault.php";
        standin.script(s);
        QElapsedTimer timer;
        timer.start();
        net::HttpResult r =
            HttpClient::postForm(standin.url(QStringLiteral("/php-rest-api/api/fault.php")),
                                 {{QStringLiteral("a"), QStringLiteral("1")}}, {}, quick(1000));
        // On a mismatch, the number of the kind, the status and the message are printed together,
        // since a kind alone says little.
        QVERIFY2(r.error == kind,
                 qPrintable(QStringLiteral("%1 %2: %3").arg(int(r.error)).arg(r.status).arg(r.message)));
        // Every case ends at the inactivity limit or sooner.
        QVERIFY2(timer.elapsed() < testsupport::endedBy(1000), qPrintable(QString::number(timer.elapsed())));
        // The stand-in saw the call whatever became of it.
        QCOMPARE(standin.journalFor(QStringLiteral("/php-rest-api/api/fault.php")).size(), size_t(1));
    }

    void connectionRefused()
    {
        // closedPort() supplies the port to be refused; the check stops the test when it has none
        // to give.
        const int port = closedPort();
        QVERIFY(port > 0);
        net::HttpResult r =
            HttpClient::get(QStringLiteral("http://127.0.0.1:%1/").arg(port), {}, {}, quick());
        QCOMPARE(r.error, HttpErrorKind::Connection);
        // Without an answer there is no status, and the result says so with 0.
        QCOMPARE(r.status, 0);
        QVERIFY(!r.message.isEmpty());
    }

    void timeoutStillReadsANormalAnswer()
    {
        // A delay shorter than the inactivity limit is no failure.
        standin.script(
            ordered_json{{"path", "/d"}, {"delay_ms", 300}, {"status", 200}, {"body", "{\"x\":1}"}});
        // 300 ms of waiting against a limit of 2000 ms leaves room for a slow machine.
        net::HttpResult r = HttpClient::get(standin.url(QStringLiteral("/d")), {}, {}, quick(2000));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.body, QByteArray("{\"x\":1}"));
    }

    void serverErrorWithJsonBody()
    {
        standin.script(ordered_json{{"path", "/php-rest-api/api/api_user.php"},
                                    {"status", 500},
                                    {"body", R"({"action":false,"message":"boom"})"}});
        const QString url = standin.url(QStringLiteral("/php-rest-api/api/api_user.php"));
        net::HttpResult r =
            HttpClient::postForm(url, {{QStringLiteral("a"), QStringLiteral("b")}}, {}, quick());
        QVERIFY(r.ok()); // a status is not a failure until asked
        QCOMPARE(r.status, 500);
        // The reason phrase is kept apart from the number because failOnStatus() builds its
        // message from both.
        QCOMPARE(r.reason, QStringLiteral("Internal Server Error"));
        QCOMPARE(r.header(QStringLiteral("content-type")), QStringLiteral("application/json"));
        net::Json answer;
        // The body of a 500 can still be read as JSON, so the caller gets the service's own
        // message. It is read before failOnStatus() marks the result as failed.
        QVERIFY(r.readJson(answer));
        QCOMPARE(answer["message"].get<std::string>(), std::string("boom"));

        // Changes the result itself: from here on it carries the HttpStatus kind and a message,
        // where it was ok() before.
        QVERIFY(!r.failOnStatus());
        QCOMPARE(r.error, HttpErrorKind::HttpStatus);
        // The text is made of status, class, reason and address: 5xx reads as Server Error, 4xx as
        // Client Error.
        QCOMPARE(r.message, QStringLiteral("500 Server Error: Internal Server Error for url: ") + url);

        standin.script(ordered_json{{"path", "/nf"}, {"status", 404}, {"body", "no"}});
        net::HttpResult nf = HttpClient::get(standin.url(QStringLiteral("/nf")), {{"q", "1"}}, {}, quick());
        QVERIFY(!nf.failOnStatus());
        // The address in the message is the one really called, with the query appended.
        QCOMPARE(nf.message, QStringLiteral("404 Client Error: Not Found for url: ") +
                                 standin.url(QStringLiteral("/nf?q=1")));
    }

    void answerThatIsNotJson_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<net::HttpErrorKind>("kind");
        QTest::newRow("html page") << QByteArray("<html><body>Maintenance</body></html>")
                                   << QByteArray("text/html") << HttpErrorKind::InvalidJson;
        // An empty body is not valid JSON, even when the content type promises it.
        QTest::newRow("empty") << QByteArray("") << QByteArray("application/json")
                               << HttpErrorKind::InvalidJson;
        // This text parses, but readJson() wants an object unless told otherwise, so the kind is
        // Other and not InvalidJson.
        QTest::newRow("array, not an object")
            << QByteArray("[1,2]") << QByteArray("application/json") << HttpErrorKind::Other;
        // The text is well formed; its depth alone is what makes readJson() refuse it.
        QTest::newRow("nested 100,000 levels deep")
            << QByteArray(100000, '[') + QByteArray(100000, ']') << QByteArray("application/json")
            << HttpErrorKind::InvalidJson;
    }
    void answerThatIsNotJson()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(net::HttpErrorKind, kind);
        standin.script(ordered_json{{"path", "/j"},
                                    {"status", 200},
                                    {"body", body.toStdString()},
                                    {"content_type", type.toStdString()}});
        net::HttpResult r = HttpClient::get(standin.url(QStringLiteral("/j")), {}, {}, quick());
        // The call itself succeeded. The failure only appears once the body is read as JSON.
        QCOMPARE(r.status, 200);
        net::Json out;
        // readJson() does not just return false: it also writes the kind and the message into the
        // result, which the next lines check.
        QVERIFY(!r.readJson(out));
        QCOMPARE(r.error, kind);
        QVERIFY(!r.message.isEmpty());
    }

    void redirects()
    {
        // A count of 3 covers the HEAD, the GET with a token and the plain GET. /target is
        // scripted once, for the only one of them that follows.
        const ordered_json moved{{"path", "/moved"},
                                 {"count", 3},
                                 {"status", 302},
                                 {"body", "moved"},
                                 {"headers", {{"Location", "/target"}}}};
        standin.script(moved);
        standin.script(ordered_json{{"path", "/target"}, {"status", 200}, {"body", "here"}});
        // The three calls share these options, so what holds back the first two is the method or
        // the header and not the setting.
        net::RequestOptions follow = quick();
        follow.followRedirects = true;

        // HEAD never follows.
        net::HttpResult head = HttpClient::head(standin.url(QStringLiteral("/moved")), {}, follow);
        QVERIFY2(head.ok(), qPrintable(head.message));
        QCOMPARE(head.status, 302);
        QCOMPARE(head.header(QStringLiteral("Location")), QStringLiteral("/target"));
        // Following a redirect often means changing the method; here the first request must have
        // gone out as HEAD.
        QCOMPARE(QString::fromStdString(standin.journal()[0]["method"]), QStringLiteral("HEAD"));

        // Nor does a call that carries a token.
        net::HttpResult withToken =
            HttpClient::get(standin.url(QStringLiteral("/moved")), {},
                            {{QStringLiteral("X-App-Token"), QStringLiteral("t")}}, follow);
        // The caller gets the 302 itself, and the token is not carried on to the address named by
        // the answer.
        QCOMPARE(withToken.status, 302);
        QVERIFY(standin.journalFor(QStringLiteral("/target")).empty());

        // Without tokens, and when asked, it does.
        net::HttpResult plain = HttpClient::get(standin.url(QStringLiteral("/moved")), {}, {}, follow);
        QVERIFY2(plain.ok(), qPrintable(plain.message));
        QCOMPARE(plain.status, 200);
        QCOMPARE(plain.body, QByteArray("here"));
        // After a redirect the result names the address that answered, not the one that was asked.
        QCOMPARE(plain.url, standin.url(QStringLiteral("/target")));
    }

    void selfSignedCertificateRefused()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cert = dir.filePath(QStringLiteral("cert.pem")),
                      key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Also false when openssl could not be started, so the test needs that program on the
        // path. The long wait is for the making of the key.
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);

        StandinProcess::Options options;
        options.tlsCert = cert;
        options.tlsKey = key;
        // Keeps this second server from redirecting the environment variables that
        // environmentPointsAtStandin() compares with the main one.
        options.setEnvironment = false;
        StandinProcess secure(options);
        QVERIFY2(secure.start(), qPrintable(secure.errorString()));
        QVERIFY(secure.baseUrl().startsWith(QLatin1String("https://")));

        // The request carries a token, so refusing the certificate has to happen before any header
        // is sent.
        net::HttpResult r =
            HttpClient::get(secure.url(QStringLiteral("/php-rest-api/api/x.php")), {},
                            {{QStringLiteral("Authorization"), QStringLiteral("Bearer t")}}, quick());
        QCOMPARE(r.error, HttpErrorKind::Connection);
        // The handshake never finished, so no HTTP status exists.
        QCOMPARE(r.status, 0);
        // The server is up (its journal answers) and never saw the request.
        QVERIFY(secure.journal().is_array());
        QVERIFY(secure.journal().empty());
    }

    void downloadWithProgress()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Not a multiple of the 1 MiB chunk, so that the last report is a short one.
        const QByteArray content = bytes(3000000);
        standin.script(ordered_json{{"path", "/setup.exe"},
                                    {"status", 200},
                                    {"body", content.toStdString()},
                                    {"content_type", "application/octet-stream"}});
        const QString target = dir.filePath(QStringLiteral("setup.exe"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The older file is longer than the new one: writing over it without cutting it would
        // leave 2,000,000 old bytes at the end.
        old.write(QByteArray(5000000, 'x')); // an older file is overwritten
        old.close();

        QVector<QPair<qint64, qint64>> seen;
        net::DownloadOptions dl;
        // The callback gets the bytes so far and the total, and returning true lets the download
        // go on. It fills a local list, which must outlive the call.
        dl.progress = [&](qint64 received, qint64 total) {
            seen.append({received, total});
            return true;
        };
        net::HttpResult r =
            HttpClient::download(standin.url(QStringLiteral("/setup.exe")), {}, target, dl, quick());
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.status, 200);
        // The content went to the file, so the result does not hold it a second time.
        QVERIFY(r.body.isEmpty());
        // One report per chunk of 1 MiB, the last one shorter.
        const QVector<QPair<qint64, qint64>> expected{
            {1048576, 3000000}, {2097152, 3000000}, {3000000, 3000000}};
        // The last step is 3000000 - 2097152 = 902848 bytes. The whole list is compared, so a
        // doubled final report would fail too.
        QCOMPARE(seen, expected);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == content);
    }

    void downloadStopsAndFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // /big is asked for by three downloads in this test: one stopped, one capped and one
        // without a usable folder.
        standin.script(ordered_json{
            {"path", "/big"}, {"count", 3}, {"status", 200}, {"body", std::string(300000, 'z')}});
        standin.script(ordered_json{{"path", "/missing.exe"}, {"status", 404}, {"body", "not here"}});
        standin.script(ordered_json{{"path", "/empty.exe"}, {"status", 200}, {"body", ""}});

        // The caller stops after the first chunk: nothing of it stays on disk.
        net::DownloadOptions dl;
        // The 300000 bytes would make three reports if nothing stopped them.
        dl.chunkBytes = 100000;
        int calls = 0;
        // The first call raises the counter to 1, and 1 < 1 is false, so the very first report
        // asks to stop.
        dl.progress = [&](qint64, qint64) { return ++calls < 1; };
        const QString stopped = dir.filePath(QStringLiteral("stopped"));
        net::HttpResult r =
            HttpClient::download(standin.url(QStringLiteral("/big")), {}, stopped, dl, quick());
        QCOMPARE(r.error, HttpErrorKind::Aborted);
        // Once it has asked to stop, the callback may not be called again.
        QCOMPARE(calls, 1);
        QVERIFY(!QFile::exists(stopped));

        // Size cap.
        net::RequestOptions capped = quick();
        // The body of 300000 bytes passes this cap on its way, so the download has to give up with
        // part of it already received.
        capped.maxBodyBytes = 200000;
        r = HttpClient::download(standin.url(QStringLiteral("/big")), {},
                                 dir.filePath(QStringLiteral("capped")), {}, capped);
        QCOMPARE(r.error, HttpErrorKind::TooLarge);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("capped"))));

        // An error answer makes no file.
        const QString missing = dir.filePath(QStringLiteral("missing.exe"));
        r = HttpClient::download(standin.url(QStringLiteral("/missing.exe")), {}, missing, {}, quick());
        // A download turns an error status into a failure by itself, where get() leaves that to
        // failOnStatus(): the error page must not be saved as if it were the file.
        QCOMPARE(r.error, HttpErrorKind::HttpStatus);
        QVERIFY(r.message.startsWith(QLatin1String("404 Client Error: Not Found for url: ")));
        QVERIFY(!QFile::exists(missing));

        // An empty answer makes an empty file and no progress.
        const QString empty = dir.filePath(QStringLiteral("empty.exe"));
        calls = 0;
        // The result is true each time, so this callback only counts and never stops the download.
        dl.progress = [&](qint64, qint64) { return ++calls > 0; };
        r = HttpClient::download(standin.url(QStringLiteral("/empty.exe")), {}, empty, dl, quick());
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(QFile::exists(empty));
        QCOMPARE(QFileInfo(empty).size(), qint64(0));
        QCOMPARE(calls, 0);

        // A folder that cannot take the file.
        r = HttpClient::download(standin.url(QStringLiteral("/big")), {},
                                 dir.filePath(QStringLiteral("no/such/folder/f")), {}, quick());
        // A File error, like a missing upload file: the problem is on this machine and not in the
        // connection.
        QCOMPARE(r.error, HttpErrorKind::File);
    }

    // A failed download leaves the target as it was (absent, or the older
    // good file) and no temporary file beside it.
    void downloadFailureKeepsTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<net::HttpErrorKind>("kind");
        QTest::addColumn<QString>("message"); // start of the failure's text; empty: not checked
        // The body has 300000 bytes and the test uses chunks of 50000, so data has already arrived
        // in plenty when the connection ends.
        QTest::newRow("body cut after N bytes")
            << QByteArray(R"({"cut_after": 100000})") << HttpErrorKind::Connection << QString();
        // Without a length announced, the cut shows only by the missing end of the chunked body.
        QTest::newRow("chunked body cut after N bytes")
            << QByteArray(R"({"chunked": true, "cut_after": 100000})") << HttpErrorKind::Connection
            << QString();
        // The alphabet pattern compresses to very little, so the cut has to come early to fall
        // inside the body.
        QTest::newRow("compressed body cut after N bytes")
            << QByteArray(R"({"gzip": true, "cut_after": 300})") << HttpErrorKind::Connection << QString();
        // The headers promise a successful answer and not one byte follows: a good status alone
        // must not touch the target.
        QTest::newRow("cut after the headers")
            << QByteArray(R"({"cut_after": 0})") << HttpErrorKind::Connection << QString();
        // quick() leaves redirects off, so the body of the 302 is not the file that was asked for,
        // and the call fails by its status.
        QTest::newRow("302 not followed")
            << QByteArray(R"({"status": 302, "headers": {"Location": "/elsewhere"}})")
            << HttpErrorKind::HttpStatus << QStringLiteral("302 Redirect not followed: Found for url: ");
        QTest::newRow("302 without a body")
            << QByteArray(R"({"status": 302, "body": "", "headers": {"Location": "/elsewhere"}})")
            << HttpErrorKind::HttpStatus << QStringLiteral("302 Redirect not followed: Found for url: ");
        QTest::newRow("404 page") << QByteArray(R"({"status": 404})") << HttpErrorKind::HttpStatus
                                  << QStringLiteral("404 Client Error: Not Found for url: ");
        // The pause of 1500 ms before a byte exceeds the 1000 ms of quick().
        QTest::newRow("slow body") << QByteArray(R"({"slow_body_ms": 1500})") << HttpErrorKind::Timeout
                                   << QStringLiteral("Read timed out");
        QTest::newRow("connection closed")
            << QByteArray(R"({"close": true})") << HttpErrorKind::Connection << QString();
    }
    void downloadFailureKeepsTheOldFile()
    {
        QFETCH(QByteArray, script);
        QFETCH(net::HttpErrorKind, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ordered_json s = ordered_json::parse(script.constData());
        s["path"] = "/dl";
        // The loop below downloads twice, and both rounds need the same faulty answer.
        s["count"] = 2;
        // Status and body are filled in only where the row gives none. Testing for the key and not
        // for an empty value keeps the empty body of the "302 without a body" row.
        if (!s.contains("status"))
            s["status"] = 200;
        if (!s.contains("body"))
            s["body"] = bytes(300000).toStdString();
        s["content_type"] = "application/octet-stream"; // the stand-in compresses only when asked
        standin.script(s);
        const QString target = dir.filePath(QStringLiteral("setup.exe"));
        net::DownloadOptions dl;
        // Small chunks let several of them be handed on before a cut at 100000 bytes.
        dl.chunkBytes = 50000;

        // The round without an older file comes first. The other way round, the file written for
        // it would still be in the folder.
        for (const bool older : {false, true}) {
            if (older) {
                QFile old(target);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("older good file");
            }
            const net::HttpResult r =
                HttpClient::download(standin.url(QStringLiteral("/dl")), {}, target, dl, quick());
            QVERIFY2(r.error == kind, qPrintable(QStringLiteral("%1: %2").arg(int(r.error)).arg(r.message)));
            // startsWith() is true for an empty text, so rows that give no message pass this line.
            QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
            // Hidden files are listed as well, since a temporary file may well begin with a dot.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     older ? QStringList{QStringLiteral("setup.exe")} : QStringList());
            if (older) {
                QFile kept(target);
                QVERIFY(kept.open(QIODevice::ReadOnly));
                // The content is compared, not just the presence: an empty or half-written file
                // under the old name would fail.
                QCOMPARE(kept.readAll(), QByteArray("older good file"));
            }
        }
    }

    // A whole 2xx body replaces the target, however it came.
    void downloadCompleteBodies_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("follow");
        QTest::newRow("with its length") << QByteArray("{}") << 300000 << false;
        QTest::newRow("chunked, no length") << QByteArray(R"({"chunked": true})") << 300000 << false;
        QTest::newRow("compressed, with its length") << QByteArray(R"({"gzip": true})") << 300000 << false;
        QTest::newRow("compressed and chunked")
            << QByteArray(R"({"gzip": true, "chunked": true})") << 300000 << false;
        // A download follows a redirect only when the options ask for it, and then saves the final
        // body and not the one of the 302.
        QTest::newRow("redirect followed when asked") << QByteArray(R"({"redirect": true})") << 1000 << true;
        // No deadline for a download: about three seconds, for an inactivity limit of half a second
        // (the low-speed rule, which this trickle would trip, is lowSpeedRule's).
        QTest::newRow("slow body") << QByteArray(R"({"slow_body_ms": 150, "rule_off": true})") << 20 << false;
    }
    void downloadCompleteBodies()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, size);
        QFETCH(bool, follow);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray content = bytes(size);
        ordered_json s = ordered_json::parse(script.constData());
        const bool redirect = s.value("redirect", false);
        const bool ruleOff = s.value("rule_off", false);
        s.erase("redirect");
        s.erase("rule_off");
        s["path"] = "/dl";
        s["status"] = 200;
        s["body"] = content.toStdString();
        s["content_type"] = "application/octet-stream"; // the stand-in compresses only when asked
        // With a redirect the content moves to /target, and /dl, which is still the address asked
        // for, answers with the 302.
        if (redirect) {
            s["path"] = "/target";
            standin.script(ordered_json{
                {"path", "/dl"}, {"status", 302}, {"body", "moved"}, {"headers", {{"Location", "/target"}}}});
        }
        standin.script(s);
        const QString target = dir.filePath(QStringLiteral("setup.exe"));
        // The target exists beforehand, so the new file has to replace one and not merely appear.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
        old.close();

        // Keeps the last count reported, which for a compressed body must be the size after
        // unpacking and not the number of bytes received.
        qint64 last = 0;
        net::DownloadOptions dl;
        dl.progress = [&](qint64 received, qint64) {
            last = received;
            return true;
        };
        // The slow row sends 20 bytes at 150 ms each, about 3 s. An answer read in memory would be
        // ended at four times 500 ms, that is 2 s; a download goes on because no single pause
        // reaches 500 ms.
        net::RequestOptions options = quick(500);
        options.followRedirects = follow;
        // A rate of 0 turns the low-speed rule off; otherwise the trickle of the slow row would
        // fall under it.
        if (ruleOff)
            options.lowSpeedBytesPerSecond = 0;
        const net::HttpResult r =
            HttpClient::download(standin.url(QStringLiteral("/dl")), {}, target, dl, options);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(last, qint64(size)); // counted decoded
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == content);
        // The target is the only file left, so the temporary one was renamed or removed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("setup.exe")});
        // Compressed bodies are asked for.
        QVERIFY(
            StandinProcess::header(standin.journal()[0], QStringLiteral("Accept-Encoding")).contains("gzip"));
    }

    // A body that trickles in without ever falling silent ends under the
    // low-speed rule: downloads have it unless told otherwise, other calls
    // when asked. A slow body that keeps coming still arrives whole.
    void lowSpeedRule_data()
    {
        // A pause of 200 ms before each byte gives 5 bytes a second, and none of the pauses
        // reaches the one-second limit on silence. What ends the failing rows must therefore look
        // at the rate and not at a gap.
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("pauseMs"); // before each byte
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("bytesPerSecond"); // -1: unset
        QTest::addColumn<int>("windowMs");       // -1: unset
        QTest::addColumn<bool>("ok");
        // An inactivity limit of one second throughout; 5 bytes a second trickle.
        QTest::newRow("download trickling, the rule by default")
            << "download" << 200 << 40 << -1 << -1 << false;
        // With the rate at 0, the 10 bytes take their 2 s and arrive whole.
        QTest::newRow("download trickling, rule off") << "download" << 200 << 10 << 0 << -1 << true;
        // Some three stretches of the rule at a few hundred bytes a second.
        QTest::newRow("download slow but live") << "download" << 1 << 3000 << 20 << 1000 << true;
        // The 40 bytes would need 8 s, and the deadline for answers in memory would come at 4 s.
        // The rule works over 1 s and should end the call first, which the message checked below
        // confirms.
        QTest::newRow("get trickling, rule asked for") << "get" << 200 << 40 << 20 << 1000 << false;
    }
    void lowSpeedRule()
    {
        QFETCH(QString, call);
        QFETCH(int, pauseMs);
        QFETCH(int, bodyBytes);
        QFETCH(int, bytesPerSecond);
        QFETCH(int, windowMs);
        QFETCH(bool, ok);
        const QByteArray content = bytes(bodyBytes);
        standin.script(ordered_json{{"path", "/trickle"},
                                    {"status", 200},
                                    {"content_type", "application/octet-stream"},
                                    {"body", content.toStdString()},
                                    {"slow_body_ms", pauseMs}});
        net::RequestOptions options = quick(1000);
        // A -1 leaves the option at its default. The test is >= 0 because 0 is a value in its own
        // right: it switches the rule off.
        if (bytesPerSecond >= 0)
            options.lowSpeedBytesPerSecond = bytesPerSecond;
        if (windowMs >= 0)
            options.lowSpeedWindowMs = windowMs;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("doc.pdf"));
        QElapsedTimer clock;
        clock.start();
        const net::HttpResult r =
            call == "download"
                ? HttpClient::download(standin.url(QStringLiteral("/trickle")), {}, target, {}, options)
                : HttpClient::get(standin.url(QStringLiteral("/trickle")), {}, {}, options);
        // Logged for passing rows too, so that a bound drawing close can be seen before it fails.
        qInfo("%s after %lld ms: %s", qPrintable(call), clock.elapsed(), qPrintable(r.message));
        if (ok) {
            QVERIFY2(r.ok(), qPrintable(r.message));
            if (call == "download") {
                QFile saved(target);
                QVERIFY(saved.open(QIODevice::ReadOnly));
                QVERIFY(saved.readAll() == content);
            }
            // What follows describes the failure only.
            return;
        }
        // The rule shares the Timeout kind with silence, so only the text of the message tells
        // which of the two ended the call.
        QCOMPARE(r.error, HttpErrorKind::Timeout);
        QVERIFY2(
            r.message.startsWith(
                QStringLiteral("Read timed out: fewer than %1 bytes a second")
                    .arg(bytesPerSecond < 0 ? net::RequestOptions::kLowSpeedBytesPerSecond : bytesPerSecond)),
            qPrintable(r.message));
        // A download that was ended leaves neither target nor temporary file; a get writes to no
        // file in the first place.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // An answer read in memory must be whole within four times the inactivity
    // limit, even when no silence ever lasts that long; an upload's answer
    // too, counted from the end of its body.
    void answerDeadline_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("ok");
        // One byte every 200 ms, inactivity limit 500 ms.
        QTest::newRow("get, trickling body") << "get" << 60 << false;
        // At 200 ms a byte, 60 bytes take 12 s, far past the deadline of 4 x 500 ms = 2 s, though
        // no pause comes near 500 ms.
        QTest::newRow("form post, trickling body") << "post" << 60 << false;
        QTest::newRow("upload, trickling answer") << "upload" << 60 << false;
        // Six bytes take about 1.2 s: longer than the inactivity limit, yet inside the 2 s
        // deadline.
        QTest::newRow("upload, slow answer within the deadline") << "upload" << 6 << true;
    }
    void answerDeadline()
    {
        QFETCH(QString, call);
        QFETCH(int, bodyBytes);
        QFETCH(bool, ok);
        const QString path = QStringLiteral("/php-rest-api/api/slow.php");
        // The body is a valid, empty JSON array padded to the wanted length: for 6 bytes, two
        // brackets around four blanks.
        standin.script(ordered_json{{"path", path.toStdString()},
                                    {"status", 200},
                                    {"body", "[" + std::string(size_t(bodyBytes - 2), ' ') + "]"},
                                    {"slow_body_ms", 200}});
        QElapsedTimer timer;
        timer.start();
        const net::RequestOptions options = quick(500);
        net::HttpResult r;
        // The upload is a multipart post with one field and no file, so its own body is gone at
        // once and nearly the whole time belongs to the answer.
        if (call == "get")
            r = HttpClient::get(standin.url(path), {}, {}, options);
        else if (call == "post")
            r = HttpClient::postForm(standin.url(path), {{QStringLiteral("a"), QStringLiteral("1")}}, {},
                                     options);
        else
            r = HttpClient::postMultipart(standin.url(path), {{QStringLiteral("a"), QStringLiteral("1")}}, {},
                                          {}, options);
        // Taken right after the call, before the checks add to it.
        const qint64 spent = timer.elapsed();
        if (ok) {
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(r.body.size(), bodyBytes);
        } else {
            QVERIFY2(r.error == HttpErrorKind::Timeout, qPrintable(r.message));
            // The lower bound matters as much as the upper: a call ended by the 500 ms inactivity
            // limit would come back too soon. The 100 ms below 2000 allow for timers that are not
            // exact.
            QVERIFY2(spent >= 1900 && spent < testsupport::endedBy(2000), qPrintable(QString::number(spent)));
        }
    }

    // The body of an upload has only the inactivity limit: a file on a slow
    // link goes even when it takes longer than the answer's deadline.
    void slowUploadBodyStillGoes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("long.bin"));
        // 40 MiB read at 8 MiB a second take about 5 s, longer than the 4 s an answer would get
        // under an inactivity limit of 1 s.
        const qint64 size = 40 << 20;
        QVERIFY(uploads::sparseFile(file, size));
        const QString path = QStringLiteral("/php-rest-api/api/slowlink.php");
        standin.script(ordered_json{{"path", path.toStdString()},
                                    {"discard_body", true},
                                    {"read_bytes_per_s", 8 << 20},
                                    {"body", R"({"action": true})"}});
        QElapsedTimer timer;
        timer.start();
        net::HttpResult r = HttpClient::postMultipart(
            standin.url(path), {}, {{QStringLiteral("f"), file, QString(), QString()}}, {}, quick(1000));
        QVERIFY2(r.ok(), qPrintable(r.message));
        // Proves that the upload really outlasted the 4 s deadline. On a faster link the success
        // above would show nothing.
        QVERIFY2(timer.elapsed() > 4000, qPrintable(QString::number(timer.elapsed())));
        const ordered_json call = standin.journalFor(path)[0];
        // The size the service counted, so a body cut short on the way would not pass.
        QCOMPARE(call["parts"][0]["size"].get<qint64>(), size);
    }

    // A file part past 2 GiB goes whole, read from disk as it is sent:
    // every byte reaches the service and memory stays flat.
    void fileOver2GiBStreamed()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("grand.bin"));
        // Widened to 64 bits before the shift, since 2 << 30 does not fit an int. The extra 4097
        // bytes put the size past the signed 32-bit range and off any even block boundary.
        const qint64 size = (qint64(2) << 30) + 4097;
        QVERIFY(uploads::sparseFile(file, size));
        const QString path = QStringLiteral("/php-rest-api/api/big.php");
        standin.script(ordered_json{
            {"path", path.toStdString()}, {"discard_body", true}, {"body", R"({"action": true})"}});
        // The peak is reset first and the current use noted next; otherwise an earlier, larger
        // test could hide or inflate the growth measured below.
        uploads::resetPeakMemory();
        const qint64 before = uploads::residentMemory();
        net::HttpResult r =
            HttpClient::postMultipart(standin.url(path), {{QStringLiteral("a"), QStringLiteral("1")}},
                                      {{QStringLiteral("f"), file, QString(), QString()}}, {}, quick(5000));
        QVERIFY2(r.ok(), qPrintable(r.message));
        const qint64 grown = uploads::peakMemory() - before;
        // Growth must stay under 64 MiB, a small fraction of the 2 GiB sent, so neither the file
        // nor a large part of it may be held in memory.
        QVERIFY2(grown < 64 << 20, qPrintable(QString::number(grown)));
        const ordered_json call = standin.journalFor(path)[0];
        // The field and the file; the file is second, which the next lines rely on.
        QCOMPARE(call["parts"].size(), size_t(2));
        QCOMPARE(call["parts"][1]["filename"].get<std::string>(), std::string("grand.bin"));
        QCOMPARE(call["parts"][1]["size"].get<qint64>(), size);
        QVERIFY(call["complete"].get<bool>());
    }

    // A file that ends before the size it had when chosen, or while it is
    // being sent, stops the post: a File error naming it, never the
    // service's answer, and the service never gets a whole body.
    void fileShortfallStopsThePost_data()
    {
        QTest::addColumn<QString>("source"); // empty: a file of onDisk bytes
        QTest::addColumn<qint64>("onDisk");
        QTest::addColumn<qint64>("chosen"); // -1: as on disk when the post starts
        QTest::addColumn<bool>("shrinks");  // cut to 1 MiB once 8 MiB arrived
        // The post counts on 5000 bytes and finds 1000. Filling up or sending less would both hand
        // the service a wrong file, so it must stop.
        QTest::newRow("shorter than when chosen") << QString() << qint64(1000) << qint64(5000) << false;
        // The file can still be opened but gives nothing, which must not be taken for an intended
        // empty part.
        QTest::newRow("empty since chosen") << QString() << qint64(0) << qint64(300) << false;
        // 256 MiB at the 64 MiB a second set below take about 4 s, which leaves time to cut the
        // file while it is on its way.
        QTest::newRow("shrinks while sent") << QString() << qint64(256 << 20) << qint64(-1) << true;
        // Opens, then fails at the first read (nothing mapped at address 0).
        QTest::newRow("read error") << QStringLiteral("/proc/self/mem") << qint64(0) << qint64(4096) << false;
    }
    void fileShortfallStopsThePost()
    {
        QFETCH(QString, source);
        QFETCH(qint64, onDisk);
        QFETCH(qint64, chosen);
        QFETCH(bool, shrinks);
        QTemporaryDir dir;
        // A row that names a source uses that file as it is; otherwise one is made. The accent in
        // the name also has to survive in the error message checked below.
        const QString file = source.isEmpty() ? dir.filePath(QStringLiteral("pièce jointe.pdf")) : source;
        if (source.isEmpty())
            QVERIFY(uploads::sparseFile(file, onDisk));
        const QString path = QStringLiteral("/php-rest-api/api/short.php");
        ordered_json script{
            {"path", path.toStdString()}, {"discard_body", true}, {"body", R"({"action": true})"}};
        // Slowed down only for the row that shrinks the file: at full speed the upload could be
        // over before the cut.
        if (shrinks)
            script["read_bytes_per_s"] = 64 << 20;
        standin.script(script);
        net::FilePart part{QStringLiteral("f"), file, QString(), QString()};
        // The size the caller saw when the file was chosen. The post is held to it, whatever the
        // file has become since.
        part.size = chosen;
        // Stays empty for the rows whose file does not change, and the wait after the post tests
        // for that.
        std::unique_ptr<uploads::ShrinkWhenReceived> shrink;
        if (shrinks)
            shrink = std::make_unique<uploads::ShrinkWhenReceived>(standin, path, file, 8 << 20, 1 << 20);
        net::HttpResult r = HttpClient::postMultipart(standin.url(path), {}, {part}, {}, quick());
        QCOMPARE(r.error, HttpErrorKind::File);
        // The message has to name the path, so that a user who sent several files knows which one
        // to look at.
        QVERIFY2(r.message.contains(file), qPrintable(r.message));
        // Even if the service answered the broken request, its body must not reach the caller
        // beside a File error.
        QVERIFY(r.body.isEmpty());
        // The watcher notes the cut just after the truncation the post
        // already saw: give it a moment to say so.
        if (shrink)
            QTRY_VERIFY_WITH_TIMEOUT(shrink->done(), testsupport::kStopWithinMs);
        QTRY_VERIFY(standin.journalFor(path)[0].contains("complete"));
        QVERIFY(!standin.journalFor(path)[0]["complete"].get<bool>());
    }

    // The caller's flag stops an upload that waits for its answer.
    void cancelStopsAnUpload()
    {
        const QString path = QStringLiteral("/php-rest-api/api/trickle.php");
        // 200 bytes at 300 ms each make the minute mentioned below.
        standin.script(ordered_json{{"path", path.toStdString()},
                                    {"status", 200},
                                    {"body", std::string(200, ' ')},
                                    {"slow_body_ms", 300}});
        auto flag = net::CancelFlag::make();
        // An inactivity limit of 10 s puts the answer's deadline at 40 s, so neither can be what
        // ends the call near 500 ms.
        net::RequestOptions options = quick(10000);
        options.cancel = flag;
        std::thread raise([flag] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            flag->cancel();
        });
        QElapsedTimer timer;
        timer.start();
        net::HttpResult r = HttpClient::postMultipart(
            standin.url(path), {},
            {net::FilePart::fromBytes(QStringLiteral("f"), QByteArray(1000, 'x'), QStringLiteral("x.bin"))},
            {}, options);
        // The thread is finished before a check can leave the function. The elapsed time read
        // afterwards may include this short wait, which the bound allows for.
        raise.join();
        QCOMPARE(r.error, HttpErrorKind::Aborted);
        // The answer would take a minute.
        QVERIFY2(timer.elapsed() < 500 + testsupport::kStopWithinMs,
                 qPrintable(QString::number(timer.elapsed())));
    }

    // Answers read in memory stop at 64 MiB unless the call allows more;
    // downloads have no cap of their own.
    void defaultSizeCap()
    {
        const qint64 cap = net::RequestOptions::kDefaultMaxBodyBytes;
        // Pins the default itself; the sizes below are derived from the constant and would follow
        // a change without failing.
        QCOMPARE(cap, qint64(64) * 1024 * 1024);
        // The 16-byte text is repeated 4194304 + 1 times, which makes the body exactly 16 bytes
        // larger than the cap. Three calls use the script, hence the count.
        standin.script(ordered_json{{"path", "/huge"},
                                    {"count", 3},
                                    {"status", 200},
                                    {"body", "0123456789abcdef"},
                                    {"content_type", "application/octet-stream"},
                                    {"repeat", cap / 16 + 1}});
        net::HttpResult r = HttpClient::get(standin.url(QStringLiteral("/huge")), {}, {}, quick());
        QCOMPARE(r.error, HttpErrorKind::TooLarge);
        // The body may hold what arrived before the stop, but never more than the cap.
        QVERIFY(r.body.size() <= cap);

        net::RequestOptions more = quick();
        // Set to the exact size of the body: the limit is the largest size allowed, not the first
        // one refused.
        more.maxBodyBytes = cap + 16;
        r = HttpClient::get(standin.url(QStringLiteral("/huge")), {}, {}, more);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(qint64(r.body.size()), cap + 16);
        // Lets go of the 64 MiB body before the next call.
        r = net::HttpResult();

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("huge.bin"));
        // The same options as the refused get, so the missing cap comes from the download and not
        // from a setting.
        r = HttpClient::download(standin.url(QStringLiteral("/huge")), {}, target, {}, quick());
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(QFileInfo(target).size(), cap + 16);
    }

    void fetchWithSizeCap()
    {
        standin.script(ordered_json{
            {"path", "/img.png"}, {"count", 2}, {"status", 200}, {"body", std::string(5000, 'p')}});
        net::RequestOptions capped = quick();
        // A cap set by the call works below the default as well: 5000 bytes against 1000 are
        // refused, and against exactly 5000 are accepted.
        capped.maxBodyBytes = 1000;
        net::HttpResult r = HttpClient::get(standin.url(QStringLiteral("/img.png")), {}, {}, capped);
        QCOMPARE(r.error, HttpErrorKind::TooLarge);
        QVERIFY(r.body.size() <= 1000);
        capped.maxBodyBytes = 5000;
        r = HttpClient::get(standin.url(QStringLiteral("/img.png")), {}, {}, capped);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.body.size(), 5000);
    }

    // Calls made with a connection cache go over one kept connection, and
    // each still has only its own headers, redirect rule and time limits.
    void keptConnections()
    {
        auto port = [&](const QString &path) {
            const ordered_json calls = standin.journalFor(path);
            return calls.empty() ? -1 : calls.back().value("client_port", -1);
        };
        // Held here because the options store only its address; it has to outlive each call made
        // with them, those in the threads below included.
        net::ConnectionCache cache;
        net::RequestOptions kept = quick(800);
        kept.connections = &cache;

        // Without the cache each call opens its own connection.
        QVERIFY(HttpClient::get(standin.url(QStringLiteral("/own1")), {}, {}, quick()).ok());
        QVERIFY(HttpClient::get(standin.url(QStringLiteral("/own2")), {}, {}, quick()).ok());
        // The reference case: were these two equal, equal ports further down would prove nothing
        // about the cache.
        QVERIFY(port(QStringLiteral("/own1")) != port(QStringLiteral("/own2")));

        // Asked for twice, first by a call that follows and later by one that does not.
        const ordered_json moved{{"path", "/moved"},
                                 {"count", 2},
                                 {"status", 302},
                                 {"body", "moved"},
                                 {"headers", {{"Location", "/target"}}}};
        standin.script(moved);
        net::HttpResult r = HttpClient::get(standin.url(QStringLiteral("/token")), {},
                                            {{QStringLiteral("X-App-Token"), QStringLiteral("t")}}, kept);
        QVERIFY2(r.ok(), qPrintable(r.message));
        // A copy that keeps the cache pointer, so the redirect setting differs while the
        // connection stays shared.
        net::RequestOptions follow = kept;
        follow.followRedirects = true;
        r = HttpClient::get(standin.url(QStringLiteral("/moved")), {}, {}, follow);
        QCOMPARE(r.status, 404); // followed to /target, which does not exist
        r = HttpClient::get(standin.url(QStringLiteral("/plain")), {}, {}, kept);
        QVERIFY2(r.ok(), qPrintable(r.message));
        const int first = port(QStringLiteral("/token"));
        // Without this check, two paths missing from the journal would both give -1 and pass as
        // the same connection.
        QVERIFY(first > 0);
        QCOMPARE(port(QStringLiteral("/target")), first);
        QCOMPARE(port(QStringLiteral("/plain")), first);
        // The token went with its own call only.
        QVERIFY(StandinProcess::header(standin.journalFor(QStringLiteral("/plain"))[0],
                                       QStringLiteral("X-App-Token"))
                    .isEmpty());
        // The counterpart: the header did go out with the call that set it, so its absence above
        // is not due to a name that never matches.
        QVERIFY(!StandinProcess::header(standin.journalFor(QStringLiteral("/token"))[0],
                                        QStringLiteral("X-App-Token"))
                     .isEmpty());
        // Nor is a redirect followed by a call that did not ask for it.
        r = HttpClient::get(standin.url(QStringLiteral("/moved")), {}, {}, kept);
        QCOMPARE(r.status, 302);
        // Still the one visit from the earlier call that followed, so the redirect setting did not
        // stay behind on the connection.
        QCOMPARE(standin.journalFor(QStringLiteral("/target")).size(), size_t(1));

        // Silence on a kept connection still runs into the inactivity limit,
        // not only into the (here absent) limit on the whole call.
        standin.script(
            ordered_json{{"path", "/silent"}, {"delay_ms", 20000}, {"status", 200}, {"body", "{}"}});
        net::RequestOptions silent = kept;
        // 0 switches off the limit on the whole call, which leaves the 800 ms of silence as the
        // limit that can end it.
        silent.totalTimeoutMs = 0;
        QElapsedTimer timer;
        timer.start();
        r = HttpClient::get(standin.url(QStringLiteral("/silent")), {}, {}, silent);
        QCOMPARE(r.error, HttpErrorKind::Timeout);
        QVERIFY2(timer.elapsed() < testsupport::endedBy(kept.inactivityTimeoutMs),
                 qPrintable(QString::number(timer.elapsed())));
        // The silent call used the kept connection, so the limit was really tested on a reused
        // one.
        QCOMPARE(port(QStringLiteral("/silent")), first);

        // A kept connection that ends without an answer fails the call, as a
        // connection of its own would: the request is not sent a second time.
        QVERIFY(HttpClient::get(standin.url(QStringLiteral("/before")), {}, {}, kept).ok());
        standin.script(ordered_json{{"path", "/dropped"}, {"close", true}});
        r = HttpClient::get(standin.url(QStringLiteral("/dropped")), {}, {}, kept);
        QCOMPARE(r.error, HttpErrorKind::Connection);
        // A client may be tempted to resend when a reused connection turns out to be dead. A post
        // sent twice could act twice, so the journal must show one request.
        QCOMPARE(standin.journalFor(QStringLiteral("/dropped")).size(), size_t(1));
        // Shows that /dropped went out on the connection /before had used, which is the case where
        // a resend could happen.
        QCOMPARE(port(QStringLiteral("/dropped")), port(QStringLiteral("/before")));

        // Many threads at once: every call answered, over a few connections.
        standin.clearJournal();
        std::vector<std::thread> threads;
        // Checks inside a thread would only leave its lambda, so failures are counted, atomically
        // since six threads may add at once, and checked after the joins.
        std::atomic<int> failed{0};
        // t is captured by copy because the loop goes on changing it. The other locals are
        // captured by reference and stay alive until the joins below.
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < 10; ++k)
                    if (!HttpClient::get(standin.url(QStringLiteral("/many%1").arg(t)), {}, {}, kept).ok())
                        ++failed;
            });
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(failed.load(), 0);
        std::set<int> ports;
        for (const auto &call : standin.journal())
            ports.insert(call.value("client_port", -1));
        // Six threads with ten calls each. A call lost or sent twice would change the count.
        QCOMPARE(standin.journal().size(), size_t(60));
        // One connection for each thread and one to spare, where sixty calls without the cache
        // would open sixty.
        QVERIFY2(ports.size() <= 7, qPrintable(QString::number(ports.size())));
    }

    void headerWithLineBreakRefused()
    {
        // Sent as it stands, the value would end its line and add a second header to the request.
        // The call is refused before anything goes out.
        net::HttpResult r =
            HttpClient::get(standin.url(QStringLiteral("/x")), {},
                            {{QStringLiteral("X-App-Token"), QStringLiteral("a\r\nX-Evil: 1")}}, quick());
        QCOMPARE(r.error, HttpErrorKind::Other);
        QVERIFY(!r.message.contains(QLatin1String("Evil"))); // the value is never repeated
        QVERIFY(standin.journal().empty());
    }

    void environmentPointsAtStandin()
    {
        QCOMPARE(qEnvironmentVariable("ZYV_SERVICE_URL"), standin.baseUrl());
        QCOMPARE(qEnvironmentVariable("ZYV_PROBE_URL"), standin.baseUrl() + QLatin1Char('/'));
    }

private:
    // Started once in initTestCase() and kept for the life of the test object, so the tests share
    // its address, while init() separates their journals and scripts.
    StandinProcess standin;
};

QTEST_GUILESS_MAIN(tst_httpclient)
#include "tst_httpclient.moc"
