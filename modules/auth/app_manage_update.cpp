/*
 * Downloads a versioned installer on a pool thread and starts it only if its SHA-256 equals the
 * expected digest. set_update_target comes first: it sets name, address, digest and refusal text
 * under m_mutex. download_update copies its share under the same lock, and launch_installer reads
 * the digest just before the start. The download's result travels as a JSON record through a
 * QVariant to taskFinished, which turns it into download_finished or error.
 */
#include "modules/auth/app_manage_update.h"

#include "modules/auth/auth_headers.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/Folders.h"
#include "modules/platform/Process.h"
#include "modules/workers/JsonVariant.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <openssl/crypto.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace
{

const char kInvalidFile[] = "Fichier téléchargé invalide";

AppManageUpdate::Json failure(const QString &text)
{
    return AppManageUpdate::Json{{"success", false}, {"error", text.toStdString()}};
}

// Inserts the version before each ".exe" in the text, matching case: "setup.exe" with "2.1" gives
// "setup_2.1.exe". A base without ".exe" comes back unchanged.
QString versioned(const QString &base, const QString &version)
{
    QString out = base;
    return out.replace(QStringLiteral(".exe"), QStringLiteral("_") + version + QStringLiteral(".exe"));
}

// 64 hex digits to 32 bytes; empty for anything else.
QByteArray digestFromHex(const QString &hex)
{
    // The pattern has to be checked first because QByteArray::fromHex skips characters that are
    // not hex digits instead of failing, so a damaged text could give a shorter digest.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f]{64}")));
    if (!re.match(hex).hasMatch())
        return {};
    return QByteArray::fromHex(hex.toLatin1());
}

bool fileSha256(const QString &path, QByteArray *digest, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        *error = file.errorString();
        return false;
    }
    *digest = hash.result();
    return true;
}

} // namespace

AppManageUpdate::AppManageUpdate(QThreadPool *threadpool, const QString &installer_url,
                                 const QString &installer_name, const QString &appname, QObject *parent)
    : ServiceObject(threadpool, parent), _base_url(installer_url), _base_name(installer_name),
      appname(appname), m_installer_url(installer_url), m_installer_name(installer_name),
      m_exitHook([](int code) { std::exit(code); })
{
}

QString AppManageUpdate::installer_url() const
{
    QMutexLocker lock(&m_mutex);
    return m_installer_url;
}

QString AppManageUpdate::installer_name() const
{
    QMutexLocker lock(&m_mutex);
    return m_installer_name;
}

bool AppManageUpdate::isPlainVersion(const QString &version)
{
    // The character class lets dots through, so "1..2" passes the pattern and is refused only by
    // the second test.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z._-]{1,40}")));
    return re.match(version).hasMatch() && !version.contains(QStringLiteral(".."));
}

const QStringList &AppManageUpdate::installerArguments()
{
    static const QStringList args{QStringLiteral("/VERYSILENT"), QStringLiteral("/SP"),
                                  QStringLiteral("/SUPPRESSMSGBOXES"),
                                  QStringLiteral("/RESTARTAPPLICATIONS")};
    return args;
}

int AppManageUpdate::percent_of(qint64 received, qint64 total)
{
    // Truncation can show one less than the exact figure: 29 of 100 becomes 0.29, then
    // 28.999999999999996, and returns 28. The total must not be zero; download_update checks that
    // before calling.
    return static_cast<int>(static_cast<double>(received) / static_cast<double>(total) * 100.0);
}

void AppManageUpdate::set_update_target(const QString &version_serveur, const QString &installer_sha256)
{
    // The lock covers the whole change, so a download starting meanwhile does not pair the name of
    // one version with the address of another.
    QMutexLocker lock(&m_mutex);
    // Replaced on each call, even for a refused version. A missing or malformed digest leaves it
    // empty, and launch_installer then refuses the file.
    m_expectedSha256 = digestFromHex(installer_sha256.trimmed());
    if (!isPlainVersion(version_serveur)) {
        // The version ends up in a file name and an address: keep the plain
        // target and let the download fail.
        m_installer_name = _base_name;
        m_installer_url = _base_url;
        m_targetError = QStringLiteral("La version proposée par le service n'est pas un numéro de "
                                       "version valide ; le téléchargement est refusé.");
        return;
    }
    // A valid version lifts an earlier refusal. Names are built from the constructor's values, so
    // a second call with "2.2" gives "setup_2.2.exe", not a name holding both versions.
    m_targetError.clear();
    m_installer_name = versioned(_base_name, version_serveur);
    m_installer_url = versioned(_base_url, version_serveur);
}

void AppManageUpdate::start_update_()
{
    startTask([this]() { return jsonToVariant(download_update()); });
}

