/*
 * Posts local images to the service one at a time, blocking, and turns the outcome into one box
 * text plus counts. Both runs take the same path: the super-administrator check, the local checks
 * and the connection probe, then a loop through postFile under a Sending guard, and box() to fill
 * the result. A yes or no from the service only moves the counters and the loop goes on; a failure
 * text ends it. The QR run deletes what was accepted, while the resource run leaves the disk as it
 * is.
 */
#include "screens/BADGE_M/BadgeUploadRun.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQrImages.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/auth/auth_headers.h"
#include "modules/net/HttpClient.h"
#include "modules/net/Json.h"
#include "modules/platform/Folders.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>
#include <vector>

using nlohmann::ordered_json;

namespace badge
{

namespace
{

const QString kNoConnection =
    QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible");
const QString kNoQrImage = QStringLiteral("Désolé ... \nAction impossible, Pas de Qr-Image disponible");
// Seconds, used when the window's own timeout is zero or negative.
const int kDefaultTimeout = 30;

// What the service said of one file, or why no answer could be read.
struct Posted {
    // Stays false on each early return of postFile, so callers test `failure` first: false with an
    // empty failure is a refusal by the service.
    bool accepted = false;
    QString failure; // empty when an answer with "action" came back
};

// The headers are fetched again for each file, and a credential store that cannot be read becomes
// a failure text like a network error. The callers then have a single way to stop, whatever went
// wrong.
Posted postFile(const ZyvWindowBase &w, const QString &endpoint, const net::FieldList &fields,
                const QString &fileField, const QString &path, const net::CancelToken &cancel)
{
    Posted out;
    net::HeaderList headers;
    try {
        headers = get_auth_headers(w.appname);
    } catch (const CredentialStoreError &e) {
        out.failure = e.message();
        return out;
    }
    net::FilePart part;
    part.name = fileField;
    part.path = path;
    // The file is read as it goes; its answer then has four times the time-out.
    net::RequestOptions options = net::RequestOptions::seconds(w.timeout > 0 ? w.timeout : kDefaultTimeout);
    options.cancel = cancel;
    net::HttpResult result = net::HttpClient::postMultipart(w.settings.apiPath("api") + endpoint, fields,
                                                            {part}, headers, options);
    // The status is not looked at: an error answer with "action" counts by it.
    net::Json answer;
    if (!result.ok() || !result.readJson(answer)) {
        out.failure = result.message;
        return out;
    }
    const auto action = answer.find("action");
    if (action == answer.end()) {
        out.failure = QStringLiteral("the answer has no \"action\" member");
        return out;
    }
    // An "action" that is present but not true is a refusal, not a failure: `failure` stays empty
    // and the run goes on with the next file.
    out.accepted = net::isTrue(*action);
    return out;
}

// Sets only the three box fields; counts, `allowed` and `failure` stay as the run left them. A
// title that is not empty is what makes the screen show the box.
UploadRun &box(UploadRun &run, const QString &title, const QString &text, bool apology = false)
{
    run.title = title;
    run.message = text;
    run.apology = apology;
    return run;
}

// The hook told of the sending, and told of its end on every way out.
class Sending
{
public:
    explicit Sending(const SendingHook &hook) : m_hook(hook)
    {
        // The hook may be empty, as its default argument is, and calling an empty std::function
        // would throw.
        if (m_hook)
            m_hook(true);
    }
    ~Sending()
    {
        if (m_hook)
            m_hook(false);
    }
    // A copy would report the end of the sending a second time from its own destructor.
    Sending(const Sending &) = delete;
    Sending &operator=(const Sending &) = delete;

private:
    // Held by reference: the hook must outlive this object. Both runs pass their own parameter,
    // which does.
    const SendingHook &m_hook;
};

} // namespace

bool isSuperAdmin(const ordered_json &USER_PARAM)
{
    if (!USER_PARAM.is_object())
        return false;
    const auto it = USER_PARAM.find("isSuperAdmin");
    // The type is tested before get<bool>(), which throws on a value of another type. The number 1
    // or the text "true" therefore gives false.
    return it != USER_PARAM.end() && it->is_boolean() && it->get<bool>();
}

bool isRegularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    // symlink_status describes the link itself, where status would follow it to its target. With
    // `ec` it does not throw on a file system error; a missing or unreadable path simply gives
    // false.
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(platform::fsPath(path), ec));
}

