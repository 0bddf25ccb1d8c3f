/*
 * Tests the path from a JSON record to the details dialog. RecordDetails turns the record into
 * text, a title and image addresses, and InfoDialog shows that map and gets web images through an
 * injected fetcher, here an in-memory server, so no network is needed. Opening an image goes
 * through a prompter that records the address, which a new recorder for each test keeps apart from
 * the other tests. The fetcher has to be set before set_data(), since the images are requested
 * during that call.
 */
#include "common/RecordingPrompter.h"
#include "modules/records/RecordDetails.h"
#include "modules/ui/ClickableLabel.h"
#include "modules/ui/InfoDialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using nlohmann::ordered_json;

namespace
{

// Draws a white ellipse, 10 pixels inside the edges, on a plain ground and returns the picture as
// PNG bytes, so it can be served like a downloaded file.
QByteArray makePng(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(image.rect().adjusted(10, 10, -10, -10));
    // Ended before the image is encoded, so that the painter no longer holds it.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Serves generated pictures for the addresses it knows, fails the others.
struct FakeImageServer {
    // Keyed by the fully encoded address: a space in a path has to be stored as %20 to be found.
    QMap<QString, QByteArray> bodies;
    // Filled before the lookup, so failed requests are listed too, in the order they were made.
    QList<QUrl> asked;
    QList<ImageFetchLimits> limits;

    // The returned function keeps a pointer to this server, so the server must outlive any dialog
    // that may still fetch. The tests declare it before the dialog for that reason to hold.
    ImageFetcher fetcher()
    {
        return [this](const QUrl &url, const ImageFetchLimits &lim, QByteArray *body, QString *error) {
            asked << url;
            limits << lim;
            const QString key = url.toString(QUrl::FullyEncoded);
            if (!bodies.contains(key)) {
                *error = QStringLiteral("404 Not Found");
                return false;
            }
            *body = bodies.value(key);
            return true;
        };
    }
};

// Reads the layout and not the child widgets, because replaced labels remain children until the
// event loop deletes them. An item that is no ClickableLabel would give a null entry and still be
// counted.
QList<ClickableLabel *> thumbnails(const InfoDialog &dialog)
{
    QList<ClickableLabel *> labels;
    for (int i = 0; i < dialog.image_container_layout->count(); ++i)
        labels << qobject_cast<ClickableLabel *>(dialog.image_container_layout->itemAt(i)->widget());
    return labels;
}

const QString kPhoto = QStringLiteral("http://127.0.0.1:9/ressources/useritem/EVT/p1.png");
const QString kQr = QStringLiteral("http://127.0.0.1:9/ressources/qrimage/EVT/EVT-Cust-12.png");

} // namespace

class TestInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each row
    // of a data-driven one.
    void init();
    void cleanup();

    void detailsText();
    void detailsImagesAndTitle_data();
    void detailsImagesAndTitle();
    void photoWithoutIdIsRefused();
    void textIsEscapedAndTitlePlain();
    void lineBreaks_data();
    void lineBreaks();
    void imagesFromTheFetcher();
    void failedFetchesLeaveAnEmptyStrip();
    void entriesChosenAndReplaced();
    void doubleClickOpensOnlyWebOrGivenFiles();
    void sizeAndPlaceOnShow();
    void screenshot();

private:
    ScopedRecordingPrompter *prompter = nullptr;
};

void TestInfoDialog::init()
{
    prompter = new ScopedRecordingPrompter;
}

void TestInfoDialog::cleanup()
{
    // cleanup() also runs after a failed check, so the recorder is removed even when a test
    // returns early.
    delete prompter;
    prompter = nullptr;
}

