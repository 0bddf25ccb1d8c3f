/*
 * Connects the badge window's widgets to the shared list, selection, export, print and upload
 * code, keeping little logic of its own. The two filter combos set the cust_ fields, which
 * custReadQuery turns into the request that the pager sends for a page. Handlers that print or
 * create QR images read the widgets into plain input structs and pass along the mapping from shown
 * rows to records, because sorting changes the row order. Print runs and uploads also receive
 * closeRequest, which the destructor raises.
 */
#include "screens/BADGE_M/BADGE.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQrImages.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/auth/auth_headers.h"
#include "modules/imaging/EventImage.h"
#include "modules/listing/ExportBox.h"
#include "modules/listing/ListDetails.h"
#include "modules/listing/ListScreenSetup.h"
#include "modules/listing/RowFieldValidators.h"
#include "modules/listing/TableTools.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/selection/RowSelection.h"
#include "modules/ui/InfoDialog.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/ScreenView.h"
#include "modules/ui/Sorry.h"
#include "modules/ui/WaitCursor.h"
#include "screens/BADGE_M/BadgePrintAction.h"
#include "screens/BADGE_M/BadgeQrSelection.h"
#include "screens/BADGE_M/BadgeSelection.h"
#include "screens/BADGE_M/BadgeUploads.h"

#include <QDir>
#include <QRegExpValidator>
#include <QUrl>

using nlohmann::ordered_json;

