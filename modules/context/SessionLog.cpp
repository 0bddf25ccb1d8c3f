/*
 * Appends formatted records to one log file shared by the whole process. The open file is itself
 * the state: open() installs it, close() drops it, and write() does nothing without it. One mutex
 * guards each of these steps, so they may come from different threads.
 */
#include "modules/context/SessionLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace
{
// Made on first use, like the file below, so logging during the start-up of other static objects
// finds them ready.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<QFile> &logFile()
{
    static std::unique_ptr<QFile> file;
    return file;
}
} // namespace

bool SessionLog::open(const QString &folder, const QString &fileName, QString *error)
{
    QMutexLocker lock(&logMutex());
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("dossier de données inconnu");
        return false;
    }
    QDir dir(folder);
    // mkpath(".") creates the folder itself together with any missing parents.
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error =
                QStringLiteral("impossible de créer le dossier %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Opened in a local first: when this fails, a log that was already open stays in use.
    auto file = std::make_unique<QFile>(dir.filePath(fileName));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file->errorString();
        return false;
    }
    logFile() = std::move(file);
    return true;
}

void SessionLog::close()
{
    QMutexLocker lock(&logMutex());
    logFile().reset();
}

bool SessionLog::isOpen()
{
    QMutexLocker lock(&logMutex());
    return logFile() != nullptr;
}

QString SessionLog::filePath()
{
    QMutexLocker lock(&logMutex());
    return logFile() ? logFile()->fileName() : QString();
}

QString SessionLog::formatRecord(const QDateTime &time, const QString &level, const QString &sourceFile,
                                 int line, const QString &message)
{
    // All five values go through one arg() call, so a "%1" inside the message is left as it is.
    return QStringLiteral("%1 - %2 - [%3:%4] - %5")
        .arg(time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), level, QFileInfo(sourceFile).fileName(),
             QString::number(line), message);
}

void SessionLog::write(const char *level, const char *sourceFile, int line, const QString &message)
{
    // Held through formatting and writing, so records of two threads cannot mix and their times
    // follow the order in the file.
    QMutexLocker lock(&logMutex());
    if (!logFile())
        return;
    const QString record = formatRecord(QDateTime::currentDateTime(), QString::fromLatin1(level),
                                        QString::fromUtf8(sourceFile), line, message);
    logFile()->write(record.toUtf8() + '\n');
    // Hands each record to the system at once, so a crash of the program does not lose it in a
    // buffer.
    logFile()->flush();
}
