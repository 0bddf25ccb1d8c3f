// The stand-in service's endpoints, over a real socket, with a data folder of
// the test's own.
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace
{

// The status stays 0 when the transfer itself fails, so a comparison with any HTTP status then
// fails as well.
struct Reply {
    long status = 0;
    QByteArray body;
    qint64 contentLength = -1;
    // A body that is not a JSON object gives an empty object. Tests therefore pass a default such
    // as toInt(-1) where a missing key could look like a real value.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

// The libcurl callback for received data. It may be called several times for one answer, hence the
// append, and returning anything but the full size would abort the transfer.
size_t collect(char *data, size_t size, size_t n, void *out)
{
    static_cast<QByteArray *>(out)->append(data, static_cast<int>(size * n));
    return size * n;
}

using Fields = QList<QPair<QByteArray, QByteArray>>;

// One blocking request; a multipart body when `fileField` is given.
Reply request(const QString &url, const QByteArray &bearer = {}, const Fields *form = nullptr,
              const QByteArray &fileField = {}, const QByteArray &fileName = {},
              const QByteArray &fileBytes = {})
{
    Reply r;
    CURL *c = curl_easy_init();
    curl_slist *headers = nullptr;
    // Without a bearer no Authorization header is sent, which is how the tests act as a client
    // that is not signed in.
    if (!bearer.isEmpty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + bearer).constData());
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    // Declared outside the branch because libcurl does not copy the data given to
    // CURLOPT_POSTFIELDS; the buffer has to live until the transfer is done.
    QByteArray encoded;
    curl_mime *mime = nullptr;
    // No form means a GET, a form alone a URL-encoded POST, and a form with a file field a
    // multipart POST.
    if (form && fileField.isEmpty()) {
        for (const auto &f : *form) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += f.first.toPercentEncoding() + '=' + f.second.toPercentEncoding();
        }
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, encoded.constData());
    } else if (form) {
        mime = curl_mime_init(c);
        for (const auto &f : *form) {
            curl_mimepart *p = curl_mime_addpart(mime);
            curl_mime_name(p, f.first.constData());
            // The size is passed explicitly, so data with zero bytes is not cut short.
            curl_mime_data(p, f.second.constData(), static_cast<size_t>(f.second.size()));
        }
        // The file goes after the plain fields; uploadIsRecordedThenServed() expects it as the
        // last part in the journal.
        curl_mimepart *p = curl_mime_addpart(mime);
        curl_mime_name(p, fileField.constData());
        curl_mime_filename(p, fileName.constData());
        curl_mime_data(p, fileBytes.constData(), static_cast<size_t>(fileBytes.size()));
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    }
    if (curl_easy_perform(c) == CURLE_OK) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        curl_off_t len = -1;
        curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        r.contentLength = len;
    }
    // Freed only after the transfer, which still uses the header list and the parts. Both calls
    // accept null, as in a plain GET without a bearer.
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return r;
}

// The body as it came off the wire (never decoded), whatever came before a
// cut, and the answer's headers.
struct RawReply {
    // Kept for the caller to compare, since a cut transfer is an expected outcome here and not a
    // reason to stop.
    CURLcode code = CURLE_OK;
    QByteArray body;
    QByteArray headers;
    qint64 contentLength = -1;
};

// acceptEncoding is a whole header line. With nothing after the colon, as in "Accept-Encoding:",
// libcurl leaves that header out of the request.
RawReply rawGet(const QString &url, const char *acceptEncoding)
{
    RawReply r;
    CURL *c = curl_easy_init();
    const QByteArray u = url.toUtf8();
    curl_slist *headers = curl_slist_append(nullptr, acceptEncoding);
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // Turns off libcurl's decoding, so a gzip answer arrives in body still compressed.
    curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    r.code = curl_easy_perform(c);
    // Asked for even after a failed transfer, because a cut answer is checked against the length
    // it had announced. It stays -1 when the server gave none, as with a chunked body.
    curl_off_t len = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    r.contentLength = len;
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return r;
}

// Hands the server a script for a later request. It returns void because QCOMPARE leaves the
// function with a bare return when it fails.
void postScript(const QString &url, const QByteArray &json)
{
    CURL *c = curl_easy_init();
    const QByteArray u = url.toUtf8();
    // Takes the answer's body, which libcurl would otherwise write to standard output, in the
    // middle of the test log.
    QByteArray sink;
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    // The bytes are not copied by libcurl, so the caller's array has to last until this function
    // returns; a temporary argument does.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, json.constData());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    QCOMPARE(curl_easy_perform(c), CURLE_OK);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    QCOMPARE(status, 200L);
    curl_easy_cleanup(c);
}