namespace
{

// Used by the exports and by f_actionOuvrir, so that both name the same folder.
const char kBadgeFolder[] = "BADGE";
const char kInvalidChoice[] = "Désolé, sélection invalide";

// (isdeleted, isvalidated) of the status entries 1 to 4.
const int kStatusFlags[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

} // namespace

BADGE::BADGE(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_, const QStringList &CUSTTYPE,
             const ordered_json &USER_PARAM_, AppContext *context_, QWidget *parent)
    : QMainWindow(parent)
{
    // The widgets have to exist before the lines below fill and connect them.
    setupUi(this);
    openEventScreen(*this, *this, 30, USERDATA_, EVENTDATA_, {CUSTTYPE, {}, {}, USER_PARAM_, context_});
    listing::wireListScreen(*this);

    // Filled before their handlers are connected: building the screen loads nothing.
    ui->select_custtype->addItems(CUSTTYPEDATA);
    ui->select_statut->addItems(settings.STATUTDATA);

    connect(ui->actionImprimer_Badge, &QAction::triggered, this, [this] { f_actionImprimer_Badge(); });
    connect(ui->actionCreerQrcode, &QAction::triggered, this, [this] { f_create_qrcode(); });
    connect(ui->actionEnvoyerQrcode, &QAction::triggered, this, [this] { f_upload_qrcode(); });
    connect(ui->actionUploadEventRessources, &QAction::triggered, this,
            [this] { f_actionUploadEventRessourcesBadge(); });
    listing::wirePagedListScreen(*this);
    connect(ui->actionTableImprimerPDF, &QAction::triggered, this, [this] { f_actionTableImprimerPDF(); });
    connect(ui->actionTableImprimerCSV, &QAction::triggered, this, [this] { f_actionTableImprimerCSV(); });
    connect(ui->actionTableImprimerEXCEL, &QAction::triggered, this,
            [this] { f_actionTableImprimerEXCEL(); });
    connect(ui->btn_imageFooterBadge, &QPushButton::clicked, this, [this] { f_btn_imageFooterBadge(); });
    connect(ui->btn_imageHeaderBadge, &QPushButton::clicked, this, [this] { f_btn_imageHeaderBadge(); });
    connect(ui->select_custtype, &QComboBox::currentTextChanged, this, [this] { f_select_custtype(); });
    connect(ui->select_statut, &QComboBox::currentTextChanged, this, [this] { f_select_statut(); });

    // BadgeTemplate stays empty until a sheet format is ticked.
    connect(ui->BadgeFormat4P, &QCheckBox::stateChanged, this, &BADGE::f_BadgeFormat4P);
    connect(ui->BadgeFormat10P, &QCheckBox::stateChanged, this, &BADGE::f_BadgeFormat10P);
    connect(ui->checkboxBadgeLibre, &QCheckBox::stateChanged, this,
            [this] { f_stateChanged_checkboxBadgeLibre(); });
    // Ticking sends the signal only on a change, so the handler is run once by hand to bring the
    // print fields in line with the box's initial state.
    f_stateChanged_checkboxBadgeLibre();

    // An event code that cannot be a folder name, or a folder that cannot be
    // made, gives no local files: the print run then falls back on the
    // service's images and the upload says the folder is unknown.
    externeRessourcesDefaut = EventPaths::makeEventFolder(settings.folder_event, eventCode());
    // The pairs are computed from externeRessourcesDefaut once, here, so they have to follow its
    // assignment and do not notice a later change of it.
    imageFooterBadgePath = eventImagePair(QStringLiteral("-badgefooter.png"));
    imageFooterBadgePath2 = eventImagePair(QStringLiteral("-badgefooter2.png"));
    imageHeaderBadgePath = eventImagePair(QStringLiteral("-badgeheader.png"));
    imageHeaderBadgePath2 = eventImagePair(QStringLiteral("-badgeheader2.png"));
    c_PhotoIDDefault = HomeItem::_ressources_intern_path_(QStringLiteral("ressources/images/PhotoID.png"));

    tableCurrentCell = QStringList{QString(), QString()};

    // The starting filter, not deleted but validated, equals status entry 2, whose flags are {0,
    // 1}. It is set directly, so the status combo's own selection plays no part until the user
    // changes it.
    list.nrecord = 600;
    cust_isvalidated = 1;
    cust_isdeleted = 0;
    cust_custtype.clear();
    // The connection check, the query and the headers are passed as callbacks that capture this
    // window. They read the filter fields and the login data when called, not as they stand here,
    // so a filter change needs no new pager.
    m_pager = std::make_unique<listing::ListPager>(
        *this, [this] { return HomeItem::f_checkInternetConnexion(*this); },
        listing::serviceSender(
            settings.apiPath("api") + QStringLiteral("cust_read.php"),
            [this](const listing::PageRequest &request) { return custReadQuery(request); },
            [this] { return get_auth_headers(appname); }, timeout));

    // The two range fields share one validator and the list field has another; both pointers are
    // kept as members.
    const listing::RowFieldValidators validators =
        listing::installRowFieldValidators(this, ui->BadgeDE, ui->BadgeA, ui->BadgeNumToPrint);
    m_rangeValidator = validators.range;
    m_listValidator = validators.list;

    info_dialog = listing::newDetailsDialog(this);

    showMaximized();
}

// Print runs and uploads were handed this same cancel flag, so raising it here tells them that
// their window is going away.
BADGE::~BADGE()
{
    closeRequest->cancel();
}

// The order matters to the callers: value(0) is the local file and value(1) the address. Only the
// local path gets the platform's separators, since an address has to keep its forward slashes.
QStringList BADGE::eventImagePair(const QString &suffix) const
{
    const imaging::EventImageSource source = imaging::eventImageSource(
        settings.apiPath("eventitem"), externeRessourcesDefaut, eventCode(), suffix);
    return QStringList{QDir::toNativeSeparators(source.localPath), source.address};
}

// An empty cust_custtype is still sent, as an empty field, so the request has the same seven
// fields whatever the filter.
net::FieldList BADGE::custReadQuery(const listing::PageRequest &request) const
{
    return {{QStringLiteral("event"), eventCode()},
            {QStringLiteral("nrecord"), QString::number(request.nrecord)},
            {QStringLiteral("page"), QString::number(request.page)},
            {QStringLiteral("custtype"), cust_custtype},
            {QStringLiteral("isvalidated"), QString::number(cust_isvalidated)},
            {QStringLiteral("isdeleted"), QString::number(cust_isdeleted)},
            {QStringLiteral("target"), QStringLiteral("Desk")}};
}

void BADGE::message(const QString &text)
{
    Prompter::about(this, settings.c_WindowName, text);
}

// --- badge settings -----------------------------------------------------------

void BADGE::f_stateChanged_checkboxBadgeLibre()
{
    // The rule is worked out from the box alone and then applied here. printAllChecked is
    // optional: without a value, the tick of the print-all box stays as the user left it.
    const badge::FreeBadgeChange change = badge::freeBadgeChanged(ui->checkboxBadgeLibre->isChecked());
    if (change.printAllChecked)
        ui->ImprimerTous->setChecked(*change.printAllChecked);
    ui->ImprimerTous->setEnabled(change.printAllEnabled);
    if (change.clearList)
        ui->BadgeNumToPrint->clear();
    ui->BadgeNumToPrint->setEnabled(change.listEnabled);
}

// Shared by both format boxes, with the roles swapped. Unticking the other box fires its
// stateChanged at once and re-enters this function: ticking 10P while 4P is ticked runs the 4P
// handler to its end before the outer call goes on to the template list.
void BADGE::formatBoxChanged(QCheckBox *box, QCheckBox *other, const QStringList &templates)
{
    const badge::FormatBoxChange change =
        badge::formatBoxChanged(box->isChecked(), other->isChecked(), templates);
    // The other box first: its own handler runs before the list is filled.
    if (change.uncheckOther)
        other->setChecked(false);
    // A fill clears first too, so entries of the former format never mix with the new ones. Keep
    // leaves both the entries and the current choice alone.
    if (change.list != badge::FormatBoxChange::List::Keep)
        ui->BadgeTemplate->clear();
    if (change.list == badge::FormatBoxChange::List::Fill)
        ui->BadgeTemplate->addItems(change.entries);
}

void BADGE::f_BadgeFormat4P(int /*state*/)
{
    formatBoxChanged(ui->BadgeFormat4P, ui->BadgeFormat10P, settings.c_BadgeTemplate4P);
}

void BADGE::f_BadgeFormat10P(int /*state*/)
{
    formatBoxChanged(ui->BadgeFormat10P, ui->BadgeFormat4P, settings.c_BadgeTemplate9P);
}

void BADGE::f_btn_imageFooterBadge()
{
    message(QString::fromUtf8(badge::text::buttonDisabled));
}

void BADGE::f_btn_imageHeaderBadge()
{
    message(QString::fromUtf8(badge::text::buttonDisabled));
}

// --- badge production ------------------------------------------------------------

void BADGE::f_actionImprimer_Badge()
{
    // Everything the run needs is gathered here, on the window's side, before it starts. The
    // window's own inputs come first because they can fail, and a failure ends the action before
    // any selection is read.
    badge::RunInputs run;
    QString error;
    if (!badge::runInputsFromWindow(*this, &run, &error)) {
        message(sorry::dots(error));
        return;
    }
    run.table = list.TABLEDATAFRAME;
    const int rows = ui->table->rowCount();
    // Gives the record behind each shown row, so a position picked on screen still reaches the
    // right participant after a sort.
    run.rowRecords = listing::shownRowRecords(ui->table);
    run.freeBadge = ui->checkboxBadgeLibre->isChecked();
    run.freeText = ui->badgeTexte1->toPlainText();
    run.photoDefault = c_PhotoIDDefault;
    run.timeout = timeout;
    // Ties the run to the window's life: the destructor cancels through this flag.
    run.cancel = closeRequest;

    badge::SelectionInputs selection;
    selection.rowCount = rows;
    // Taken from the run rather than read from the box again, so the selection and the run agree
    // on free badges.
    selection.freeBadge = run.freeBadge;
    selection.printAll = ui->ImprimerTous->isChecked();
    selection.from = ui->BadgeDE->text();
    selection.to = ui->BadgeA->text();
    selection.list = ui->BadgeNumToPrint->text();
    badge::OptionsInputs options;
    options.format10P = ui->BadgeFormat10P->isChecked();
    options.format4P = ui->BadgeFormat4P->isChecked();
    options.templateIndex = ui->BadgeTemplate->currentIndex();
    // The run is moved away here and must not be used after this call.
    badge::f_actionImprimer_Badge(this, settings.c_WindowName, selection, options, std::move(run));
}

void BADGE::f_create_qrcode()
{
    // Other users get no message: the action simply does nothing.
    if (!badge::isSuperAdmin(USER_PARAM))
        return;
    // The folder comes first: even a refused selection leaves it in place.
    QString error;
    const QString folder = imaging::participantQrFolder(*this, eventCode(), &error);
    if (folder.isEmpty()) {
        message(sorry::dots(error));
        return;
    }
    badge::QrSelectionInputs in;
    in.rowCount = ui->table->rowCount();
    // Still an empty string if no cell was clicked yet, otherwise the 0-based row as text.
    in.clickedRow = tableCurrentCell.value(0);
    in.printAll = ui->ImprimerTous->isChecked();
    in.from = ui->BadgeDE->text();
    in.to = ui->BadgeA->text();
    in.list = ui->BadgeNumToPrint->text();
    const badge::QrSelection selection = badge::qrSelection(in);
    if (!selection.ok) {
        message(selection.message);
        return;
    }
    // Positions are rows as shown; each reaches its own record even after a
    // header-click sort. The report comes once the normal cursor is back.
    WaitCursor wait;
    const imaging::ParticipantQrRun run = imaging::createParticipantQrImages(
        *this,
        listing::recordsAsShown(list.TABLEDATAFRAME, list.TABLEDATA, listing::shownRowRecords(ui->table)),
        selection.positions, EVENTDATA, folder);
    wait.restore();
    message(run.message);
}

void BADGE::f_upload_qrcode()
{
    // The user's parameters go along because any check of rights for this upload is left to the
    // called function.
    badge::f_upload_qrcode(*this, USER_PARAM, Prompter::instance(), this, closeRequest);
}

void BADGE::f_actionUploadEventRessourcesBadge()
{
    // value(0) picks the local half of each pair, as it is the files on disk that are uploaded,
    // not the service's copies. The order is the folder, the two headers, then the two footers.
    badge::f_actionUploadEventRessourcesBadge(*this, USER_PARAM,
                                              {externeRessourcesDefaut, imageHeaderBadgePath.value(0),
                                               imageHeaderBadgePath2.value(0), imageFooterBadgePath.value(0),
                                               imageFooterBadgePath2.value(0)},
                                              Prompter::instance(), this, closeRequest);
}

// --- participant list ------------------------------------------------------------

void BADGE::f_loadCustData()
{
    // Paging state lives in the pager, so this and the following handlers only forward to it.
    m_pager->load();
}

void BADGE::f_actionTableChargerListe()
{
    m_pager->f_actionTableChargerListe();
}

void BADGE::f_actionTableChargerPlus()
{
    m_pager->f_actionTableChargerPlus();
}

void BADGE::f_actionTableChargerTout()
{
    m_pager->f_actionTableChargerTout();
}

void BADGE::f_EffacerTable()
{
    m_pager->f_EffacerTable();
}

void BADGE::f_UpdateTable()
{
    m_pager->f_UpdateTable();
}

void BADGE::f_cell_changed_function()
{
    ui->table->resizeColumnsToContents();
}

void BADGE::f_select_statut()
{
    // A text that is not in the list gives -1 and the first entry gives 0; both are refused below
    // and leave the current filter and table untouched.
    const int entry = settings.STATUTDATA.indexOf(ui->select_statut->currentText());
    if (entry < 1 || entry > 4) {
        message(QString::fromUtf8(kInvalidChoice));
        return;
    }
    // The flags table starts at 0 while the entries start at 1: entry 3 reads row 2, {1, 0}, so
    // deleted and not validated.
    cust_isdeleted = kStatusFlags[entry - 1][0];
    cust_isvalidated = kStatusFlags[entry - 1][1];
    // The table is emptied before loading so that rows fetched under the former filter do not stay
    // among the new ones.
    f_EffacerTable();
    f_loadCustData();
}

void BADGE::f_select_custtype()
{
    const QString current = ui->select_custtype->currentText();
    // The first entry means no restriction on the type and is sent as an empty value. The
    // isEmpty() test has to come first, because first() may not be called on an empty list.
    cust_custtype = !CUSTTYPEDATA.isEmpty() && current == CUSTTYPEDATA.first() ? QString() : current;
    f_EffacerTable();
    f_loadCustData();
}

// --- table tools, rows, exports ------------------------------------------------------

void BADGE::f_cbbox_table_setting()
{
    // Only the text for removed rows is set here; the other texts keep the defaults of the struct.
    listing::TableToolTexts texts;
    texts.removed = QStringLiteral("Données Triées affichées avec succes");
    listing::f_cbbox_table_setting(*this, ui->cbbox_table_setting->currentIndex(),
                                   ui->TableNomColonneSetting->text(), texts);
}

// Keeps the 0-based row for the QR selection but writes the 1-based number into the list field: a
// click on row 0 stores "0" and shows "1". The text replaces whatever list was typed there before.
void BADGE::f_table_cellClicked(int row, int col)
{
    tableCurrentCell = QStringList{QString::number(row), QString::number(col)};
    ui->BadgeNumToPrint->setText(QString::number(row + 1));
}

// The column is ignored, as the details cover the whole row.
void BADGE::f_table_cellDoubleClicked(int row, int /*col*/)
{
    listing::showRowDetails(*this, row, *info_dialog);
}

void BADGE::f_actionTableImprimerCSV()
{
    listing::showExportOutcome(
        *this, listing::exportList(*this, listing::ListFormat::Csv, QString::fromLatin1(kBadgeFolder)));
}

void BADGE::f_actionTableImprimerEXCEL()
{
    listing::showExportOutcome(
        *this, listing::exportList(*this, listing::ListFormat::Xlsx, QString::fromLatin1(kBadgeFolder)));
}

void BADGE::f_actionTableImprimerPDF()
{
    // Unlike the CSV and Excel exports, the PDF goes through its own function, which takes no
    // format.
    listing::showExportOutcome(*this, listing::exportSimpleList(*this, QString::fromLatin1(kBadgeFolder)));
}

// --- Home menu --------------------------------------------------------------------

void BADGE::f_actionOuvrir()
{
    openEventFile(this, settings.c_WindowName, settings, eventCode(), QString::fromLatin1(kBadgeFolder));
}

void BADGE::f_actionQuitter()
{
    close();
}
