// JSON texts nested far too deep, at every place that reads JSON text from
// the service, a file or the credential store: each refuses the text as that
// record's failure, with its own failure text, instead of overflowing the
// stack.
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationRun.h"
#include "modules/ItemAttestation/CertificatSettings.h"
#include "modules/net/HttpClient.h"
#include "modules/net/Json.h"
#include "screens/ACTIVITE_M/MapLink.h"
#include "screens/login_overlay/AuthService.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <functional>

using net::Json;

namespace
{

// Far past the 512 levels named in kTooDeep, and deep enough that a reader which recurses once per
// level would be in trouble.
constexpr int kDepth = 100000;

// Well-formed but for its depth: a depth of 2 would give [[]].
std::string deepArray()
{
    return std::string(kDepth, '[') + std::string(kDepth, ']');
}

// Each level costs five characters to open and one to close, hence the six per level reserved. A
// depth of 2 would give {"a":{"a":0}}.
std::string deepObject()
{
    std::string text;
    text.reserve(kDepth * 6);
    for (int i = 0; i < kDepth; ++i)
        text += "{\"a\":";
    text += "0";
    text += std::string(kDepth, '}');
    return text;
}

// Compared whole with what the readers return, so a change of the limit or of the wording has to
// be made here as well.
const QString kTooDeep = QStringLiteral("the JSON text is nested deeper than 512 levels");

// The settings decoders name the field at fault, so a failure blamed on another field does not
// match.
QString settingsFault(const char *field)
{
    return QStringLiteral("Paramètres de l'attestation invalides : le champ %1 n'est pas un JSON "
                          "valide.")
        .arg(QLatin1String(field));
}

// A settings row whose four texts are sound, but for `field`.
Json settingsRow(const char *field, const std::string &text)
{
    Json row = {{"texte_item", R"({"texte0":"a","texte1":"b","texte2":"c","texte3":"d"})"},
                {"texte_nlines", R"({"identity_nlines":3,"titre_nlines":3,"texte1_nlines":3})"},
                {"signataires", R"({"num":1,"nom1":"A","titre1":"T","profil1":[],"cachet1":false})"},
                {"template_item", R"({"y_up":1,"y_down":2,"border_size":3,"qrcode_y":4,"zyvlogo_y":5})"}};
    // Only this one text is replaced; the other three stay readable, so a refusal can only come
    // from the chosen field.
    row[field] = text;
    return row;
}

// One reader: the failure text it gives for `text`; empty when it took it.
using Reader = std::function<QString(const std::string &text)>;

// Turns a decoder that fills a Json into the Reader shape: empty when it accepted the text,
// otherwise its own failure text.
QString decoderFault(bool (*decode)(const Json &, Json *, QString *), const char *field,
                     const std::string &text)
{
    Json out;
    QString error;
    return decode(settingsRow(field, text), &out, &error) ? QString() : error;
}

// The same for decoders that fill a struct of their own; T is deduced from the decoder passed in,
// so the callers need not name it.
template <typename T>
QString typedFault(bool (*decode)(const Json &, T *, QString *), const char *field, const std::string &text)
{
    T out;
    QString error;
    return decode(settingsRow(field, text), &out, &error) ? QString() : error;
}

// The offline sign-in reads the user record kept in the credential store.
QString offlineSignInFault(const std::string &text)
{
    // Fills a fresh store with a remembered user, whose last validation is one hour old by the
    // fixed clock (08:00 against 09:00). That leaves the deep cached_user text as the odd value,
    // and the result does not depend on the real date.
    const auto store = testsupport::freshStore();
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 0));
    for (const auto &[key, value] :
         {std::pair<QString, QString>{"lastuserid", "7"},
          {"usertoken", "tok"},
          {"apptoken", "app"},
          {"last_online_validation", AuthService::formatValidationTime(now.addSecs(-3600))},
          {"cached_user", QString::fromStdString(text)}})
        store->set(QStringLiteral("ZYV"), key, value);
    // Declared before the service that uses it, so it is destroyed after it.
    QThreadPool pool;
    AuthService service(testsupport::closedApiUrl(), QStringLiteral("ZYV"), &pool, true);
    service.setClock([now] { return now; });
    service.check_timeout = 1;
    QSignalSpy ok(&service, &AuthService::auto_login_success);
    QSignalSpy ko(&service, &AuthService::auto_login_error);
    service.try_auto_login();
    // Resets the shared store, so that the next row does not meet this one's user.
    CredentialStore::setInstance(nullptr);
    // One error signal yields its text and one success yields an empty string. Anything else gets
    // a marker that matches no expected text, so silence cannot pass for an outcome.
    if (ko.count() == 1)
        return ko.first().first().toString();
    return ok.count() == 1 ? QString() : QStringLiteral("<no outcome>");
}

