#pragma once
// Shared operations of the data service and of the list screens. The windows
// call them with themselves as the object acted on; only the reader of the
// user's events runs on an instance.
#include "modules/records/ExportOutcome.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <nlohmann/json.hpp>
#include <stdexcept>

class PdfCanvas;
class RecordTable;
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

// What a service read answers: the data read (empty when it failed), the
// message to show and whether it succeeded.
struct ServiceRead {
    nlohmann::ordered_json data;
    QString message;
    bool success = false;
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

    // Whether the internet answers: a HEAD to the probe address, 5 s at most,
    // true for any answer whatever its status. Reads nothing of the window.
    static bool f_checkInternetConnexion(const ZyvWindowBase &w);

    // Codes of the user's events, as {code: code} in first-seen order, with
    // "User events fetched successfully\n\n", "No events found for this
    // user\n\n" or "Error when fetching user events: ...\n\n". Uses this
    // instance's appname and timeout; never throws.
    ServiceRead f_fetchUserEventsByEmail(const QString &email, const QString &apiurl) const;

    // Direct reads over the window's apipath "api", appname and timeout, one
    // blocking request each; they change nothing on the window and never throw.
    // The event reads answer the first record of the answer (or {}), the list
    // reads the answer's list (or []).
    static ServiceRead f_getEventData(const ZyvWindowBase &w, const QString &event, const QString &userid,
                                      const QString &eventreader);
    static ServiceRead f_getEventDataInit(const ZyvWindowBase &w, const QString &event,
                                          const QString &eventcode, const QString &eventreader);
    static ServiceRead f_getCustTypeData(const ZyvWindowBase &w, const QString &event);
    static ServiceRead f_getOption1Data(const ZyvWindowBase &w, const QString &event);
    static ServiceRead f_getGateData(const ZyvWindowBase &w, const QString &event);

    // The simple participant list in PDF: the event header with its logo,
    // the row count, a six-column table of `rows` (lastname, firstname,
    // email, country, city, custtype, custid) in their order, the print date
    // and the signed-in user's name, on landscape A4, from self's EVENTDATA,
    // USERDATA and eventitem address. Writes it into FolderImpression (made
    // when missing) under the first free name ("E  Liste Simple.pdf", then
    // "E Liste Simple1.pdf", ...). Shows nothing: the outcome carries the
    // success box (title "ZYVSCHOOLing") or what failed, with nothing
    // written. The logo is fetched without token headers within 15 s and left
    // out on any failure.
    static listing::ExportOutcome ListeSimple(const ZyvWindowBase &self, const RecordTable &rows,
                                              const QString &FolderImpression);

    // One table row of wrapped cells in a PDF list (DrawRow.cpp): every cell
    // framed to the height of the tallest one, the row moved whole to a new
    // page when it would reach into the bottom margin. Values and widths (mm)
    // are taken pairwise; extra entries of the longer list are ignored.
    // aligns: one of "L", "C", "R", "J" per cell, empty for justified cells
    // (then only cells that have an alignment are drawn). Leaves the position
    // at the row's left edge, right under it.
    static void draw_row(PdfCanvas &pdf, const QVariantList &data, const QVector<qreal> &col_widths,
                         qreal line_height = 6, const QStringList &aligns = QStringList(), bool fill = false);
};
