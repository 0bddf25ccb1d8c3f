#pragma once
// Fetches the installer of an offered version into the temporary folder,
// reporting progress, then starts it once its SHA-256 matches the digest the
// service published, and ends the program.
#include "modules/workers/ServiceObject.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

class AppManageUpdate : public ServiceObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using ExitHook = std::function<void(int code)>;

    enum class LaunchError { None, NotFound, Verification, Start };

    AppManageUpdate(QThreadPool *threadpool, const QString &installer_url, const QString &installer_name,
                    const QString &appname, QObject *parent = nullptr);

    const QString _base_url;
    const QString _base_name;
    const QString appname;

    QString installer_url() const;
    QString installer_name() const;
    bool isDownloadingUpdate() const { return isBusy(); }

    // Names the target after the offered version ("x.exe" becomes
    // "x_<version>.exe", always from the constructor's values) and keeps the
    // digest the launch will require. A version that is not a plain name
    // (letters, digits, ".", "_", "-", at most 40, no "..") is refused: the
    // next download fails without a request. GUI thread, while idle.
    void set_update_target(const QString &version_serveur, const QString &installer_sha256);

    void start_update_();

    // Task body (pool thread): {"success": true, "path"} or {"success": false,
    // "error"}; throws only when the temporary folder cannot be determined.
    Json download_update();

    // Starts the verified installer with its silent-install arguments and
    // ends the program through the exit hook. On failure nothing is started
    // and the error says why; a file that fails the digest check is deleted.
    LaunchError launch_installer(const QString &installer_path, QString *error = nullptr);
    void delete_installer(const QString &installer_path);

    // What ends the program after a start (std::exit by default).
    void setExitHook(ExitHook hook) { m_exitHook = std::move(hook); }

    // Percentage of received over total, truncated: division first, as the
    // status bar has always shown it.
    static int percent_of(qint64 received, qint64 total);
    static bool isPlainVersion(const QString &version);
    static const QStringList &installerArguments();

Q_SIGNALS:
    void download_finished(const QString &path);
    void error(const QString &message);
    void progress(int percent);

protected:
    void taskFinished(const QVariant &result) override;
    void taskFailed(const QString &error) override;

private:
    mutable QMutex m_mutex; // the target, read once by each download
    QString m_installer_url;
    QString m_installer_name;
    QString m_targetError;
    QByteArray m_expectedSha256; // 32 bytes, or empty when none was given
    ExitHook m_exitHook;
};
