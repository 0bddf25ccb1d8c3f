#pragma once
// Shared operations of the data service. The windows call them with
// themselves as the object acted on; only the reader of the user's events
// runs on an instance.
#include <QString>
#include <stdexcept>

class ZyvWindowBase;

// A step of the settings set-up that could not be done (folder, database).
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

class HomeItem
{
public:
    HomeItem();

    QString appname;
    int timeout;

    // Puts the built-in settings and default records on the window, then
    // makes the local database folder, file and tables when missing.
    // Throws SettingsError when the folder or database cannot be made; the
    // settings set before the failing step stay set.
    static void Data_(ZyvWindowBase &w);

    // Absolute, normalised path of a file installed beside the program
    // ("ressources/images/zyv_logo.png"); the file need not exist.
    static QString _ressources_intern_path_(const QString &relative_path);
    // The same, from a given program folder.
    static QString resourcePathIn(const QString &programDir, const QString &relative_path);

    // Scheme and host of the service, without a trailing slash
    // (ZYV_SERVICE_URL replaces the built-in one).
    static QString serviceHost();
    // Address the connectivity probe asks (ZYV_PROBE_URL replaces it).
    static QString probeAddress();
};