// Replaces any earlier content. The file is flushed and closed when f goes out of scope, so the
// text is on disk before the server is started.
void write_file(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// One server process and one data folder serve the whole class, so changes last from test to test:
// uploads, journal entries, revoked tokens. Qt Test runs the slots in the order they are declared
// below, and a test that takes something away, like the revoke, has to put it back.
class tst_standin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void paging_data();
    void paging();
    void pagesJoinWithoutGapsAndKeepRecordsAsStored();
    void readsNeedASignedInUserWhoMaySeeTheEvent();
    void signIn_data();
    void signIn();
    void tokenCheckAndRevoke();
    void uploadIsRecordedThenServed();
    void uploadNeedsASuperAdmin();
    void installerDigestMatchesServedFile();
    void picturesAreRealImages_data();
    void picturesAreRealImages();
    void scriptedBodies_data();
    void scriptedBodies();
    void burstOfConnectionsIsQueued();

private:
    QString api(const QString &endpoint) const { return m_base + "/php-rest-api/api/" + endpoint; }
    // Declared before the process, so it is destroyed after it: the folder is not removed while
    // the process object still exists.
    QTemporaryDir m_data;
    QProcess m_standin;
    // Scheme, address and port without a closing slash; callers add a path that begins with one.
    // Empty until initTestCase() has read the port.
    QString m_base;
};

// Writes the data files first and starts the server afterwards, then waits until it prints its
// address. The counts expected by the tests follow from these files, so a change here means new
// numbers there.
void tst_standin::initTestCase()
{
    QVERIFY(m_data.isValid());
    const QString d = m_data.path();
    // Root is a super admin without an event list, ada an admin limited to T1. The access tests
    // rest on that difference, and on id and userid not being equal.
    write_file(d + "/users.json", R"([
      {"id": 1, "userid": 11, "username": "root", "userrole": "SUPERADMIN", "email": "root@t.test",
       "firstname": "Ré", "lastname": "Root", "password": "pw-root", "usertoken": "tok-root"},
      {"id": 2, "userid": 12, "username": "ada", "userrole": "ADMIN", "email": "ada@t.test",
       "firstname": "Ada", "lastname": "L", "password": "pw-ada", "usertoken": "tok-ada", "events": ["T1"]}
    ])");
    // T2 lists its one picture under eventitems while T1 has no entry there;
    // picturesAreRealImages_data() expects different answers for the two. The ekey is a number in
    // one event and a string in the other.
    write_file(d + "/events.json", R"({"events": [
      {"eventid": 1, "event": "T1", "eventname": "Test un", "eventlogo": "T1-logo.png", "ekey": 5, "ispublic": 1},
      {"eventid": 2, "event": "T2", "eventname": "Test deux", "eventlogo": "T2-logo.jpg", "ekey": "7", "ispublic": 0}],
      "eventitems": {"T2": ["T2-logo.jpg"]}})");
    // Type C is marked deleted, so a read with isdeleted=0 gives two types, A and B.
    write_file(d + "/custtypes.json", R"([{"custtype": "A", "event": "T1", "isdeleted": 0},
      {"custtype": "B", "event": "T1", "isdeleted": 0}, {"custtype": "C", "event": "T1", "isdeleted": 1}])");
    // 1,200 valid records, then 300 of mixed status (210 valid, 30 of each other status).
    write_file(d + "/participants.json", R"([{"generate": 1200, "event": "T1"},
      {"generate": 300, "event": "T1", "statuses": "mixed", "seed": 9},
      {"custid": "0777", "event": "T2", "firstname": "Zoé", "lastname": "Ünal", "custphoto": "z.jpg"}])");
    // The size given here is the size the served installer must have in
    // installerDigestMatchesServedFile().
    write_file(d + "/update.json", R"({"action": true, "deskversion": "1.47.0.0", "deskversioncode": 47,
      "installer_size": 1500000})");

    // Standard output is searched for the address and standard error is kept apart, to be shown if
    // the start fails.
    m_standin.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The real
    // number comes from the server's output.
    m_standin.start(ZYV_STANDIN_BIN, {"--port", "0", "--data", d, "--quit-with-parent"});
    QVERIFY(m_standin.waitForStarted());
    QRegularExpression line("listening on (127\\.0\\.0\\.1:\\d+)");
    QByteArray out;
    // Output can arrive in pieces, so it is gathered until the address matches. If nothing comes
    // for ten seconds, or the process ends, the wait fails and prints what the server wrote to
    // standard error.
    while (!line.match(QString::fromUtf8(out)).hasMatch()) {
        QVERIFY2(m_standin.waitForReadyRead(10000), m_standin.readAllStandardError().constData());
        out += m_standin.readAllStandardOutput();
    }
    m_base = "http://" + line.match(QString::fromUtf8(out)).captured(1);
}

