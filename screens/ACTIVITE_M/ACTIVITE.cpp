/*
 * Binds the activity window to a ListPager that reads the scans page by page from the service. A
 * filter change stores the new value, clears the table and loads again; activityReadQuery then
 * reads the stored filters when a page is requested, so they must be set before the load. A double
 * click leads to the map or to the record's details, depending on the column. The table tools and
 * exports hand the whole screen to the listing helpers, which work on the state it shares with the
 * pager.
 */
#include "screens/ACTIVITE_M/ACTIVITE.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/auth/auth_headers.h"
#include "modules/listing/ExportBox.h"
#include "modules/listing/ListDetails.h"
#include "modules/listing/ListScreenSetup.h"
#include "modules/listing/RowFieldValidators.h"
#include "modules/listing/TableTools.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/InfoDialog.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/ScreenView.h"
#include "screens/ACTIVITE_M/MapLink.h"

#include <stdexcept>

using nlohmann::ordered_json;

namespace
{

const char kActivityFolder[] = "ACTIVITE";
constexpr int kPageSize = 50;

} // namespace

ACTIVITE::ACTIVITE(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_, const QStringList &CUSTTYPE,
                   const QStringList &GATE, const QStringList &OPTION1, const ordered_json &USER_PARAM_,
                   AppContext *context_, QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    // Receives the records and lists before the lines below read GATEDATA, OPTION1DATA and
    // settings.
    openEventScreen(*this, *this, 15, USERDATA_, EVENTDATA_,
                    {CUSTTYPE, GATE, OPTION1, USER_PARAM_, context_});
    listing::wireListScreen(*this);

    // Filled before their handlers are connected: building the screen loads nothing.
    ui->select_gate->addItems(GATEDATA);
    ui->select_option1->addItems(OPTION1DATA);

    listing::wirePagedListScreen(*this);
    connect(ui->actionTableImprimerPDF, &QAction::triggered, this, [this] { f_actionTableImprimerPDF(); });
    connect(ui->actionTableImprimerCSV, &QAction::triggered, this, [this] { f_actionTableImprimerCSV(); });
    connect(ui->actionTableImprimerEXCEL, &QAction::triggered, this,
            [this] { f_actionTableImprimerEXCEL(); });

    // currentTextChanged fires when the text really changes, so picking the entry already shown
    // does not reload the list.
    connect(ui->select_gate, &QComboBox::currentTextChanged, this, [this] { f_select_gate(); });
    connect(ui->select_option1, &QComboBox::currentTextChanged, this, [this] { f_select_option1(); });

    list.nrecord = kPageSize;
    // With both filters empty, a load made before any choice sends blank option1 and gate fields.
    option1_selected.clear();
    gate_selected.clear();
    c_MapBase = QString::fromLatin1(activity::kMapServiceBase);

    listing::PagerConfig config;
    config.reportStart = QStringLiteral("RAPPORT\n\n");
    config.errorPrefix = QStringLiteral("Error \n");
    // The query and the headers are passed as callables, not values, so they can be computed when
    // a page is read, with the filters of that moment. The address and the timeout are fixed here.
    m_pager = std::make_unique<listing::ListPager>(
        *this, [this] { return HomeItem::f_checkInternetConnexion(*this); },
        listing::serviceSender(
            settings.apiPath("api") + QStringLiteral("activity_read.php"),
            [this](const listing::PageRequest &request) { return activityReadQuery(request); },
            [this] { return get_auth_headers(appname); }, timeout),
        config);

    const listing::RowFieldValidators validators =
        listing::installRowFieldValidators(this, ui->SelectionDE, ui->SelectionA, ui->SelectionNum);
    m_rangeValidator = validators.range;
    m_listValidator = validators.list;

    info_dialog = listing::newDetailsDialog(this);

    showMaximized();
}

ACTIVITE::~ACTIVITE() = default;

net::FieldList ACTIVITE::activityReadQuery(const listing::PageRequest &request) const
{
    // Thrown inside the page read: the report says it and nothing is sent.
    if (!EVENTDATA.is_object() || !EVENTDATA.contains("event"))
        throw std::runtime_error("clé manquante dans l'événement : 'event'");
    // A filter that is not set is still sent, as an empty field. With gate "Nord", no option and a
    // request for page 2 of 50 rows, this gives option1 empty, gate=Nord, nrecord=50 and page=2.
    return {{QStringLiteral("event"), eventCode()},
            {QStringLiteral("option1"), option1_selected},
            {QStringLiteral("gate"), gate_selected},
            {QStringLiteral("nrecord"), QString::number(request.nrecord)},
            {QStringLiteral("page"), QString::number(request.page)},
            {QStringLiteral("isdeleted"), QStringLiteral("0")},
            {QStringLiteral("target"), QStringLiteral("Desk")}};
}