AppManageUpdate::Json AppManageUpdate::download_update()
{
    // Copied under the lock and used without it, so the mutex is not held during the transfer and
    // a later change of target does not affect this download.
    QString url, name, refused;
    {
        QMutexLocker lock(&m_mutex);
        url = m_installer_url;
        name = m_installer_name;
        refused = m_targetError;
    }
    const QString dir = platform::tempDir();
    if (dir.isEmpty() || !QDir(dir).exists())
        throw std::runtime_error("Dossier temporaire introuvable");
    // A name with a folder part is refused: for "a/b.exe" fileName() is "b.exe", which differs.
    // This is thrown, like the missing folder above, not returned as a failure record.
    if (name.isEmpty() || QFileInfo(name).fileName() != name)
        throw std::runtime_error("Nom de fichier de l'installateur invalide");
    const QString path = QDir(dir).filePath(name);
    if (!refused.isEmpty())
        return failure(refused);

    net::HeaderList headers;
    try {
        headers = get_auth_headers(appname);
    } catch (const std::exception &e) {
        return failure(QStringLiteral("Erreur système : ") + QString::fromUtf8(e.what()));
    }

    net::RequestOptions options;
    options.connectTimeoutMs = 10000;
    options.inactivityTimeoutMs = 300000;
    // A link that keeps trickling a few bytes ends after a minute of it,
    // long before the wait for silence would.
    options.lowSpeedWindowMs = 60000;
    options.cancel = cancelFlag();
    net::DownloadOptions download;
    download.chunkBytes = 1048576;
    download.progress = [this](qint64 received, qint64 total) {
        // Without a positive total there is no percentage to give, and skipping the signal also
        // avoids a division by zero.
        if (total > 0)
            Q_EMIT progress(percent_of(received, total));
        return true;
    };
    net::HttpResult r = net::HttpClient::download(url, headers, path, download, options);
    // The status is examined only after a transfer without error, so an earlier error keeps its
    // own kind and message.
    if (r.ok())
        r.failOnStatus();
    if (r.error == net::HttpErrorKind::Aborted) {
        // Given up on (the program closes): no half installer stays behind.
        QFile::remove(path);
        return failure(QStringLiteral("Erreur téléchargement : ") + r.message);
    }
    if (!r.ok()) {
        const bool local = r.error == net::HttpErrorKind::File;
        return failure(
            (local ? QStringLiteral("Erreur système : ") : QStringLiteral("Erreur téléchargement : ")) +
            r.message);
    }
    // A transfer without error can still leave an empty file, which counts as a failure here.
    const QFileInfo saved(path);
    if (!saved.exists() || saved.size() <= 0)
        return failure(QString::fromUtf8(kInvalidFile));
    return Json{{"success", true}, {"path", path.toStdString()}};
}

void AppManageUpdate::taskFinished(const QVariant &result)
{
    const Json r = variantToJson(result);
    // The type is tested before get<std::string>(), which throws on a value that is not a string.
    // A record of another shape ends as an error with the generic text, so one of the two signals
    // is emitted either way.
    if (r.is_object() && r.value("success", false) && r.contains("path") && r["path"].is_string()) {
        Q_EMIT download_finished(QString::fromStdString(r["path"].get<std::string>()));
        return;
    }
    const bool hasText = r.is_object() && r.contains("error") && r["error"].is_string();
    Q_EMIT error(hasText ? QString::fromStdString(r["error"].get<std::string>())
                         : QString::fromUtf8(kInvalidFile));
}

void AppManageUpdate::taskFailed(const QString &message)
{
    Q_EMIT error(message);
}

AppManageUpdate::LaunchError AppManageUpdate::launch_installer(const QString &installer_path, QString *error)
{
    const auto fail = [error](LaunchError kind, const QString &text) {
        if (error)
            *error = text;
        return kind;
    };
    if (!QFileInfo(installer_path).isFile())
        return fail(LaunchError::NotFound, QStringLiteral("Installateur introuvable"));

    QByteArray expected;
    {
        QMutexLocker lock(&m_mutex);
        expected = m_expectedSha256;
    }
    // Checked right before the start, so that what runs is what was checked
    // as closely as the system allows.
    QByteArray actual;
    QString readError;
    const bool read = fileSha256(installer_path, &actual, &readError);
    // The order of the tests matters: CRYPTO_memcmp reads actual.size() bytes from both buffers,
    // so equal sizes must be established first. The emptiness test keeps a missing digest from
    // ever counting as a match.
    const bool matches =
        read && expected.size() == actual.size() && !expected.isEmpty() &&
        CRYPTO_memcmp(expected.constData(), actual.constData(), static_cast<size_t>(actual.size())) == 0;
    if (!matches) {
        delete_installer(installer_path);
        if (expected.isEmpty())
            return fail(LaunchError::Verification,
                        QStringLiteral("Le service n'a pas fourni l'empreinte de l'installateur : "
                                       "il n'a pas été lancé et a été supprimé."));
        if (!read)
            return fail(LaunchError::Verification,
                        QStringLiteral("L'installateur n'a pas pu être vérifié (%1) : il n'a pas été "
                                       "lancé et a été supprimé.")
                            .arg(readError));
        return fail(LaunchError::Verification,
                    QStringLiteral("L'installateur téléchargé ne correspond pas à celui publié par le "
                                   "service : il n'a pas été lancé et a été supprimé."));
    }

    QString startError;
    if (!platform::startDetached(installer_path, installerArguments(), &startError))
        return fail(LaunchError::Start, startError);
    // With the default hook std::exit ends the process here. The return below serves a hook that
    // comes back, set through setExitHook.
    m_exitHook(0);
    return LaunchError::None;
}

void AppManageUpdate::delete_installer(const QString &installer_path)
{
    if (QFileInfo::exists(installer_path))
        QFile::remove(installer_path);
}