void tst_standin::cleanupTestCase()
{
    // Asks the process to end and gives it up to five seconds, so that it is not still running
    // when its QProcess is destroyed.
    m_standin.terminate();
    m_standin.waitForFinished(5000);
}

// T1 has 1200 + 300 = 1500 records. Valid ones are 1200 + 210 = 1410, and the mixed group adds 30
// for each other status. itemCount is the size of the page, allCount the number of matches over
// all pages.
void tst_standin::paging_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<int>("allCount");
    QTest::newRow("first page of valid")
        << "nrecord=600&page=1&custtype=&isvalidated=1&isdeleted=0" << 600 << 1410;
    // Two full pages take 1200 of the 1410 records, which leaves 210 for the third.
    QTest::newRow("last partial page")
        << "nrecord=600&page=3&custtype=&isvalidated=1&isdeleted=0" << 210 << 1410;
    // A page after the last one is empty, but the total is still reported.
    QTest::newRow("past the end") << "nrecord=600&page=4&custtype=&isvalidated=1&isdeleted=0" << 0 << 1410;
    QTest::newRow("everything in one page")
        << "nrecord=1410&page=1&custtype=&isvalidated=1&isdeleted=0" << 1410 << 1410;
    QTest::newRow("waiting") << "nrecord=600&page=1&custtype=&isvalidated=0&isdeleted=0" << 30 << 30;
    QTest::newRow("bin") << "nrecord=600&page=1&custtype=&isvalidated=1&isdeleted=1" << 30 << 30;
    // 720 records match type A; the first page takes 600 and leaves 120.
    QTest::newRow("one type") << "nrecord=600&page=2&custtype=A&isvalidated=1&isdeleted=0" << 120 << 720;
    QTest::newRow("unknown type") << "nrecord=600&page=1&custtype=Z&isvalidated=1&isdeleted=0" << 0 << 0;
    // Without status filters the waiting and deleted records count too, so the second page of 1000
    // holds 500 of 1500.
    QTest::newRow("no filters") << "nrecord=1000&page=2" << 500 << 1500;
    // A page size that is no number and a negative page do not lead to an error: the whole match
    // is expected in one page.
    QTest::newRow("odd page values") << "nrecord=abc&page=-3&isvalidated=1&isdeleted=0" << 1410 << 1410;
}

void tst_standin::paging()
{
    QFETCH(QString, query);
    const Reply r = request(api("cust_read.php?event=T1&" + query + "&target=Desk"), "tok-ada");
    QCOMPARE(r.status, 200L);
    const QJsonObject o = r.object();
    // Exactly itemCount, allCount and body; an extra key in the answer fails the test.
    QCOMPARE(o.keys().size(), 3);
    QFETCH(int, itemCount);
    QFETCH(int, allCount);
    // The default of -1 keeps a missing count from passing as the 0 that some rows expect.
    QCOMPARE(o.value("itemCount").toInt(-1), itemCount);
    QCOMPARE(o.value("allCount").toInt(-1), allCount);
    QCOMPARE(o.value("body").toArray().size(), o.value("itemCount").toInt());
}