void TestInfoDialog::detailsText()
{
    // The keys mix upper and lower case on purpose: hiding must not depend on how a column name is
    // written. Location holds JSON inside a string, as a text column would.
    const ordered_json record = ordered_json::parse(R"({
        "custid": 12, "EventId": 7, "Event": "EVT", "firstname": "Awa", "lastname": "Koné",
        "CustPhoto": "p1.png", "PassWord": "s3cret", "USERTOKEN": "tok-1", "appToken": "tok-2", "Token": "tok-3",
        "date_scan": "01/02/2024 10:00:00", "score": 1.5, "note": null,
        "Location": "{\"latitude\": 5.35, \"longitude\": -4.02}"
    })");
    const QString text = RecordDetails::text(record);
    // Keys are shown in capitals with underscores as spaces, in the order of the record. The event
    // keys, the photo and the credentials are left out, null gives an empty value, and coordinates
    // become a short mark.
    QCOMPARE(text, QStringLiteral("CUSTID : 12\n\nFIRSTNAME : Awa\n\nLASTNAME : Koné\n\n"
                                  "DATE SCAN : 01/02/2024 10:00:00\n\nSCORE : 1.5\n\nNOTE : \n\n"
                                  "LOCATION : \U0001F4CD Disponible\n\n"));
    for (const char *secret : {"s3cret", "tok-1", "tok-2", "PASSWORD", "TOKEN"})
        QVERIFY2(!text.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);

    // A screen can hide more, never less: the credential keys stay out.
    RecordDetailsOptions options;
    // This list takes the place of the default one, which is why EventId, hidden above, now
    // appears as EVENTID : 7.
    options.hiddenKeys = QStringList{QStringLiteral("date_scan")};
    const QString other = RecordDetails::text(record, options);
    QVERIFY(!other.contains(QLatin1String("DATE SCAN")));
    QVERIFY(other.contains(QLatin1String("EVENTID : 7")));
    QVERIFY(!other.contains(QLatin1String("s3cret")));
    QVERIFY(!other.contains(QLatin1String("tok-")));
}

void TestInfoDialog::detailsImagesAndTitle_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("images");
    const QString user = QStringLiteral("http://h/ressources/useritem/");
    const QString qr = QStringLiteral("http://h/ressources/qrimage/");
    // The event code set by the test is "EVT 1", so its space shows up as %20 in both the folder
    // and the file name.
    QTest::newRow("photo and QR")
        << R"({"custid": 12, "custphoto": "p1.png", "firstname": "Awa", "lastname": "Koné"})"
        << QStringLiteral("Awa Koné")
        << QStringList{user + "EVT%201/p1.png", qr + "EVT%201/EVT%201-Cust-12.png"};
    // A slash becomes %2F and a question mark %3F, so the whole photo name stays one path segment
    // and can neither change folder nor start a query. The title is first name, space, last name;
    // with both missing only the space is left.
    QTest::newRow("segments encoded")
        << R"({"custid": "4/5", "custphoto": "a b/../c?.png"})" << QStringLiteral(" ")
        << QStringList{user + "EVT%201/a%20b%2F..%2Fc%3F.png", qr + "EVT%201/EVT%201-Cust-4%2F5.png"};
    // The QR image depends on the photo: an id of 12 alone gives no image at all.
    QTest::newRow("empty photo, no QR either") << R"({"custid": 12, "custphoto": "", "lastname": "Koné"})"
                                               << QStringLiteral(" Koné") << QStringList();
    QTest::newRow("null photo") << R"({"custid": 12, "custphoto": null, "firstname": "Awa"})"
                                << QStringLiteral("Awa ") << QStringList();
    // The QR files are named after the id in its one normal form.
    QTest::newRow("id with leading zeros")
        << R"({"custid": "007", "custphoto": "p1.png"})" << QStringLiteral(" ")
        << QStringList{user + "EVT%201/p1.png", qr + "EVT%201/EVT%201-Cust-7.png"};
    // 12.0 must name the same file as 12, without a decimal part.
    QTest::newRow("id as a decimal number")
        << R"({"custid": 12.0, "custphoto": "p1.png"})" << QStringLiteral(" ")
        << QStringList{user + "EVT%201/p1.png", qr + "EVT%201/EVT%201-Cust-12.png"};
    // A missing id is accepted when there is no photo either; only a photo without an id is
    // refused, as photoWithoutIdIsRefused() checks.
    QTest::newRow("no photo, no id") << R"({"lastname": "Koné"})" << QStringLiteral(" Koné") << QStringList();
    // Percent-encoding leaves dots as they are, so a name of two dots would still climb one
    // folder; it is dropped along with its QR image.
    QTest::newRow("photo moving up") << R"({"custid": 1, "custphoto": ".."})" << QStringLiteral(" ")
                                     << QStringList();
}

