/*
 * Loads a list screen's records from a service page by page and keeps ListState and the shown
 * table in step. The load actions set up the paging fields, then go through load(), which probes
 * the connection, sends the request, checks the answer and only then stores it. nrecord and page
 * form the request, while lastrecord, allCount and everythingLoaded decide whether another one is
 * worth sending. A load that starts again from page 1 clears first, since load() appends to the
 * records already held.
 */
#include "modules/listing/ListPager.h"

#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/listing/ListScreen.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace listing
{

namespace
{

const char kNoConnection[] = "Désolé ... \nAction impossible, Pas de connexion internet disponible";
const char kAllLoaded[] = "Toutes les données ont deja été chargées";
const char kNoMore[] = "Désolé, Aucune autre donnée trouvée";

constexpr long long kMaxCount = std::numeric_limits<qint32>::max();

enum class Count { Ok, NotANumber, OutOfRange };

// A count of the answer: a whole JSON number, or with `textAllowed` a text
// of ASCII digits. Read without wrapping: 1e19 or 3e9 are out of range, never
// negative or cut.
Count readCount(const net::Json &v, bool textAllowed, long long *out)
{
    // Unsigned goes first, as the JSON library reports unsigned values as integers too;
    // 10000000000000000000 read as int64 would wrap to a negative number.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n > std::uint64_t(kMaxCount))
            return Count::OutOfRange;
        *out = static_cast<long long>(n);
        return Count::Ok;
    }
    if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n < 0 || n > kMaxCount)
            return Count::OutOfRange;
        *out = n;
        return Count::Ok;
    }
    // 12.0 is taken as 12, and 12.5 is not a number. The range is tested before the cast because
    // converting a double the target cannot hold is undefined.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d))
            return Count::NotANumber;
        if (d < 0 || d > double(kMaxCount))
            return Count::OutOfRange;
        *out = static_cast<long long>(d);
        return Count::Ok;
    }
    if (textAllowed && v.is_string()) {
        const std::string &t = v.get_ref<const std::string &>();
        if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
            return Count::NotANumber;
        // Leading zeros do not count towards the length: "007" leaves one digit and gives 7. For
        // "000" the search finds nothing, min() turns that into the text's size, and the value is
        // 0.
        const std::size_t first = std::min(t.find_first_not_of('0'), t.size());
        // More than ten significant digits is past the range whatever they are.
        if (t.size() - first > 10)
            return Count::OutOfRange;
        const long long n = first == t.size() ? 0 : std::stoll(t.substr(first));
        if (n > kMaxCount)
            return Count::OutOfRange;
        *out = n;
        return Count::Ok;
    }
    return Count::NotANumber;
}

QString countProblem(Count c, const char *key)
{
    return c == Count::NotANumber
               ? QStringLiteral("'%1' n'est pas un nombre").arg(QLatin1String(key))
               : QStringLiteral("'%1' hors limites (0 à %2)").arg(QLatin1String(key)).arg(kMaxCount);
}

struct Counts {
    long long item = 0, all = 0;
};

// Gives an empty text when the answer can be used, else the problem in words. With an itemCount of
// 0 neither allCount nor body is looked at, so counts->all is left as it was.
QString checkAnswer(const net::Json &answer, Counts *counts)
{
    if (!answer.is_object())
        return QStringLiteral("la réponse n'est pas un objet JSON");
    const auto item = answer.find("itemCount");
    if (item == answer.end())
        return QStringLiteral("clé manquante dans la réponse : 'itemCount'");
    // Text is not allowed here, so OutOfRange means a numeric value and get<double>() can read its
    // sign: -1 becomes 0, 3e9 is a problem.
    const Count itemRead = readCount(*item, false, &counts->item);
    // A count of 0 or less brings no record; only one past the range is refused.
    if (itemRead == Count::OutOfRange && item->get<double>() < 0)
        counts->item = 0;
    else if (itemRead != Count::Ok)
        return countProblem(itemRead, "itemCount");
    if (counts->item == 0)
        return QString();
    const auto all = answer.find("allCount");
    if (all == answer.end())
        return QStringLiteral("clé manquante dans la réponse : 'allCount'");
    const Count allRead = readCount(*all, true, &counts->all);
    if (allRead != Count::Ok)
        return countProblem(allRead, "allCount");
    const auto body = answer.find("body");
    if (body == answer.end())
        return QStringLiteral("clé manquante dans la réponse : 'body'");
    if (!body->is_array())
        return QStringLiteral("'body' n'est pas une liste");
    for (const net::Json &record : *body)
        if (!record.is_object())
            return QStringLiteral("'body' contient un élément qui n'est pas un enregistrement");
    return QString();
}

} // namespace

QString checkPageAnswer(const net::Json &answer)
{
    Counts counts;
    return checkAnswer(answer, &counts);
}

PageSender serviceSender(const QString &url, std::function<net::FieldList(const PageRequest &)> query,
                         std::function<net::HeaderList()> headers, int timeoutSeconds)
{
    // The lambda holds its own copies, so it can outlive this call. An exception from headers()
    // becomes reply.error; one from query() passes out to the caller, where load() catches it.
    return [=](const PageRequest &request) {
        PageReply reply;
        net::HeaderList h;
        try {
            h = headers ? headers() : net::HeaderList();
        } catch (const std::exception &e) {
            reply.error = QString::fromUtf8(e.what());
            return reply;
        }
        net::HttpResult result =
            net::HttpClient::get(url, query(request), h, net::RequestOptions::seconds(timeoutSeconds));
        if (!result.ok() || !result.readJson(reply.answer, true)) {
            reply.error = result.message;
            return reply;
        }
        reply.ok = true;
        return reply;
    };
}