// Reads the three pages of 600 and gathers the ids in a set. A record sent twice or left out at a
// page border would bring the number of distinct ids below 1410.
void tst_standin::pagesJoinWithoutGapsAndKeepRecordsAsStored()
{
    QSet<QString> ids;
    QStringList firstKeys;
    int withCredentials = 0, withText = 0;
    for (int page = 1; page <= 3; ++page) {
        const Reply r = request(api(QString("cust_read.php?event=T1&nrecord=600&page=%1&custtype="
                                            "&isvalidated=1&isdeleted=0&target=Desk")
                                        .arg(page)),
                                "tok-ada");
        // Key order matters to the client: read the raw text, not a sorted object.
        const QString text = QString::fromUtf8(r.body);
        int pos = 0;
        // Matches an opening brace followed directly by a key, so it captures the first key of an
        // object in the raw text.
        QRegularExpression first(R"re(\{"(\w+)")re");
        // Starts at "body" to pass over the first key of the outer object, then goes on from the
        // end of each match.
        for (auto m = first.match(text, text.indexOf("\"body\"")); m.hasMatch(); m = first.match(text, pos)) {
            firstKeys << m.captured(1);
            pos = m.capturedEnd();
        }
        for (const auto &v : r.object().value("body").toArray()) {
            const QJsonObject rec = v.toObject();
            // Going through QVariant accepts an id stored as a number as well as one stored as a
            // string.
            ids.insert(rec.value("custid").toVariant().toString());
            withCredentials += rec.contains("password") && rec.contains("usertoken");
            // Line breaks and quotes must be escaped in JSON, so finding them here shows that they
            // came through the escaping intact.
            withText +=
                rec.value("titre").toString().contains('\n') || rec.value("titre").toString().contains('"');
        }
    }
    QCOMPARE(ids.size(), 1410);
    // Some records begin with custid and others with event. Both turn up only if the server leaves
    // each record's key order alone.
    QVERIFY(firstKeys.contains("custid") && firstKeys.contains("event"));
    QVERIFY(withCredentials > 0);
    QVERIFY(withText > 0);
}

// Separates the two refusals: 401 for a missing or unknown token, 403 for a known user asking for
// an event outside their list.
void tst_standin::readsNeedASignedInUserWhoMaySeeTheEvent()
{
    Reply r = request(api("cust_read.php?event=T1&nrecord=10&page=1"));
    QCOMPARE(r.status, 401L);
    QVERIFY(!r.object().contains("itemCount"));
    r = request(api("custtype_read.php?event=T1&isdeleted=0"), "not-a-token");
    QCOMPARE(r.status, 401L);
    r = request(api("cust_read.php?event=T2&nrecord=10&page=1"), "tok-ada");
    QCOMPARE(r.status, 403L);
    // The same request that ada was refused succeeds for root, and finds the single T2
    // participant.
    r = request(api("cust_read.php?event=T2&nrecord=10&page=1"), "tok-root");
    QCOMPARE(r.object().value("itemCount").toInt(), 1);

    r = request(api("custtype_read.php?event=T1&isdeleted=0"), "tok-ada");
    QCOMPARE(r.object().value("itemCount").toInt(), 2);
    // B comes second, as in the data file, and the deleted type C is not counted.
    QCOMPARE(r.object().value("body").toArray().at(1).toObject().value("custtype").toString(), QString("B"));

    // The address is stored in lower case, so this also shows that letter case does not matter
    // when it is matched. The eventreader value selects what kind of read the endpoint does.
    const Fields mine{{"email", "ADA@t.test"}, {"eventreader", "read-all-events-by-email"}};
    r = request(api("event_read.php"), "tok-ada", &mine);
    QCOMPARE(r.object().value("itemCount").toInt(), 1);
    // Asking with somebody else's address is refused, although ada's token is valid.
    const Fields other{{"email", "root@t.test"}, {"eventreader", "read-all-events-by-email"}};
    QCOMPARE(request(api("event_read.php"), "tok-ada", &other).status, 403L);

    const Fields read{{"event", "T1"}, {"userid", "12"}, {"eventreader", "read-event-with-eventname"}};
    r = request(api("event_read.php"), "tok-ada", &read);
    QCOMPARE(r.object().value("body").toArray().at(0).toObject().value("ekey").toInt(), 5);
    // An unknown event gives an empty list here, not a refusal; the default of -1 tells a real 0
    // from a missing count.
    const Fields unknown{{"event", "NOPE"}, {"userid", "12"}, {"eventreader", "read-event-with-eventname"}};
    QCOMPARE(request(api("event_read.php"), "tok-ada", &unknown).object().value("itemCount").toInt(-1), 0);
}