void TestInfoDialog::detailsImagesAndTitle()
{
    QFETCH(QString, json);
    QFETCH(QString, title);
    QFETCH(QStringList, images);
    RecordDetailsOptions options;
    options.useritemBase = QStringLiteral("http://h/ressources/useritem/");
    options.qrimageBase = QStringLiteral("http://h/ressources/qrimage/");
    options.eventCode = QStringLiteral("EVT 1");
    const QVariantMap data = RecordDetails::dialogData(ordered_json::parse(json.toStdString()), options);
    QCOMPARE(data.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(data.value(QStringLiteral("image")).toStringList(), images);
    // toStringList() gives an empty list for a null value as well, so this separate check pins
    // that no images means a null value.
    QCOMPARE(data.value(QStringLiteral("image")).isNull(), images.isEmpty());
}

// A photo whose id column was removed from the table cannot name its QR
// image: no details, a reason instead.
void TestInfoDialog::photoWithoutIdIsRefused()
{
    RecordDetailsOptions options;
    options.useritemBase = QStringLiteral("http://h/ressources/useritem/");
    options.qrimageBase = QStringLiteral("http://h/ressources/qrimage/");
    options.eventCode = QStringLiteral("EVT");
    QString error;
    const QVariantMap data = RecordDetails::dialogData(
        ordered_json::parse(R"({"custphoto": "p1.png", "lastname": "Koné"})"), options, &error);
    // An empty map marks the refusal, and the error names the missing column so that it can be
    // shown to the user.
    QVERIFY(data.isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("Désolé")) && error.contains(QStringLiteral("custid")),
             qPrintable(error));
}

// Record values that look like markup must appear letter for letter, in the title as well as in
// the text.
void TestInfoDialog::textIsEscapedAndTitlePlain()
{
    InfoDialog dialog;
    const ordered_json record = ordered_json::parse(
        R"({"firstname": "<i>Awa</i>", "lastname": "& Co", "note": "<b>gras</b> & <a href=\"file:///etc\">lien</a>"})");
    dialog.set_data(RecordDetails::dialogData(record, {}));

    // With Qt's automatic text format a label would take the tags for rich text and show the name
    // in italics.
    QCOMPARE(dialog.title_label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.title_label->text(), QStringLiteral("<i>Awa</i> & Co"));
    // toPlainText() gives back the rendered characters, so finding the tags here means they were
    // escaped before the text was set as HTML.
    const QString shown = dialog.text_edit->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("NOTE : <b>gras</b> & <a href=\"file:///etc\">lien</a>")),
             qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("FIRSTNAME : <i>Awa</i>")));
    // Nothing of it became markup: no link, no bold text.
    QVERIFY(!dialog.text_edit->toHtml().contains(QStringLiteral("href=\"file")));
    // toHtml() writes bold text with this weight, so its absence shows that the <b> tag had no
    // effect.
    QVERIFY(!dialog.text_edit->toHtml().contains(QStringLiteral("font-weight:600")));
    // The record has no photo, so there are no image entries and the whole strip is hidden.
    QVERIFY(dialog.image_frame->isHidden());
}

void TestInfoDialog::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("two lines, one empty between") << "un\n\ndeux"
                                                  << "un<br><br>deux";
    // Each line feed gives its own break, so runs of empty lines are not collapsed: three feeds
    // make three breaks.
    QTest::newRow("three line feeds") << "a\n\n\nb"
                                      << "a<br><br><br>b";
    QTest::newRow("carriage return kept") << "a\r\nb"
                                          << "a\r<br>b";
    // The order matters: if the breaks were put in first, escaping would turn them into visible
    // &lt;br&gt; text.
    QTest::newRow("escaped before breaks") << "<b>\n&"
                                           << "&lt;b&gt;<br>&amp;";
}