// The print stops at the settings, before its dialog would open; the run
// itself refuses them the same way.
QString printRunFault(const std::string &text)
{
    attestation::RunInputs in;
    in.CertificatSettingsRead = settingsRow("signataires", text);
    attestation::DialogInputs asked;
    QString error;
    // Accepting the deep text returns a marker, since at this point a dialog would open.
    if (attestation::decodeDialogInputs(in.CertificatSettingsRead, &asked, &error))
        return QStringLiteral("<dialog opened>");
    const attestation::RunOutcome out = attestation::f_attestation_manager(in);
    // The run must fail with the very text the dialog's decoder gave; one check then covers both
    // places.
    if (out.ok || out.message != error)
        return QStringLiteral("<run went on: %1>").arg(out.message);
    return error;
}

} // namespace

// Feeds deeply nested arrays and objects to ten readers and compares the failure text of each.
// refused_data() pairs a reader's name with the text it must give, and refused() looks that name
// up in a map of functions that share one shape: text in, failure text out. A reader that accepted
// the text returns an empty string, which equals none of the expected texts.
class tst_deepjson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refused_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("object");
        QTest::addColumn<QString>("fault");
        // Ten readers, each with an array and an object, make twenty rows. The names must match
        // the keys of the map in refused().
        const QList<QPair<const char *, QString>> readers{
            {"service answer", kTooDeep},
            {"service answer read as an object", kTooDeep},
            {"service answer through the HTTP result", kTooDeep},
            {"texte_item", settingsFault("texte_item")},
            {"texte_nlines", settingsFault("texte_nlines")},
            {"signataires", settingsFault("signataires")},
            {"template_item", settingsFault("template_item")},
            {"print run", settingsFault("signataires")},
            {"activity location", QStringLiteral("<no map>")},
            {"offline sign-in", kTooDeep},
        };
        for (const auto &r : readers)
            for (bool object : {false, true})
                QTest::addRow("%s, %s", r.first, object ? "object" : "array")
                    << QString::fromLatin1(r.first) << object << r.second;
    }
    void refused()
    {
        QFETCH(QString, reader);
        QFETCH(bool, object);
        QFETCH(QString, fault);
        using namespace attestation;
        const QMap<QString, Reader> readers{
            {"service answer",
             [](const std::string &t) { return net::parseJson(QByteArray::fromStdString(t)).error; }},
            {"service answer read as an object",
             [](const std::string &t) { return net::parseJsonObject(QByteArray::fromStdString(t)).error; }},
            {"service answer through the HTTP result",
             [](const std::string &t) {
                 // A result filled by hand, with no call behind it, is enough to exercise
                 // readJson().
                 net::HttpResult r;
                 r.body = QByteArray::fromStdString(t);
                 Json out;
                 if (r.readJson(out, false))
                     return QString();
                 // The text alone is not enough: the kind has to be InvalidJson too, or a marker
                 // takes the place of the message.
                 return r.error == net::HttpErrorKind::InvalidJson ? r.message
                                                                   : QStringLiteral("<wrong kind>");
             }},
            {"texte_item", [](const std::string &t) { return typedFault(decodeTexteItem, "texte_item", t); }},
            {"texte_nlines",
             [](const std::string &t) { return typedFault(decodeTexteNlines, "texte_nlines", t); }},
            {"signataires",
             [](const std::string &t) { return decoderFault(decodeSignataires, "signataires", t); }},
            {"template_item",
             [](const std::string &t) { return typedFault(decodeTemplateItem, "template_item", t); }},
            {"print run", printRunFault},
            {"activity location",
             [](const std::string &t) {
                 // Json(t) wraps the text as a JSON string, so reading what is inside it is left
                 // to mapAddress(). It reports refusal only as false, hence the marker instead of
                 // a failure text.
                 return activity::mapAddress(QStringLiteral("https://maps.test"), Json(t))
                            ? QString()
                            : QStringLiteral("<no map>");
             }},
            {"offline sign-in", offlineSignInFault},
        };
        // A name missing from the map would give an empty std::function, and calling that throws.
        QVERIFY(readers.contains(reader));
        QCOMPARE(readers[reader](object ? deepObject() : deepArray()), fault);
    }
};

QTEST_GUILESS_MAIN(tst_deepjson)
#include "tst_deepjson.moc"