ListPager::ListPager(ListScreen &screen, Probe probe, PageSender send, PagerConfig config)
    : m_screen(screen), m_probe(std::move(probe)), m_send(std::move(send)), m_config(std::move(config))
{
}

void ListPager::message(const QString &text)
{
    Prompter::about(m_screen.listWindow(), m_screen.settings.c_WindowName, text);
}

ListPager::LoadResult ListPager::load()
{
    bool online = false;
    try {
        online = m_probe && m_probe();
    } catch (const std::exception &) {
        online = false; // a probe that cannot tell counts as no connection
    }
    if (!online) {
        message(QString::fromUtf8(kNoConnection));
        return LoadResult::Offline;
    }

    ListState &s = m_screen.list;
    QString report = m_config.reportStart;
    LoadResult result = LoadResult::Failed;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const PageReply reply = m_send(PageRequest{s.nrecord, s.page});
        Counts counts;
        QString problem = reply.ok ? checkAnswer(reply.answer, &counts) : reply.error;
        if (!reply.ok && problem.isEmpty())
            problem = QStringLiteral("échec de la requête");
        if (!problem.isEmpty()) {
            report += m_config.errorPrefix + problem;
        } else if (counts.item > 0) {
            // checkAnswer() has made sure that the key exists, which the const operator[]
            // requires.
            const net::Json &body = reply.answer["body"];
            // Works on a copy: if an insertion or shownTable() throws, the list still holds its
            // earlier records and the page can be asked again.
            std::vector<RecordTable::Record> records = s.TABLEDATA;
            records.insert(records.end(), body.begin(), body.end());
            RecordTable shown = shownTable(records);
            // Everything checked and built: only now does the state move.
            s.allCount = counts.all;
            // Size of this page as the service states it, not a running total;
            // f_actionTableChargerPlus() compares it with nrecord.
            s.lastrecord = int(counts.item);
            s.TABLEDATA = std::move(records);
            s.TABLEDATAFRAME = std::move(shown);
            report += QStringLiteral("Données Chargées avec succes\n\n Nombre Data: ") +
                      QString::number(body.size());
            result = LoadResult::Loaded;
            listing::f_showTableData(m_screen, s.TABLEDATAFRAME);
        } else {
            report += QString::fromUtf8(kNoMore);
            result = LoadResult::Empty;
            if (m_config.countAfterEmptyRead)
                m_screen.listCountLabel()->setText(countText(s.TABLEDATA.size(), s.allCount));
        }
    } catch (const std::exception &e) {
        report += m_config.errorPrefix + QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    message(report);
    return result;
}

void ListPager::f_actionTableChargerListe()
{
    f_EffacerTable();
    load();
}

void ListPager::f_actionTableChargerPlus()
{
    ListState &s = m_screen.list;
    // A page shorter than asked was the last one: with nrecord 100 and lastrecord 37 nothing is
    // sent. A full load needs the flag, because its lastrecord of, say, 250 is not below the
    // restored nrecord.
    if (s.lastrecord < s.nrecord || s.everythingLoaded) {
        message(QString::fromUtf8(kAllLoaded));
        return;
    }
    ++s.page;
    const LoadResult result = load();
    // A page that was not read is asked again next time; an empty page is
    // read, and the next try asks the one after it.
    if (result == LoadResult::Offline || result == LoadResult::Failed)
        --s.page;
}

void ListPager::f_actionTableChargerTout()
{
    ListState &s = m_screen.list;
    if (!(s.lastrecord < s.allCount)) {
        message(QString::fromUtf8(kAllLoaded));
        return;
    }
    const int saved = s.nrecord;
    // Taken from allCount before f_EffacerTable() sets that to 0. With 250 records in all and
    // pages of 100, one request asks for 250 at page 1, and the 100 is put back afterwards.
    s.nrecord = int(std::min<long long>(s.allCount, std::numeric_limits<int>::max()));
    f_EffacerTable();
    const LoadResult result = load();
    s.nrecord = saved;
    s.everythingLoaded = result == LoadResult::Loaded && s.lastrecord >= s.allCount;
}

// Forgets the loaded records as well as emptying the widget. nrecord is left alone, and
// f_actionTableChargerTout() relies on that because it sets it beforehand.
void ListPager::f_EffacerTable()
{
    f_UpdateTable();
    ListState &s = m_screen.list;
    s.allCount = 0;
    if (!m_config.clearKeepsLastRecord)
        s.lastrecord = 0;
    s.TABLEDATA.clear();
    s.TABLEDATAFRAME = RecordTable();
    s.page = 1;
    s.everythingLoaded = false;
}

void ListPager::f_UpdateTable()
{
    f_UpdateTable(m_screen, m_config.clearedCountText);
}

// Touches the widgets only: the records and paging fields in ListState stay. Without a countText
// the label keeps its text, whereas an empty one blanks it.
void ListPager::f_UpdateTable(ListScreen &screen, const std::optional<QString> &countText)
{
    TableWithPlaceholder *table = screen.listTable();
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);
    if (countText)
        screen.listCountLabel()->setText(*countText);
}

} // namespace listing
