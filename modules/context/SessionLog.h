#pragma once
// The program's log file: one record per line,
//     04/03/2025 09:15:30 - INFO - [ZYV.cpp:42] - message
// appended to a UTF-8 file that every start of the program extends. Only
// plain messages go in: never a token, password or header value.
#include <QDateTime>
#include <QString>

class SessionLog
{
public:
    // Makes the folder when missing and opens `fileName` in it for
    // appending. False with the reason in *error when that fails.
    static bool open(const QString &folder, const QString &fileName, QString *error = nullptr);
    static void close();
    static bool isOpen();
    static QString filePath();

    // Writes one record; does nothing while no file is open. Thread-safe.
    static void write(const char *level, const char *sourceFile, int line, const QString &message);

    // The record without its line feed; `sourceFile` is cut to its file name.
    static QString formatRecord(const QDateTime &time, const QString &level, const QString &sourceFile,
                                int line, const QString &message);
};

#define ZYV_LOG_INFO(message) SessionLog::write("INFO", __FILE__, __LINE__, (message))
#define ZYV_LOG_WARNING(message) SessionLog::write("WARNING", __FILE__, __LINE__, (message))
