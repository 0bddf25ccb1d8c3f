/*
 * Names, writes, uploads and merges the files of an attestation run. Choosing a name and writing
 * the file are separate steps: unitFilePath reserves a name in the caller's `taken`, and
 * saveUnitFile writes to whatever path it is given. The merge step takes the unit files as a list
 * and asks mergedFilePaths for its output names once it knows how many it needs. Nothing is kept
 * here between calls, and failures come back as texts for the caller to show.
 */
#include "modules/ItemAttestation/AttestationFiles.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/ItemAttestation/FileNames.h"
#include "modules/auth/auth_headers.h"
#include "modules/net/HttpClient.h"
#include "modules/pdf/JpegPagePdf.h"
#include "modules/pdf/PdfLots.h"
#include "modules/platform/FreeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace attestation
{

QString attestationFolder(const QString &folder_impression, const QString &eventCode, QString *error)
{
    return EventPaths::impressionFolder(folder_impression, eventCode, QStringLiteral("ATTESTATION"),
                                        QString(), error);
}

bool saveUnitFile(const QImage &page, const QString &path, QString *error)
{
    // The page box is the picture's size at this resolution, to the hundredth
    // of a point; the picture goes into the file as it is encoded.
    return pdf::writeJpegPagePdf(page, path, kUnitPpi, kUnitJpegQuality, error);
}

// `taken` must not be null, and the same object has to serve the whole run: it is what keeps two
// people with the same cleaned identity apart before either file is written. If that identity is
// "Ana", the first gets attest-Ana.pdf and the second attest-Ana2.pdf.
QString unitFilePath(const QString &folder, const QString &identity, platform::TakenNames *taken)
{
    const QString stem = QStringLiteral("attest-") + sanitize_filename(identity);
    const QString name = taken->takeFirstFree(
        folder,
        [&](qint64 n) {
            return n == 1 ? stem + QStringLiteral(".pdf")
                          : stem + QString::number(n) + QStringLiteral(".pdf");
        },
        1);
    return QDir(folder).filePath(name);
}

QStringList mergedFilePaths(const QString &folder, const QString &type, const QString &date, int count)
{
    const QDir dir(folder);
    // If number 1 already exists in the folder for this type and date, a request for two names
    // gives numbers 2 and 3.
    const QString stem = QStringLiteral("attestation-%1-%2-").arg(type, date);
    QStringList out = platform::TakenNames().takeFreeNames(
        folder, [&](qint64 n) { return stem + QString::number(n) + QStringLiteral(".pdf"); }, count, 1);
    for (QString &name : out)
        name = dir.filePath(name);
    return out;
}

// Assembled by hand because a compact dump() of a whole object puts no space after its commas and
// colons. Each key and value still goes through dump(), which adds the quotes and escapes.
QString texteJson(const Descriptions &texts, const QString &identity, const QString &typeText)
{
    // The order of this array is the order of the members in the text. The pointers refer to the
    // parameters, which outlive the loop.
    const std::pair<const char *, const QString *> members[] = {
        {"texte0", &texts.description0}, {"identity", &identity},
        {"texte1", &texts.description1}, {"custypetitre", &typeText},
        {"texte2", &texts.description2}, {"texte3", &texts.description_date}};
    std::string out = "{";
    for (const auto &m : members) {
        // Before the first member `out` holds only the opening brace, so its size is 1 and no
        // separator is written.
        if (out.size() > 1)
            out += ", ";
        out += Json(m.first).dump() + ": " + Json(m.second->toStdString()).dump();
    }
    out += "}";
    return QString::fromStdString(out);
}

UploadAnswer uploadPage(const PageUpload &page)
{
    // The kind starts as Failed, so the early returns below only have to set the message.
    UploadAnswer answer;
    const net::FieldList fields = {
        {QStringLiteral("custid"), page.custid},   {QStringLiteral("event"), page.event},
        {QStringLiteral("eventid"), page.eventid}, {QStringLiteral("userid"), page.userid},
        {QStringLiteral("texte"), page.texte},     {QStringLiteral("action-type"), QStringLiteral("create")}};
    const std::vector<net::FilePart> files = {
        net::FilePart::fromBytes(QStringLiteral("certificatfile"), page.png,
                                 QStringLiteral("attestation.png"), QStringLiteral("image/png"))};
    net::HeaderList headers;
    // The headers are obtained before anything is sent, so a credential failure ends the call with
    // nothing posted.
    try {
        headers = get_auth_headers(page.appname);
    } catch (const CredentialStoreError &e) {
        answer.message = e.message();
        return answer;
    }
    // The page goes with the inactivity limit; the answer must then be
    // whole within four times the time-out.
    net::RequestOptions options = net::RequestOptions::seconds(page.timeout);
    options.cancel = page.cancel;
    net::HttpResult result = net::HttpClient::postMultipart(
        page.api + QStringLiteral("certificat_manager.php"), fields, files, headers, options);
    Json body;
    if (!result.ok() || !result.readJson(body, false)) {
        answer.message = QStringLiteral("L'envoi de l'attestation a échoué :\n%1").arg(result.message);
        return answer;
    }
    // Each test protects the next: looking up a member of a non-object, or reading a non-boolean
    // as bool, would throw. The number 1 or the text "true" as action therefore counts as Refused.
    const bool accepted = result.status < 400 && body.is_object() && body.contains("action") &&
                          body.at("action").is_boolean() && body.at("action").get<bool>();
    answer.kind = accepted ? UploadAnswer::Kind::Accepted : UploadAnswer::Kind::Refused;
    // Copied for accepted pages as well; a message that is missing or not a string leaves the text
    // empty.
    if (body.is_object() && body.contains("message") && body.at("message").is_string())
        answer.message = QString::fromStdString(body.at("message").get<std::string>());
    return answer;
}

MergeResult mergeUnitFiles(const QStringList &unitFiles, const QString &folder, const QString &type,
                           const QString &date, bool clean)
{
    MergeResult r;
    // With lots of 50, 120 unit files make three merged files, the last of 20 pages. The names are
    // requested through the callback because the number of lots is worked out by the join.
    const pdf::LotJoin join = pdf::joinInLots(
        unitFiles, kLotSize, [&](int count) { return mergedFilePaths(folder, type, date, count); }, clean);
    // Set before the outcome is examined, so that after a failure the caller still learns which
    // merged files were written.
    r.merged = join.written;
    switch (join.failure) {
    case pdf::LotJoin::Failure::None:
        // Without `clean`, a successful merge still reports false here, since the unit files stay.
        r.removed = clean;
        break;
    case pdf::LotJoin::Failure::Join:
        r.ok = false;
        r.failure = QStringLiteral("Le regroupement des attestations dans %1 a échoué :\n%2")
                        .arg(QDir::toNativeSeparators(join.path), join.detail);
        break;
    case pdf::LotJoin::Failure::Remove:
        r.ok = false;
        r.failure = QStringLiteral("Le fichier %1 n'a pas pu être supprimé après le regroupement.")
                        .arg(QDir::toNativeSeparators(join.path));
        break;
    }
    return r;
}

} // namespace attestation