void TestInfoDialog::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(InfoDialog::textToHtml(text), html);
}

void TestInfoDialog::imagesFromTheFetcher()
{
    FakeImageServer server;
    // Only the photo is served; the QR address fails, so one call covers both outcomes.
    server.bodies.insert(kPhoto, makePng(QSize(300, 400), QColor(45, 90, 140)));
    InfoDialog dialog;
    dialog.setImageFetcher(server.fetcher());
    dialog.set_data({{QStringLiteral("title"), QStringLiteral("Awa Koné")},
                     {QStringLiteral("image"), QStringList{kPhoto, kQr}}});

    // The fetches are finished when set_data() returns, so the list can be read at once. Both
    // addresses are asked for, in the order of the entries.
    QCOMPARE(server.asked, (QList<QUrl>{QUrl(kPhoto), QUrl(kQr)}));
    for (const ImageFetchLimits &limits : qAsConst(server.limits)) {
        // Each request has its own limits: 15 seconds and 10 MiB.
        QCOMPARE(limits.timeoutMs, 15000);
        QCOMPARE(limits.maxBytes, qint64(10 * 1024 * 1024));
    }
    // No busy cursor may be left over once the fetches are done, as an override cursor applies to
    // the whole application.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!dialog.image_frame->isHidden());
    const QList<ClickableLabel *> labels = thumbnails(dialog);
    QCOMPARE(labels.size(), 1); // the QR image is not served
    const QPixmap shown = labels.first()->pixmap(Qt::ReturnByValue);
    QVERIFY(shown.height() >= 130);
    // The source is 300 by 400, so the width must be three quarters of the height: at 130 high
    // that is 97.5, hence the tolerance of one pixel for rounding.
    QVERIFY(qAbs(shown.width() - shown.height() * 3 / 4) <= 1);

    // A body over the cap, or one that is no image, leaves no thumbnail.
    server.bodies.insert(kPhoto, QByteArray(10 * 1024 * 1024 + 1, 'x'));
    server.bodies.insert(kQr, QByteArrayLiteral("<html>not an image</html>"));
    dialog.set_data({{QStringLiteral("image"), QStringList{kPhoto, kQr}}});
    // Also shows that the thumbnail from the first call is gone, as new data replaces the strip
    // and does not add to it.
    QCOMPARE(thumbnails(dialog).size(), 0);

    // Malformed or foreign addresses are not fetched; upper-case HTTP is a path.
    server.asked.clear();
    dialog.set_data(
        {{QStringLiteral("image"), QStringList{QStringLiteral("http://"), QStringLiteral("httpx://h/a.png"),
                                               QStringLiteral("HTTP://127.0.0.1:9/a.png")}}});
    // The first entry has no host and the second only begins like http. The third is looked up as
    // a file, which does not exist.
    QCOMPARE(server.asked.size(), 0);
    QCOMPARE(thumbnails(dialog).size(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

// A failed image must not cost the user the rest of the details, nor raise a message.
void TestInfoDialog::failedFetchesLeaveAnEmptyStrip()
{
    FakeImageServer server; // serves nothing
    InfoDialog dialog;
    dialog.setImageFetcher(server.fetcher());
    dialog.set_data({{QStringLiteral("title"), QStringLiteral("Awa")},
                     {QStringLiteral("text"), QStringLiteral("CUSTID : 12\n\n")},
                     {QStringLiteral("image"), QStringList{kPhoto, kQr}}});
    QCOMPARE(server.asked.size(), 2);
    // The strip is hidden when there are no entries, not when they fail to load, so here it stays
    // visible though empty.
    QVERIFY(!dialog.image_frame->isHidden());
    QCOMPARE(thumbnails(dialog).size(), 0);
    // The minimum height keeps the room of the strip even with no thumbnail in it.
    QCOMPARE(dialog.image_scroll->minimumHeight(), 150);
    QCOMPARE(dialog.title_label->text(), QStringLiteral("Awa"));
    QVERIFY(dialog.text_edit->toPlainText().contains(QStringLiteral("CUSTID : 12")));
    // Failures are silent: nothing was asked or announced through the prompter.
    QVERIFY(prompter->calls.isEmpty());
    QVERIFY(!QApplication::overrideCursor());

    // Without any fetcher, addresses are skipped the same way.
    InfoDialog bare;
    // The image value is a plain string here, not a list; both forms are accepted.
    bare.set_data({{QStringLiteral("image"), kPhoto}});
    QVERIFY(!bare.image_frame->isHidden());
    QCOMPARE(thumbnails(bare).size(), 0);
}

void TestInfoDialog::entriesChosenAndReplaced()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.png"));
    const QString b = dir.filePath(QStringLiteral("b.png"));
    // The pixels are never set, since the test only needs files that can be decoded as images.
    QImage(40, 40, QImage::Format_RGB32).save(a);
    QImage(40, 40, QImage::Format_RGB32).save(b);

    InfoDialog dialog;
    dialog.set_data({{QStringLiteral("image"), QStringList{a, b}}});
    QCOMPARE(thumbnails(dialog).size(), 2);
    // "images" wins over "image".
    dialog.set_data(
        {{QStringLiteral("images"), QStringList{b}}, {QStringLiteral("image"), QStringList{a, b}}});
    QCOMPARE(thumbnails(dialog).size(), 1);
    // An empty "images" falls back to a single "image".
    dialog.set_data({{QStringLiteral("images"), QStringList()}, {QStringLiteral("image"), a}});
    QCOMPARE(thumbnails(dialog).size(), 1);
    // Nothing at all, or empty values, hide the strip.
    dialog.set_data({{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("image"), QVariant()}});
    // A null image value counts as no entry, so the strip is hidden, unlike after a failed fetch.
    QVERIFY(dialog.image_frame->isHidden());
    QCOMPARE(thumbnails(dialog).size(), 0);
    QCOMPARE(dialog.title_label->text(), QStringLiteral("T"));
    // The old labels go with the next turn of the event loop.
    QTRY_COMPARE(dialog.image_container->findChildren<ClickableLabel *>().size(), 0);
}

// What a double click may open is decided by the entries last given to set_data(), together with
// their kind: a web address or an existing file.
void TestInfoDialog::doubleClickOpensOnlyWebOrGivenFiles()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("photo.png"));
    // The file has to exist on disk, or the entry would get no thumbnail to click.
    QVERIFY(QImage(60, 80, QImage::Format_RGB32).save(local));
    FakeImageServer server;
    server.bodies.insert(kQr, makePng(QSize(80, 80), Qt::black));

    InfoDialog dialog;
    dialog.setImageFetcher(server.fetcher());
    dialog.set_data({{QStringLiteral("image"), QStringList{local, kQr}}});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<ClickableLabel *> labels = thumbnails(dialog);
    QCOMPARE(labels.size(), 2);

    // A single click must open nothing.
    QTest::mouseClick(labels.at(0), Qt::LeftButton);
    QVERIFY(prompter->openedUrls.isEmpty());
    QTest::mouseDClick(labels.at(0), Qt::LeftButton);
    QTest::mouseDClick(labels.at(1), Qt::LeftButton);
    // The local path is opened as a file address, while the web address is passed on unchanged, in
    // the order of the clicks.
    QCOMPARE(prompter->openedUrls, (QList<QUrl>{QUrl::fromLocalFile(local), QUrl(kQr)}));

    // Anything else is refused, even an existing file the record never named.
    prompter->openedUrls.clear();
    // The slot is called directly, since these strings have no label that could be clicked.
    for (const QString &entry : {QStringLiteral("file:///etc/passwd"), QStringLiteral("/etc/passwd"),
                                 QStringLiteral("javascript:alert(1)"), QStringLiteral("http://")})
        dialog.on_image_doubleClicked(entry);
    QVERIFY(prompter->openedUrls.isEmpty());

    // Given entries that are neither a web address nor a file stay closed.
    dialog.set_data({{QStringLiteral("image"), QStringList{QStringLiteral("file:///etc/passwd"), dir.path(),
                                                           QStringLiteral("httpx://h/a.png")}}});
    // Being named in the data is not enough: a file: address, a folder and an unknown scheme get
    // no thumbnail, and the direct calls below must be refused as well.
    QCOMPARE(thumbnails(dialog).size(), 0);
    dialog.on_image_doubleClicked(QStringLiteral("file:///etc/passwd"));
    dialog.on_image_doubleClicked(dir.path());
    dialog.on_image_doubleClicked(QStringLiteral("httpx://h/a.png"));
    QVERIFY(prompter->openedUrls.isEmpty());
}

