#include "screens/INFORMATION_M/INFORMATION.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/auth/auth_headers.h"
#include "modules/listing/ListDetails.h"
#include "modules/listing/TableTools.h"
#include "modules/records/JsonText.h"
#include "modules/ui/InfoDialog.h"
#include "modules/ui/OpenFile.h"

#include <QDir>
#include <QHeaderView>
#include <QRegExpValidator>

using nlohmann::ordered_json;

namespace
{

const char kInformationFolder[] = "INFORMATION";
const char kHeaderStyle[] = "::section{Background-color:rgb(50,50,250); Color:rgb(255,255,255);}";

void fillCombo(QComboBox *combo, const QStringList &items)
{
    for (const QString &item : items)
        combo->addItem(item);
}

} // namespace

INFORMATION::INFORMATION(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_,
                         const QStringList &CUSTTYPE, const ordered_json &USER_PARAM_, AppContext *context_,
                         QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    HomeItem::Data_(*this);
    appname = settings.AppNameMain;
    timeout = 15;

    USERDATA = USERDATA_;
    EVENTDATA = EVENTDATA_;
    CUSTTYPEDATA = CUSTTYPE;
    USER_PARAM = USER_PARAM_;
    context = context_;

    fillCombo(ui->custtype, CUSTTYPEDATA);

    connect(ui->actionQuitter, &QAction::triggered, this, [this] { f_actionQuitter(); });
    connect(ui->actionOuvrir, &QAction::triggered, this, [this] { f_actionOuvrir(); });
    connect(ui->actionTableChargerListe, &QAction::triggered, this, [this] { f_actionTableChargerListe(); });
    connect(ui->actionTableChargerPlus, &QAction::triggered, this, [this] { f_actionTableChargerPlus(); });
    connect(ui->actionTableChargerTout, &QAction::triggered, this, [this] { f_actionTableChargerTout(); });
    connect(ui->EffacerTable, &QPushButton::clicked, this, [this] { f_EffacerTable(); });

    c_tableSettingItem = QStringList{QStringLiteral("-- Choisir un element --"),
                                     QStringLiteral("AFFICHER TOUT"), QStringLiteral("VERIFIER DOUBLONS"),
                                     QStringLiteral("TRIER PAR COLONNES"), QStringLiteral("RETIRER COLONNE")};
    // Filled before the handler is connected: building the screen runs no tool.
    fillCombo(ui->cbbox_table_setting, c_tableSettingItem);
    connect(ui->cbbox_table_setting, &QComboBox::currentTextChanged, this,
            [this] { f_cbbox_table_setting(); });

    ui->countTitreMessage->setText(QStringLiteral("0"));
    ui->countTexteMessage->setText(QStringLiteral("0"));
    lenTitreMessage = 80;
    lenTexteMessage = 500;
    ui->fileInfoName->setText(settings.c_baseItem_value);
    ui->imageInfoName->setText(settings.c_baseItem_value);
    fileInfoPath = settings.c_baseItem_value;
    imageInfoPath = settings.c_baseItem_value;

    connect(ui->table, &QTableWidget::cellDoubleClicked, this, &INFORMATION::f_table_cellDoubleClicked);
    connect(ui->table, &QTableWidget::cellClicked, this, &INFORMATION::f_table_cellClicked);
    ui->table->horizontalHeader()->setStyleSheet(QString::fromLatin1(kHeaderStyle));

    list = ListState();
    list.nrecord = 50;
    listing::PagerConfig pagerConfig;
    pagerConfig.errorPrefix = QStringLiteral("Error \n");
    pagerConfig.clearKeepsLastRecord = true;
    m_pager = std::make_unique<listing::ListPager>(
        *this, [this] { return HomeItem::f_checkInternetConnexion(*this); },
        listing::serviceSender(
            settings.apiPath("api") + QStringLiteral("cust_read.php"),
            [this](const listing::PageRequest &request) { return custReadQuery(request); },
            [this] { return get_auth_headers(appname); }, timeout),
        pagerConfig);

    m_rangeValidator = new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]+$")), this);
    ui->SelectionDE->setValidator(m_rangeValidator);
    ui->SelectionA->setValidator(m_rangeValidator);
    m_listValidator = new QRegExpValidator(QRegExp(QStringLiteral("^([\\s\\d,]+)$")), this);
    ui->SelectionNum->setValidator(m_listValidator);

    // An event code that cannot be a folder name gets no local folder.
    externeRessourcesDefaut = EventPaths::eventFolder(settings.folder_event, eventCode());
    if (!externeRessourcesDefaut.isEmpty() && !QDir(externeRessourcesDefaut).exists())
        QDir().mkpath(externeRessourcesDefaut);

    info_dialog = new InfoDialog(this);
    info_dialog->setImageFetcher(listing::httpImageFetcher());

    showMaximized();
}

INFORMATION::~INFORMATION() = default;

QString INFORMATION::eventCode() const
{
    return QString::fromStdString(records::jsonText(EVENTDATA.value("event", ordered_json())));
}

net::FieldList INFORMATION::custReadQuery(const listing::PageRequest &request) const
{
    return {{QStringLiteral("event"), eventCode()},
            {QStringLiteral("nrecord"), QString::number(request.nrecord)},
            {QStringLiteral("page"), QString::number(request.page)},
            {QStringLiteral("isdeleted"), QStringLiteral("0")},
            {QStringLiteral("target"), QStringLiteral("Desk")}};
}

// --- participant list ------------------------------------------------------------

void INFORMATION::f_loadCustData()
{
    m_pager->load();
}

void INFORMATION::f_actionTableChargerListe()
{
    m_pager->f_actionTableChargerListe();
}

void INFORMATION::f_actionTableChargerPlus()
{
    m_pager->f_actionTableChargerPlus();
}

void INFORMATION::f_actionTableChargerTout()
{
    m_pager->f_actionTableChargerTout();
}

void INFORMATION::f_EffacerTable()
{
    m_pager->f_EffacerTable();
}

void INFORMATION::f_UpdateTable()
{
    m_pager->f_UpdateTable();
}

void INFORMATION::f_cell_changed_function()
{
    ui->table->resizeColumnsToContents();
}

void INFORMATION::f_table_cellClicked(int row, int /*col*/)
{
    ui->SelectionNum->setText(QString::number(row + 1));
}

// --- table tools and details ---------------------------------------------------------

void INFORMATION::f_cbbox_table_setting()
{
    listing::TableToolTexts texts;
    texts.removed = QStringLiteral("Colonnes retirées avec succes");
    listing::f_cbbox_table_setting(*this, ui->cbbox_table_setting->currentIndex(),
                                   ui->TableNomColonneSetting->text(), texts);
}

void INFORMATION::f_table_cellDoubleClicked(int row, int /*col*/)
{
    listing::showRowDetails(*this, row, *info_dialog);
}

// --- Home menu --------------------------------------------------------------------

void INFORMATION::f_actionOuvrir()
{
    openEventFile(this, settings.c_WindowName, settings, eventCode(),
                  QString::fromLatin1(kInformationFolder));
}

void INFORMATION::f_actionQuitter()
{
    close();
}