void tst_standin::signIn_data()
{
    QTest::addColumn<QByteArray>("username");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("apptoken");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("good") << QByteArray("ada") << QByteArray("pw-ada") << QByteArray("app") << true;
    QTest::newRow("name in another case")
        << QByteArray("ADA") << QByteArray("pw-ada") << QByteArray("app") << true;
    // This is root's real password, so the row also shows that a password is checked against the
    // named user.
    QTest::newRow("bad password") << QByteArray("ada") << QByteArray("pw-root") << QByteArray("app") << false;
    QTest::newRow("empty password") << QByteArray("ada") << QByteArray() << QByteArray("app") << false;
    QTest::newRow("unknown user") << QByteArray("bob") << QByteArray("pw-ada") << QByteArray("app") << false;
    QTest::newRow("no app token") << QByteArray("ada") << QByteArray("pw-ada") << QByteArray() << false;
}

void tst_standin::signIn()
{
    QFETCH(QByteArray, username);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, apptoken);
    QFETCH(bool, accepted);
    const Fields form{{"event", "T1"},    {"username", username}, {"password", password},
                      {"isdeleted", "0"}, {"apptoken", apptoken}, {"raison", "user_login"}};
    const Reply r = request(api("api_user.php"), {}, &form);
    // A refused sign-in answers 200 as well; the outcome is in action, with a message in either
    // case.
    QCOMPARE(r.status, 200L);
    const QJsonObject o = r.object();
    QCOMPARE(o.value("action").toBool(), accepted);
    QVERIFY(!o.value("message").toString().isEmpty());
    if (accepted) {
        QCOMPARE(o.value("usertoken").toString(), QString("tok-ada"));
        const QJsonObject user = o.value("user").toObject();
        // The id field of ada's record, not her userid, which is 12.
        QCOMPARE(user.value("id").toInt(), 2);
        QCOMPARE(user.value("userrole").toString(), QString("ADMIN"));
        // The token is given once, beside the user object; the object itself carries neither the
        // token nor the password.
        QVERIFY(!user.contains("password") && !user.contains("usertoken"));
    } else {
        QVERIFY(!o.contains("usertoken"));
    }
}

// Follows root's token through check, revoke and a new sign-in, then does a shorter round with app
// tokens. The new sign-in is also needed by later tests, which upload with tok-root.
void tst_standin::tokenCheckAndRevoke()
{
    const Fields check{{"raison", "check"}, {"token", "tok-root"}, {"apptoken", "app"}};
    Reply r = request(api("user_auth.php"), "tok-root", &check);
    QCOMPARE(r.object().value("action").toBool(), true);
    QCOMPARE(r.object().value("user").toObject().value("username").toString(), QString("root"));

    const Fields revoke{{"raison", "revoke"}, {"token", "tok-root"}, {"apptoken", "app"}};
    QCOMPARE(request(api("user_auth.php"), "tok-root", &revoke).object().value("action").toBool(), true);
    // Sent without a bearer, so the refusal concerns the token in the form. The status is still
    // 200, unlike the 401 that a data read gives for the same token below.
    r = request(api("user_auth.php"), {}, &check);
    QCOMPARE(r.status, 200L);
    QCOMPARE(r.object().value("action").toBool(), false);
    QVERIFY(!r.object().value("message").toString().isEmpty());
    QCOMPARE(request(api("cust_read.php?event=T1"), "tok-root").status, 401L);

    // Signing in again brings the session back.
    const Fields login{{"event", "T1"},    {"username", "root"}, {"password", "pw-root"},
                       {"isdeleted", "0"}, {"apptoken", "app"},  {"raison", "user_login"}};
    // Signing in gives back the stored token, not a new one, so tok-root can be used again.
    QCOMPARE(request(api("api_user.php"), {}, &login).object().value("usertoken").toString(),
             QString("tok-root"));
    QCOMPARE(request(api("user_auth.php"), {}, &check).object().value("action").toBool(), true);

    // App tokens: a created one checks valid, an unknown one does not.
    const Fields create{{"raison", "create"},   {"installationuuid", "0b9f7c1e-3a5d-4b6e-9f00-1234567890ab"},
                        {"osname", "Linux"},    {"appversion", "46"},
                        {"apptype", "desktop"}, {"appname", "ZYV"},
                        {"deviceinfo", "{}"}};
    r = request(api("app_auth.php"), {}, &create);
    // Taken from the answer and sent back in the good check, since the test cannot know its value
    // beforehand.
    const QByteArray token = r.object().value("token").toString().toUtf8();
    QVERIFY(r.object().value("action").toBool() && !token.isEmpty());
    const Fields good{{"raison", "check"}, {"token", token}};
    const Fields bad{{"raison", "check"}, {"token", "forged"}};
    QCOMPARE(request(api("app_auth.php"), {}, &good).object().value("action").toBool(), true);
    QCOMPARE(request(api("app_auth.php"), {}, &bad).object().value("action").toBool(), false);
}