// The dialog takes 70% of the width and 90% of the height of its parent, with a minimum of 500 by
// 400. Before the first show, or with no parent at all, it is also capped at 900 by 950.
void TestInfoDialog::sizeAndPlaceOnShow()
{
    QWidget parent;
    parent.setGeometry(0, 0, 1920, 1040);
    InfoDialog dialog(&parent);
    // 70% of 1920 is 1344, cut to 900; 90% of 1040 is 936, which is under the cap of 950.
    QCOMPARE(dialog.size(), QSize(900, 936)); // capped until the first show
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowContextHelpButtonHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowMaximizeButtonHint)));
    // The dialog must not block its parent window.
    QVERIFY(!dialog.isModal());
    dialog.show();
    QCOMPARE(dialog.size(), QSize(1344, 936));
    // QRect::center() of a 1920 by 1040 area at the origin is (959, 519), as its last pixel is
    // (1919, 1039). Taking off half of 1344 by 936 gives (287, 51).
    QCOMPARE(dialog.pos(), QPoint(959 - 672, 519 - 468));
    dialog.close();

    parent.setGeometry(100, 50, 600, 400);
    dialog.show();
    // Size and place are worked out again on each show. 70% of 600 is 420, raised to 500, and 90%
    // of 400 is 360, raised to 400. The centre of the moved parent is (399, 249).
    QCOMPARE(dialog.size(), QSize(500, 400));
    QCOMPARE(dialog.pos(), QPoint(399 - 250, 249 - 200));

    InfoDialog alone;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The available screen area stands in for the parent: a width of 1920 gives 1344, cut to 900,
    // and a width of 600 gives 420, raised to 500.
    const QSize expected(qMax(500, qMin(900, int(screen.width() * 0.7))),
                         qMax(400, qMin(950, int(screen.height() * 0.9))));
    QCOMPARE(alone.size(), expected);
    alone.show();
    // Without a parent the cap still holds after the show, so the size does not change.
    QCOMPARE(alone.size(), expected);
}