// --- activity list ------------------------------------------------------------------

void ACTIVITE::f_loadTableData()
{
    // Does not clear by itself: a caller that changes a filter calls f_EffacerTable first.
    m_pager->load();
}

void ACTIVITE::f_actionTableChargerListe()
{
    m_pager->f_actionTableChargerListe();
}

void ACTIVITE::f_actionTableChargerPlus()
{
    m_pager->f_actionTableChargerPlus();
}

void ACTIVITE::f_actionTableChargerTout()
{
    m_pager->f_actionTableChargerTout();
}

void ACTIVITE::f_EffacerTable()
{
    m_pager->f_EffacerTable();
}

void ACTIVITE::f_UpdateTable()
{
    m_pager->f_UpdateTable();
}

void ACTIVITE::f_cell_changed_function()
{
    // Measures the columns again, so that a longer text in one cell widens its column.
    ui->table->resizeColumnsToContents();
}

QString ACTIVITE::filterValue(const QComboBox *combo, const QStringList &entries) const
{
    // With entries {"Porte", "A", "B"}, "Porte" gives an empty text and "A" gives "A". The test is
    // on the text, not the index; with no entries the combo's text passes unchanged.
    const QString current = combo->currentText();
    // The list's first entry is its prompt: no filter.
    return !entries.isEmpty() && current == entries.first() ? QString() : current;
}

void ACTIVITE::f_select_gate()
{
    // Stored before the load, whose query reads it; the clear in between keeps rows of the former
    // gate out of the new list.
    gate_selected = filterValue(ui->select_gate, GATEDATA);
    f_EffacerTable();
    f_loadTableData();
}

void ACTIVITE::f_select_option1()
{
    // The gate filter is left as it is, so the two filters combine.
    option1_selected = filterValue(ui->select_option1, OPTION1DATA);
    f_EffacerTable();
    f_loadTableData();
}

void ACTIVITE::f_table_cellClicked(int row, int /*col*/)
{
    // The table counts rows from 0 and the selection field from 1: a click on the first row writes
    // 1.
    ui->SelectionNum->setText(QString::number(row + 1));
}

// --- details and map link -------------------------------------------------------------

void ACTIVITE::f_table_cellDoubleClicked(int row, int col)
{
    // The column is recognised by its name, so the map link does not depend on its position.
    const QString column = listing::columnName(*this, col);
    if (column.compare(QStringLiteral("location"), Qt::CaseInsensitive) == 0) {
        // The shown row's own record, whatever order a header click left.
        const int index = listing::recordIndex(*this, row);
        // A negative index means no record stands behind the row; it must not reach the unsigned
        // cast below.
        if (index < 0)
            return;
        const RecordTable::Record *cell = list.TABLEDATAFRAME.cell(std::size_t(index), column.toStdString());
        // A missing cell becomes a JSON null, which mapAddress refuses, so nothing opens.
        open_location(cell ? *cell : ordered_json());
        return;
    }
    listing::showRowDetails(*this, row, *info_dialog);
}

void ACTIVITE::open_location(const ordered_json &location_json)
{
    // A scan without a usable position is passed over without a message.
    const std::optional<QUrl> address = activity::mapAddress(c_MapBase, location_json);
    if (address)
        Prompter::instance().openUrl(*address);
}

// --- table tools and exports -----------------------------------------------------------

void ACTIVITE::f_cbbox_table_setting()
{
    listing::f_cbbox_table_setting(*this, ui->cbbox_table_setting->currentIndex(),
                                   ui->TableNomColonneSetting->text());
}

void ACTIVITE::f_actionTableImprimerCSV()
{
    listing::showExportOutcome(
        *this, listing::exportList(*this, listing::ListFormat::Csv, QString::fromLatin1(kActivityFolder)));
}

void ACTIVITE::f_actionTableImprimerEXCEL()
{
    listing::showExportOutcome(
        *this, listing::exportList(*this, listing::ListFormat::Xlsx, QString::fromLatin1(kActivityFolder)));
}

void ACTIVITE::f_actionTableImprimerPDF()
{
    // The PDF has its own export function, which takes no format, while CSV and Excel share
    // exportList.
    listing::showExportOutcome(*this, listing::exportSimpleList(*this, QString::fromLatin1(kActivityFolder)));
}

// --- Home menu --------------------------------------------------------------------------

void ACTIVITE::f_actionOuvrir()
{
    openEventFile(this, settings.c_WindowName, settings, eventCode(), QString::fromLatin1(kActivityFolder));
}

void ACTIVITE::f_actionQuitter()
{
    close();
}