void tst_standin::uploadIsRecordedThenServed()
{
    QByteArray png;
    {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    const QString served = m_base + "/ressources/qrimage/T1/T1-Cust-42.png";
    // The 404 before the upload shows that the picture served afterwards comes from the upload.
    QCOMPARE(request(served).status, 404L);
    const Fields fields{{"event", "T1"}, {"isdeleted", "0"}, {"cust_ressources", "yes"}};
    Reply r = request(api("cust_upload_qrimage.php"), "tok-root", &fields, "qrimage", "T1-Cust-42.png", png);
    QCOMPARE(r.object().value("action").toBool(), true);
    r = request(served);
    QCOMPARE(r.status, 200L);
    // Compared byte for byte: the server must store the file without encoding it again.
    QCOMPARE(r.body, png);

    // An event resource is served under the name the other screens read.
    const Fields res{
        {"event", "T1"}, {"isdeleted", "0"}, {"event_ressources", "yes"}, {"esigne", "yes"}, {"zyv_v", "2"}};
    r = request(api("event_upload_ressources.php"), "tok-root", &res, "esigneParticipation2",
                "T1-esigne-Participation2.png", png);
    QCOMPARE(r.object().value("action").toBool(), true);
    const Fields cert{{"event", "T1"},
                      {"isdeleted", "0"},
                      {"event_ressources", "yes"},
                      {"certificat", "yes"},
                      {"zyv_v", "2"}};
    // The extra byte makes this body differ from the previous one, so the two files cannot be
    // mistaken for each other. It is sent as T1-Certificat-.png and read back as
    // T1-Certificat-Stage.png.
    r = request(api("event_upload_ressources.php"), "tok-root", &cert, "certificatstage",
                "T1-Certificat-.png", png + "x");
    QCOMPARE(r.object().value("action").toBool(), true);
    QCOMPARE(request(m_base + "/ressources/eventitem/T1/T1-esigne-Participation2.png").body, png);
    QCOMPARE(request(m_base + "/ressources/eventitem/T1/T1-Certificat-Stage.png").body, png + "x");

    // The journal keeps the parts in the order they were sent.
    const QJsonArray log = QJsonDocument::fromJson(request(m_base + "/__journal").body).array();
    // The loop runs to the end and so keeps the last matching entry. When the tests run in order,
    // the upload above is the only one to that endpoint so far.
    QJsonObject first;
    for (const auto &v : log)
        if (v.toObject().value("path").toString().endsWith("cust_upload_qrimage.php"))
            first = v.toObject();
    const QJsonArray parts = first.value("parts").toArray();
    // Three form fields and the file.
    QCOMPARE(parts.size(), 4);
    QStringList names;
    for (const auto &p : parts)
        names << p.toObject().value("name").toString();
    QCOMPARE(names, QStringList({"event", "isdeleted", "cust_ressources", "qrimage"}));
    QCOMPARE(parts.at(3).toObject().value("filename").toString(), QString("T1-Cust-42.png"));
    QCOMPARE(parts.at(3).toObject().value("size").toInt(), png.size());
}

void tst_standin::uploadNeedsASuperAdmin()
{
    const Fields fields{{"event", "T1"}, {"isdeleted", "0"}, {"cust_ressources", "yes"}};
    Reply r =
        request(api("cust_upload_qrimage.php"), "tok-ada", &fields, "qrimage", "T1-Cust-43.png", "data");
    // The default of true makes an answer without an action field fail, so the refusal has to be
    // stated.
    QCOMPARE(r.object().value("action").toBool(true), false);
    r = request(api("cust_upload_qrimage.php"), {}, &fields, "qrimage", "T1-Cust-43.png", "data");
    QCOMPARE(r.object().value("action").toBool(true), false);
    // A file name that would leave the event's folder is refused.
    r = request(api("cust_upload_qrimage.php"), "tok-root", &fields, "qrimage", "..", "data");
    QCOMPARE(r.object().value("action").toBool(true), false);
    // Neither refused upload may have left a file behind.
    QCOMPARE(request(m_base + "/ressources/qrimage/T1/T1-Cust-43.png").status, 404L);
    QCOMPARE(request(m_base + "/ressources/qrimage/T1/..").status, 404L);
}

// Goes the way an updating client would: ask for the version, build the file name from it,
// download, and compare the digest. No sign-in is needed for either request.
void tst_standin::installerDigestMatchesServedFile()
{
    const Fields form{{"isdeleted", "0"}};
    const QJsonObject reply = request(api("check_app_update.php"), {}, &form).object();
    QCOMPARE(reply.value("deskversioncode").toInt(), 47);
    const QString version = reply.value("deskversion").toString();
    const Reply file = request(m_base + "/ressources/setup/Tamvero_Zyv_Setup_" + version + ".exe");
    QCOMPARE(file.status, 200L);
    QCOMPARE(file.body.size(), 1500000);
    QCOMPARE(file.contentLength, qint64(1500000));
    // toHex() writes lower-case digits and the comparison is exact, so the server has to send its
    // digest in lower case too.
    QCOMPARE(reply.value("installer_sha256").toString(),
             QString(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(request(m_base + "/ressources/setup/Tamvero_Zyv_Setup_9.9.9.9.exe").status, 404L);
}

void tst_standin::picturesAreRealImages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("served");
    QTest::newRow("logo") << "eventitem/T1/T1-logo.png" << QByteArray("png") << true;
    QTest::newRow("badge header") << "eventitem/T1/T1-badgeheader.png" << QByteArray("png") << true;
    QTest::newRow("badge footer 2") << "eventitem/T1/T1-badgefooter2.png" << QByteArray("png") << true;
    QTest::newRow("certificate") << "eventitem/T1/T1-Certificat-Formation.png" << QByteArray("png") << true;
    QTest::newRow("event qr") << "eventitem/T1/T1-eventqrcode.png" << QByteArray("png") << true;
    QTest::newRow("listed jpeg logo") << "eventitem/T2/T2-logo.jpg" << QByteArray("jpeg") << true;
    // T2 lists just its logo, so another picture name that works for T1 is a 404 here.
    QTest::newRow("not listed") << "eventitem/T2/T2-badgeheader.png" << QByteArray() << false;
    QTest::newRow("photo") << "useritem/T2/z.jpg" << QByteArray("jpeg") << true;
    // The participant with z.jpg belongs to T2; the same file name under T1 is not served.
    QTest::newRow("photo of no one") << "useritem/T1/z.jpg" << QByteArray() << false;
}

void tst_standin::picturesAreRealImages()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(bool, served);
    const Reply r = request(m_base + "/ressources/" + path);
    QCOMPARE(r.status, served ? 200L : 404L);
    if (!served)
        return;
    QImage img;
    // Decoding the bytes shows that they form a picture of the expected kind, which a status check
    // alone would not.
    QVERIFY(img.loadFromData(r.body, format.constData()));
    QVERIFY(img.width() > 10 && img.height() > 10);
    // Drawn the same way each time.
    QCOMPARE(request(m_base + "/ressources/" + path).body, r.body);
}

// The scripted faults the client's tests rely on, seen on the wire.
void tst_standin::scriptedBodies_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("acceptEncoding");
    QTest::addColumn<int>("code");      // CURLcode of the transfer
    QTest::addColumn<int>("received");  // body bytes off the wire; -1: not checked
    QTest::addColumn<int>("announced"); // Content-Length; -1: none
    QTest::addColumn<bool>("gzip");
    // The body is "0123456789" unless the script says otherwise.
    QTest::newRow("cut after N bytes") << QByteArray(R"({"cut_after": 4})") << QByteArray("Accept-Encoding:")
                                       << int(CURLE_PARTIAL_FILE) << 4 << 10 << false;
    // A chunked answer has no Content-Length, hence -1, and libcurl reports its missing end with
    // the same code as a short plain body.
    QTest::newRow("chunked, cut") << QByteArray(R"({"chunked": true, "cut_after": 4})")
                                  << QByteArray("Accept-Encoding:") << int(CURLE_PARTIAL_FILE) << 4 << -1
                                  << false;
    // Ten bytes repeated 1000 times make 10000, both announced and received.
    QTest::newRow("repeated") << QByteArray(R"({"repeat": 1000})") << QByteArray("Accept-Encoding:")
                              << int(CURLE_OK) << 10000 << 10000 << false;
    // The compressed size is not known beforehand, so -1 and -2 switch off both number checks.
    // scriptedBodies() compares the two sizes with each other instead.
    QTest::newRow("compressed") << QByteArray(R"({"repeat": 1000, "gzip": true})")
                                << QByteArray("Accept-Encoding: gzip") << int(CURLE_OK) << -1 << -2 << true;
}