void TestInfoDialog::screenshot()
{
    FakeImageServer server;
    server.bodies.insert(kPhoto, makePng(QSize(300, 400), QColor(45, 90, 140)));
    server.bodies.insert(kQr, makePng(QSize(300, 300), QColor(30, 30, 30)));
    QWidget parent;
    parent.setGeometry(0, 0, 1100, 1300);
    InfoDialog dialog(&parent);
    dialog.setImageFetcher(server.fetcher());

    const ordered_json record = ordered_json::parse(R"({
        "custid": 12, "event": "EVT", "firstname": "Awa", "lastname": "Koné", "custphoto": "p1.png",
        "custtype": "VISITEUR", "email": "awa@example.org", "password": "s3cret",
        "note": "<b>gras</b> & co", "location": "{\"latitude\": 5.35}"
    })");
    QVariantMap data = RecordDetails::dialogData(record, {});
    // Set by hand so that the addresses are the ones the fake server knows.
    data.insert(QStringLiteral("image"), QStringList{kPhoto, kQr});
    dialog.set_data(data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();

    // The folder sits beside the one of the test program. It is created first because saving an
    // image does not create missing folders.
    const QString dirPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dirPath);
    QVERIFY(dialog.grab().save(QDir(dirPath).filePath(QStringLiteral("info_dialog.png"))));
}

QTEST_MAIN(TestInfoDialog)
#include "tst_infodialog.moc"
