#pragma once
// "Charger Liste", "Charger Plus", "Charger Tout" and the clears of a list
// screen, written once: the screen passes its page size, its report wording,
// the connectivity probe and the function that sends one page request.
#include "modules/listing/ListScreen.h"
#include "modules/net/HttpClient.h"

#include <QString>

#include <functional>
#include <optional>

namespace listing
{

struct PageRequest {
    int nrecord = 0;
    int page = 1;
};

struct PageReply {
    bool ok = false;
    QString error;    // the failure's text when !ok
    net::Json answer; // the answer's JSON object when ok
};

using PageSender = std::function<PageReply(const PageRequest &)>;
using Probe = std::function<bool()>;

// What differs between the screens besides the page size (ListState::nrecord).
// The defaults are the badge screen's.
struct PagerConfig {
    // First line of every report box, and what stands before a failure's text.
    QString reportStart = QStringLiteral("RAPPORT\n");
    QString errorPrefix = QStringLiteral("Error \n\n");
    // The information screen's clear leaves lastrecord as it was.
    bool clearKeepsLastRecord = false;
    // What the clear writes in the count label; nullopt leaves the label as
    // it is (the attestation screen's clear does not touch it).
    std::optional<QString> clearedCountText = emptyCountText();
    // A read that brings no record also writes the count label (loaded
    // records / allCount), as the attestation screen does; elsewhere such a
    // read changes nothing on screen but its report.
    bool countAfterEmptyRead = false;
};

// Checks a page answer before anything changes. itemCount must be a whole
// JSON number (0 or less: no record); allCount may also come as a text of
// digits. A count past 2^31 - 1, or an allCount below 0, refuses the answer
// whole. Empty text when `answer` holds, else what is wrong with it, in
// neutral words for the report.
QString checkPageAnswer(const net::Json &answer);

// A GET of `url` with the query that `query` builds for the request, the
// headers of `headers` (built anew for each request; an exception there is a
// failure of the read) and `timeoutSeconds` for connecting and for waiting.
// The status code is not looked at: the answer is judged by its JSON.
PageSender serviceSender(const QString &url, std::function<net::FieldList(const PageRequest &)> query,
                         std::function<net::HeaderList()> headers, int timeoutSeconds);

class ListPager
{
public:
    ListPager(ListScreen &screen, Probe probe, PageSender send, PagerConfig config = PagerConfig());

    enum class LoadResult { Offline, Failed, Empty, Loaded };

    // The list loader: one request, the records appended, the table refilled,
    // then the report. The probe comes first; on false only its message.
    LoadResult load();

    void f_actionTableChargerListe();
    void f_actionTableChargerPlus();
    void f_actionTableChargerTout();
    // Empties the list and the table; the page size stays.
    void f_EffacerTable();
    // Empties the table widget only, and writes clearedCountText.
    void f_UpdateTable();

    // Empties the table widget of any list screen and writes `countText` in
    // its count label (nullopt: the label stays).
    static void f_UpdateTable(ListScreen &screen, const std::optional<QString> &countText = emptyCountText());

private:
    void message(const QString &text);

    ListScreen &m_screen;
    Probe m_probe;
    PageSender m_send;
    PagerConfig m_config;
};

} // namespace listing