UploadRun uploadQrImages(const ZyvWindowBase &w, const ordered_json &USER_PARAM, const SendingHook &sending,
                         const net::CancelToken &cancel)
{
    UploadRun run;
    // Returned with `allowed` false and no title, so the screen stays silent.
    if (!isSuperAdmin(USER_PARAM))
        return run;
    run.allowed = true;
    const QString event = w.eventCode();

    QString error;
    const QString folder = imaging::participantQrFolder(w, event, &error);
    // The error comes as a bare cause, hence the apology flag; the other texts of this run already
    // carry their "Désolé".
    if (folder.isEmpty())
        return box(run, w.settings.c_WindowName, error, true);
    QDir dir(folder);
    if (!dir.isReadable()) {
        return box(run, w.settings.c_WindowName,
                   QStringLiteral("Désolé ... impossible de lire le dossier des images QR :\n%1")
                       .arg(QDir::toNativeSeparators(folder)));
    }

    // Listing order, not sorted; only this folder, never its sub-folders.
    QStringList AllQrImage;
    // The names are all read before the first post, so the deletions made in the loop cannot
    // disturb the listing.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // The code may stand anywhere in the name: with event "AB12", "x-AB12-7.png" is taken and
        // "x-ab12-7.png" is not. The second test asks the disk again about the file type, links
        // included.
        if (name.contains(event, Qt::CaseSensitive) && isRegularFile(path))
            AllQrImage << path;
    }
    const int num_t = AllQrImage.size();
    run.total = num_t;
    if (num_t == 0)
        return box(run, w.settings.c_WindowName, kNoQrImage);
    // Probed only once there is something to send, so an empty folder costs no network access.
    if (!HomeItem::f_checkInternetConnexion(w))
        return box(run, w.settings.c_WindowName, kNoConnection);

    const net::FieldList query = {{QStringLiteral("event"), event},
                                  {QStringLiteral("isdeleted"), QStringLiteral("0")},
                                  {QStringLiteral("cust_ressources"), QStringLiteral("yes")}};
    // Built after the last early return, so a run that sends nothing never raises the hook. It is
    // destroyed as the function returns, before the caller can show the box.
    Sending scope(sending);
    for (const QString &path : AllQrImage) {
        // Counted before the post: a file whose post fails is in `sent` but in neither `accepted`
        // nor `refused`.
        ++run.sent;
        const Posted posted = postFile(w, QStringLiteral("cust_upload_qrimage.php"), query,
                                       QStringLiteral("qrimage"), path, cancel);
        if (!posted.failure.isEmpty()) {
            run.failure = posted.failure;
            break;
        }
        if (!posted.accepted) {
            // Kept for the next run.
            ++run.refused;
            continue;
        }
        // The service has it even if the local copy cannot go.
        ++run.accepted;
        QFile file(path);
        // A file that cannot be deleted stops the run, although it is already counted as accepted.
        // If that happens on the third of 5 files, all accepted, the box reads "3/5 Succes"
        // followed by the cause, and the last two files are not sent.
        if (!file.remove()) {
            run.failure = QStringLiteral("cannot delete %1: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString());
            break;
        }
    }

    // Both counts are given over the files found, not over those sent. With 10 files, 6 accepted,
    // 1 refused and a failure on the eighth, the lines are "6/10 Succes", "1/10 Echec" and the
    // failure text.
    QString message_tobox;
    if (run.accepted > 0)
        message_tobox += QStringLiteral("%1/%2 Succes\n").arg(run.accepted).arg(num_t);
    if (run.refused > 0)
        message_tobox += QStringLiteral("%1/%2 Echec\n").arg(run.refused).arg(num_t);
    if (!run.failure.isEmpty())
        message_tobox += run.failure + QLatin1Char('\n');
    return box(run, w.settings.TitleWindow, message_tobox);
}