void tst_standin::scriptedBodies()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, acceptEncoding);
    QFETCH(int, code);
    QFETCH(int, received);
    QFETCH(int, announced);
    QFETCH(bool, gzip);
    // The row's script is completed with the fields that are the same for each row, then
    // registered before the path is fetched.
    QJsonObject s = QJsonDocument::fromJson(script).object();
    s["path"] = "/scripted";
    s["status"] = 200;
    s["body"] = "0123456789";
    s["content_type"] = "application/octet-stream";
    postScript(m_base + "/__script", QJsonDocument(s).toJson());
    const RawReply r = rawGet(m_base + "/scripted", acceptEncoding.constData());
    QCOMPARE(int(r.code), code);
    if (received >= 0)
        QCOMPARE(r.body.size(), received);
    // Here -1 is a real expectation, that no length was announced; only a lower value skips the
    // check.
    if (announced >= -1)
        QCOMPARE(r.contentLength, qint64(announced));
    // Checked both ways: the header must be missing when no compression was asked for. Header
    // names ignore case, hence toLower().
    QCOMPARE(r.headers.toLower().contains("content-encoding: gzip"), gzip);
    if (gzip) {
        QVERIFY(r.body.startsWith("\x1f\x8b")); // a gzip member, much smaller than the 10,000 bytes
        QVERIFY(r.body.size() < 1000);
        // The announced length has to be that of the compressed bytes, not of the 10,000 they
        // expand to.
        QCOMPARE(r.contentLength, qint64(r.body.size()));
    }
}

