#include "modules/ItemAttestation/AttestationFiles.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/ItemAttestation/FileNames.h"
#include "modules/auth/auth_headers.h"
#include "modules/net/HttpClient.h"
#include "modules/pdf/PdfJoiner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace attestation
{

QString attestationFolder(const QString &folder_impression, const QString &eventCode, QString *error)
{
    return EventPaths::impressionFolder(folder_impression, eventCode, QStringLiteral("ATTESTATION"),
                                        QString(), error);
}

QString unitFilePath(const QString &folder, const QString &identity, QSet<QString> *taken)
{
    const QString stem = QStringLiteral("attest-") + sanitize_filename(identity);
    const QDir dir(folder);
    QString candidate = dir.filePath(stem + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(candidate) || taken->contains(candidate); ++n)
        candidate = dir.filePath(stem + QString::number(n) + QStringLiteral(".pdf"));
    taken->insert(candidate);
    return candidate;
}

QStringList mergedFilePaths(const QString &folder, const QString &type, const QString &date, int count)
{
    const QDir dir(folder);
    const QString stem = QStringLiteral("attestation-%1-%2-").arg(type, date);
    QStringList out;
    for (int n = 1; out.size() < count; ++n) {
        const QString candidate = dir.filePath(stem + QString::number(n) + QStringLiteral(".pdf"));
        if (!QFileInfo::exists(candidate))
            out << candidate;
    }
    return out;
}

QString texteJson(const Descriptions &texts, const QString &identity, const QString &typeText)
{
    const std::pair<const char *, const QString *> members[] = {
        {"texte0", &texts.description0}, {"identity", &identity},
        {"texte1", &texts.description1}, {"custypetitre", &typeText},
        {"texte2", &texts.description2}, {"texte3", &texts.description_date}};
    std::string out = "{";
    for (const auto &m : members) {
        if (out.size() > 1)
            out += ", ";
        out += Json(m.first).dump() + ": " + Json(m.second->toStdString()).dump();
    }
    out += "}";
    return QString::fromStdString(out);
}

UploadAnswer uploadPage(const PageUpload &page)
{
    UploadAnswer answer;
    const net::FieldList fields = {
        {QStringLiteral("custid"), page.custid},   {QStringLiteral("event"), page.event},
        {QStringLiteral("eventid"), page.eventid}, {QStringLiteral("userid"), page.userid},
        {QStringLiteral("texte"), page.texte},     {QStringLiteral("action-type"), QStringLiteral("create")}};
    // Until the client sends parts from memory, the PNG goes through a
    // private temporary file, removed as soon as the request is done.
    QTemporaryFile png(QDir(QDir::tempPath()).filePath(QStringLiteral("zyv-attestation-XXXXXX.png")));
    if (!png.open() || png.write(page.png) != page.png.size() || !png.flush()) {
        answer.message = QStringLiteral("Désolé ...\nImpossible de préparer l'image de l'attestation.");
        return answer;
    }
    const std::vector<net::FilePart> files = {{QStringLiteral("certificatfile"), png.fileName(),
                                               QStringLiteral("attestation.png"),
                                               QStringLiteral("image/png")}};
    net::HeaderList headers;
    try {
        headers = get_auth_headers(page.appname);
    } catch (const CredentialStoreError &e) {
        answer.message = QStringLiteral("Désolé ...\n%1").arg(e.message());
        return answer;
    }
    net::HttpResult result =
        net::HttpClient::postMultipart(page.api + QStringLiteral("certificat_manager.php"), fields, files,
                                       headers, net::RequestOptions::seconds(page.timeout));
    Json body;
    if (!result.readJson(body, false)) {
        answer.message =
            QStringLiteral("Désolé ...\nL'envoi de l'attestation a échoué :\n%1").arg(result.message);
        return answer;
    }
    const bool accepted = result.status < 400 && body.is_object() && body.contains("action") &&
                          body.at("action").is_boolean() && body.at("action").get<bool>();
    answer.kind = accepted ? UploadAnswer::Kind::Accepted : UploadAnswer::Kind::Refused;
    if (body.is_object() && body.contains("message") && body.at("message").is_string())
        answer.message = QString::fromStdString(body.at("message").get<std::string>());
    return answer;
}

namespace
{

// Lots of `size` consecutive paths; the last holds the rest.
std::vector<QStringList> lots(const QStringList &paths, int size)
{
    std::vector<QStringList> out;
    for (int i = 0; i < paths.size(); i += size)
        out.push_back(paths.mid(i, size));
    return out;
}

} // namespace

MergeResult mergeUnitFiles(const QStringList &unitFiles, const QString &folder, const QString &type,
                           const QString &date, bool clean)
{
    MergeResult r;
    const std::vector<QStringList> parts = lots(unitFiles, kLotSize);
    const QStringList targets = mergedFilePaths(folder, type, date, int(parts.size()));
    for (size_t k = 0; k < parts.size(); ++k) {
        PdfJoiner joiner;
        QString error;
        bool ok = true;
        for (const QString &unit : parts[k])
            if (!(ok = joiner.append(unit, &error)))
                break;
        if (ok)
            ok = joiner.write(targets[int(k)], &error);
        joiner.close();
        if (!ok) {
            r.ok = false;
            r.failure = QStringLiteral("Désolé ...\nLe regroupement des attestations dans %1 a échoué :\n%2")
                            .arg(QDir::toNativeSeparators(targets[int(k)]), error);
            return r;
        }
        r.merged << targets[int(k)];
    }
    if (!clean)
        return r;
    for (const QString &unit : unitFiles) {
        if (!QFile::remove(unit)) {
            r.ok = false;
            r.failure =
                QStringLiteral("Désolé ...\nLe fichier %1 n'a pas pu être supprimé après le regroupement.")
                    .arg(QDir::toNativeSeparators(unit));
            return r;
        }
    }
    r.removed = true;
    return r;
}

} // namespace attestation