UploadRun uploadEventResources(const ZyvWindowBase &w, const ordered_json &USER_PARAM,
                               const EventResourceFiles &files, const SendingHook &sending,
                               const net::CancelToken &cancel)
{
    UploadRun run;
    if (!isSuperAdmin(USER_PARAM))
        return run;
    run.allowed = true;
    const QString event = w.eventCode();

    // The code names every file looked for: it must stay one plain name.
    QString error;
    if (!EventPaths::checkEventCode(event, &error))
        return box(run, w.settings.c_WindowName, error, true);
    // An empty path would make QDir stand for the current directory, and files would be looked up
    // there.
    if (files.folder.isEmpty()) {
        return box(
            run, w.settings.c_WindowName,
            QStringLiteral("Désolé ... \nAction impossible, dossier des ressources de l'événement inconnu"));
    }

    QString report = QStringLiteral("ACTION RAPPORT\n\n");
    if (!HomeItem::f_checkInternetConnexion(w))
        return box(run, w.settings.c_WindowName, kNoConnection);

    // `flag` names a form field sent as "yes", `field` names the file part of the request, and
    // `line` is the report text used if the item is accepted.
    struct Item {
        QString path;
        QString flag;
        QString field;
        QString line;
    };
    const QDir dir(files.folder);
    auto local = [&](const QString &name) { return dir.filePath(name); };
    const QString sent = QStringLiteral(" envoyé avec succes \n\n");
    const QString badgeitem = QStringLiteral("badgeitem");

    // Every item in sending order; a file that is missing (or not a
    // regular file) is skipped without a line.
    std::vector<Item> items = {
        {files.header, badgeitem, QStringLiteral("badgeheader"), QStringLiteral("Badge Header") + sent},
        {files.header2, badgeitem, QStringLiteral("badgeheader2"), QStringLiteral("Badge Header2") + sent},
        {files.footer, badgeitem, QStringLiteral("badgefooter"), QStringLiteral("Badge Footer") + sent},
        {files.footer2, badgeitem, QStringLiteral("badgefooter2"), QStringLiteral("Badge Footer2") + sent},
    };
    // The first entry of the list is left out: {"A", "B", "C"} gives B and C. A list of one entry
    // or none gives no type, and so no certificate and no signature.
    const QStringList types = w.settings.c_CertificatType.mid(1);
    const QString general = local(event + QStringLiteral("-Certificat-.png"));
    for (const QString &type : types) {
        const QString own = local(event + QStringLiteral("-Certificat-") + type + QStringLiteral(".png"));
        // With event "EV" and type "Abc", "EV-Certificat-Abc.png" is preferred to
        // "EV-Certificat-.png". Either one goes under the field "certificatabc", so the general
        // image may be sent once for each type.
        items.push_back({isRegularFile(own) ? own : general, QStringLiteral("certificat"),
                         QStringLiteral("certificat") + type.toLower(),
                         QStringLiteral("Certificat ") + type + sent});
    }
    items.push_back({local(event + QStringLiteral("-eventqrcode.png")), QStringLiteral("eventqrcode"),
                     QStringLiteral("eventqrcode"), QStringLiteral("Event Qrcode") + sent});
    for (const QString &type : types) {
        for (int k = 1; k <= 3; ++k) {
            const QString number = QString::number(k);
            // Unlike the certificate field, this one keeps the letter case of the type: "Abc" and
            // 2 give the field "esigneAbc2".
            items.push_back(
                {local(event + QStringLiteral("-esigne-") + type + number + QStringLiteral(".png")),
                 QStringLiteral("esigne"), QStringLiteral("esigne") + type + number,
                 QStringLiteral("esignature ") + type + QLatin1Char(' ') + number + sent});
        }
    }

    Sending scope(sending);
    for (const Item &item : items) {
        // Also drops the header and footer paths that the caller left empty.
        if (!isRegularFile(item.path))
            continue;
        ++run.total;
        ++run.sent;
        const net::FieldList fields = {{QStringLiteral("event"), event},
                                       {QStringLiteral("isdeleted"), QStringLiteral("0")},
                                       {QStringLiteral("event_ressources"), QStringLiteral("yes")},
                                       {item.flag, QStringLiteral("yes")},
                                       {QStringLiteral("zyv_v"), QStringLiteral("2")}};
        const Posted posted =
            postFile(w, QStringLiteral("event_upload_ressources.php"), fields, item.field, item.path, cancel);
        if (!posted.failure.isEmpty()) {
            run.failure = posted.failure;
            report += posted.failure + QLatin1Char('\n');
            break;
        }
        if (posted.accepted) {
            ++run.accepted;
            report += item.line;
        } else {
            // A refusal shows only in this count; the report gets no line for it.
            ++run.refused;
        }
    }
    return box(run, w.settings.TitleWindow, report);
}

} // namespace badge