// A burst of clients (a print run's downloads on every core) waits in the
// listening queue until the server takes it: a connection dropped there is
// only tried again by its client a second later. The queue is seen whole
// while the server, stopped, takes none.
void tst_standin::burstOfConnectionsIsQueued()
{
    const int port = QUrl(m_base).port();
    const pid_t pid = pid_t(m_standin.processId());
    QVERIFY(port > 0 && pid > 0);
    constexpr int kClients = 48;
    std::vector<int> sockets;
    // A stopped process accepts nothing, but the system still completes handshakes up to the limit
    // of the listening queue. From here to SIGCONT no check may leave the function, or the server
    // would stay stopped for whatever follows.
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kClients; ++i) {
        // Non-blocking, so connect() returns at once and one client that finds the queue full
        // cannot hold up the others.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // Leaves the loop without failing the test; the number of sockets is compared further
        // down, once the server runs again.
        if (fd < 0)
            break;
        sockets.push_back(fd);
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    }
    // Connected (the handshake done by the system for the stopped server), or not within five seconds.
    QElapsedTimer clock;
    clock.start();
    int connected = 0;
    std::vector<bool> done(sockets.size(), false);
    while (connected < int(sockets.size()) && clock.elapsed() < 5000) {
        // Built anew each round from the clients still waiting. A connected socket stays writable,
        // so keeping it in would make poll() return immediately each time.
        std::vector<pollfd> waiting;
        for (size_t i = 0; i < sockets.size(); ++i)
            if (!done[i])
                waiting.push_back({sockets[i], POLLOUT, 0});
        ::poll(waiting.data(), nfds_t(waiting.size()), 50);
        for (const pollfd &p : waiting) {
            int error = 0;
            socklen_t length = sizeof error;
            // A failed connection can be reported as writable too, so the socket counts as
            // connected only when its pending error is 0.
            if (!(p.revents & POLLOUT) || getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                error)
                continue;
            // The poll list is shorter than sockets once some are done, so the index is found
            // again through the descriptor.
            for (size_t i = 0; i < sockets.size(); ++i)
                if (sockets[i] == p.fd && !done[i]) {
                    done[i] = true;
                    ++connected;
                }
        }
    }
    ::kill(pid, SIGCONT);
    for (int fd : sockets)
        ::close(fd);
    // Checked only now, with the server running again and the sockets closed.
    QCOMPARE(int(sockets.size()), kClients);
    QCOMPARE(connected, kClients);
    // And it answers as before once it runs again.
    QCOMPARE(request(api("custtype_read.php?event=T1&isdeleted=0")).status, 401L);
}

// Creates no GUI application, so the tests run without a display; QImage does not need one.
QTEST_GUILESS_MAIN(tst_standin)
#include "tst_standin.moc"
