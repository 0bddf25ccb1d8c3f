#include "modules/listing/ListPager.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/listing/ListScreen.h"
#include "modules/platform/Prompter.h"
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

bool isWholeNumber(const net::Json &v)
{
    return v.is_number_integer() || v.is_number_unsigned() ||
           (v.is_number_float() && std::isfinite(v.get<double>()) &&
            v.get<double>() == std::floor(v.get<double>()));
}

long long wholeNumber(const net::Json &v)
{
    return v.is_number_float() ? static_cast<long long>(v.get<double>()) : v.get<long long>();
}

// Checks the whole answer before anything changes. Empty text when it holds.
QString checkAnswer(const net::Json &answer)
{
    if (!answer.is_object())
        return QStringLiteral("la réponse n'est pas un objet JSON");
    const auto item = answer.find("itemCount");
    if (item == answer.end())
        return QStringLiteral("clé manquante dans la réponse : 'itemCount'");
    if (!isWholeNumber(*item))
        return QStringLiteral("'itemCount' n'est pas un nombre");
    if (wholeNumber(*item) <= 0)
        return QString();
    const auto all = answer.find("allCount");
    if (all == answer.end())
        return QStringLiteral("clé manquante dans la réponse : 'allCount'");
    if (!isWholeNumber(*all))
        return QStringLiteral("'allCount' n'est pas un nombre");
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

PageSender serviceSender(const QString &url, std::function<net::FieldList(const PageRequest &)> query,
                         std::function<net::HeaderList()> headers, int timeoutSeconds)
{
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
        QString problem = reply.ok ? checkAnswer(reply.answer) : reply.error;
        if (!reply.ok && problem.isEmpty())
            problem = QStringLiteral("échec de la requête");
        if (!problem.isEmpty()) {
            report += m_config.errorPrefix + problem;
        } else if (wholeNumber(reply.answer["itemCount"]) > 0) {
            const net::Json &body = reply.answer["body"];
            std::vector<RecordTable::Record> records = s.TABLEDATA;
            records.insert(records.end(), body.begin(), body.end());
            RecordTable shown = shownTable(records);
            // Everything checked and built: only now does the state move.
            s.allCount = wholeNumber(reply.answer["allCount"]);
            s.lastrecord = int(wholeNumber(reply.answer["itemCount"]));
            s.TABLEDATA = std::move(records);
            s.TABLEDATAFRAME = std::move(shown);
            report += QStringLiteral("Données Chargées avec succes\n\n Nombre Data: ") +
                      QString::number(body.size());
            result = LoadResult::Loaded;
            HomeItem::f_showTableData(m_screen, s.TABLEDATAFRAME);
        } else {
            report += QString::fromUtf8(kNoMore);
            result = LoadResult::Empty;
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
    s.nrecord = int(std::min<long long>(s.allCount, std::numeric_limits<int>::max()));
    f_EffacerTable();
    const LoadResult result = load();
    s.nrecord = saved;
    s.everythingLoaded = result == LoadResult::Loaded && s.lastrecord >= s.allCount;
}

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
    f_UpdateTable(m_screen);
}

void ListPager::f_UpdateTable(ListScreen &screen)
{
    TableWithPlaceholder *table = screen.listTable();
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);
    screen.listCountLabel()->setText(emptyCountText());
}

} // namespace listing
