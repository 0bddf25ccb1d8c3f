/*
 * Drives the attestation window: it lists people from the service or from an Excel sheet, reads
 * the print settings of the chosen attestation type in the background, and prints for the selected
 * rows. DATA_IN_TABLE names the open service list and steers both the endpoint and the query of
 * each page. CertificatSettingsRead stays empty until a read for the type shown succeeds, and
 * printing needs it. A print then fetches the template, turns the selection into lists held by the
 * screen, and copies them into the run's inputs. closeRequest is shared by these requests, so one
 * cancel ends them.
 */
#include "screens/ATTESTATION_M/ATTESTATION.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/ItemAttestation/gui/SignatoryChoice.h"
#include "modules/auth/auth_headers.h"
#include "modules/context/DebugTrace.h"
#include "modules/imaging/EventImage.h"
#include "modules/listing/ListDetails.h"
#include "modules/listing/ListScreenSetup.h"
#include "modules/listing/RowFieldValidators.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/records/JsonText.h"
#include "modules/records/XlsxReader.h"
#include "modules/selection/RowSelection.h"
#include "modules/ui/InfoDialog.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/ScreenView.h"
#include "modules/ui/Sorry.h"
#include "modules/ui/WaitCursor.h"
#include "modules/workers/JsonVariant.h"
#include "modules/workers/WORKER.h"
#include "screens/ATTESTATION_M/AttestationExcel.h"
#include "screens/ATTESTATION_M/AttestationPrint.h"
#include "screens/ATTESTATION_M/DialogChoixFeuilleExcel.h"
#include "screens/OpenScreens.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>

using nlohmann::ordered_json;

namespace
{

const char kScreenFolder[] = "ATTESTATION";
const char kInvalidChoice[] = "Désolé, sélection invalide";
const char kSettingsEndpoint[] = "certificat_setting_manager.php";

attestation::ResourcePair pairOf(const QStringList &pair)
{
    // value() gives an empty text past the end of the list, so a short pair yields empty halves
    // instead of an invalid access.
    return attestation::ResourcePair{pair.value(0), pair.value(1)};
}

} // namespace

ATTESTATION::ATTESTATION(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_,
                         const QStringList &CUSTTYPE, const QStringList &GATE, const QStringList &OPTION1,
                         const ordered_json &USER_PARAM_, AppContext *context_, QWidget *parent)
    : QMainWindow(parent)
{
    setupUi(this);
    openEventScreen(*this, *this, 15, USERDATA_, EVENTDATA_,
                    {CUSTTYPE, GATE, OPTION1, USER_PARAM_, context_});
    listing::wireListScreen(*this);

    // Filled before their handlers are connected: building the screen reads nothing.
    ui->select_custtype->addItems(CUSTTYPEDATA);
    ui->select_gate->addItems(GATEDATA);
    ui->select_option1->addItems(OPTION1DATA);
    ui->select_attestation_type->addItems(settings.c_CertificatType);

    connect(ui->select_attestation_type, &QComboBox::currentTextChanged, this,
            [this] { f_select_attestation_type(); });
    connect(ui->actionImprimer, &QAction::triggered, this, [this] { f_actionImprimer(); });
    connect(ui->select_custtype, &QComboBox::currentTextChanged, this, [this] { f_select_custtype(); });
    connect(ui->select_gate, &QComboBox::currentTextChanged, this, [this] { f_select_gate(); });
    connect(ui->select_option1, &QComboBox::currentTextChanged, this, [this] { f_select_option1(); });
    connect(ui->btn_picker_template, &QPushButton::clicked, this, [this] { f_btn_picker_template(); });
    ui->btn_picker_template->setEnabled(false);
    connect(ui->btn_picker_data, &QPushButton::clicked, this, [this] { f_btn_loadTableDataLocal(); });
    connect(ui->btn_ouvrir_modele, &QPushButton::clicked, this, [this] { f_ouvrir_modele_excel(); });
    connect(ui->btn_ouvrir, &QPushButton::clicked, this, [this] { f_ouvrir_table(); });
    connect(ui->btn_charger_plus, &QPushButton::clicked, this, [this] { f_btn_charger_plus(); });

    // Until something is chosen, the type, the template and the data file hold this base value.
    // f_btn_loadTableDataLocal compares file_data with it to know that no file was picked.
    certificatType = settings.c_baseItem_value;
    ui->file_template->setText(settings.c_baseItem_value);
    // Two entries from the start: f_select_attestation_type assigns to [0] and [1], which must
    // exist.
    file_template = QStringList{settings.c_baseItem_value, settings.c_baseItem_value};
    certificatTemplateImageObj = QImage();
    ui->file_data->setText(settings.c_baseItem_value);
    file_data = settings.c_baseItem_value;

    list.nrecord = 1000;
    // The kind of the open list and its filter value; two empty texts mean that none is open.
    DATA_IN_TABLE = QStringList{QString(), QString()};
    listing::PagerConfig config;
    config.reportStart = QStringLiteral("RAPPORT\n\n");
    config.errorPrefix = QStringLiteral("Error \n");
    // A clear shows its empty count rather than the counts of the list it removed.
    config.clearedCountText = listing::countText(0, 0);
    config.countAfterEmptyRead = true;
    m_pager = std::make_unique<listing::ListPager>(
        *this, [this] { return HomeItem::f_checkInternetConnexion(*this); },
        [this](const listing::PageRequest &request) -> listing::PageReply {
            // Read again at each page, so one pager serves the four lists: "custtype-data" goes to
            // cust_read.php and "gate-data" to activity_read.php.
            const QString kind = DATA_IN_TABLE.value(0);
            const QString endpoint =
                kind == QLatin1String("cust-data") || kind == QLatin1String("custtype-data")
                    ? QStringLiteral("cust_read.php")
                : kind == QLatin1String("gate-data") || kind == QLatin1String("option1-data")
                    ? QStringLiteral("activity_read.php")
                    : QString();
            // Reached after a clear or an Excel import, for example: the page fails with this
            // message and no request is sent.
            if (endpoint.isEmpty())
                return listing::PageReply{false, QStringLiteral("aucune liste ouverte"), {}};
            // Made for this one request, with the endpoint just chosen; listQuery adds the filter
            // that belongs to the same kind.
            return listing::serviceSender(
                settings.apiPath("api") + endpoint,
                [this](const listing::PageRequest &r) { return listQuery(r); },
                [this] { return get_auth_headers(appname); }, timeout)(request);
        },
        config);

    listing::installRowFieldValidators(this, ui->SelectionDE, ui->SelectionA, ui->SelectionNum);

    // An event code that cannot be a folder name, or a folder that cannot be
    // made, gives no local folder: every local half of the pairs is then
    // empty and only the service is asked.
    externeRessourcesDefaut = EventPaths::makeEventFolder(settings.folder_event, eventCode());
    qrcodeDefautPath = resourcePair(eventCode() + QStringLiteral("-eventqrcode.png"));
    // The signature names contain the type, so the three pairs are built again when it changes.
    // Here they still carry the base value set above.
    eSignePath1 =
        resourcePair(eventCode() + QStringLiteral("-esigne-") + certificatType + QStringLiteral("1.png"));
    eSignePath2 =
        resourcePair(eventCode() + QStringLiteral("-esigne-") + certificatType + QStringLiteral("2.png"));
    eSignePath3 =
        resourcePair(eventCode() + QStringLiteral("-esigne-") + certificatType + QStringLiteral("3.png"));

    // A pool of the screen's own, so that the wait in the destructor concerns this screen's tasks
    // alone.
    threadpool = new QThreadPool(this);
    CertificatSettingsRead.reset();
    is_loading_certificat_settings = false;

    info_dialog = listing::newDetailsDialog(this);

    showMaximized();
}

ATTESTATION::~ATTESTATION()
{
    // The cancel comes before the wait, so a request in flight can end early instead of holding up
    // the close until its timeout. The wait lets no task outlive the pool, and an answer still
    // queued is dropped by Qt together with its receiver.
    closeRequest->cancel();
    threadpool->waitForDone();
}

QStringList ATTESTATION::resourcePair(const QString &fileName) const
{
    // The result has two entries in both cases, the local path first and the service address
    // second; pairOf and file_template rely on that order. The first is empty when there is no
    // event folder.
    const QString local = externeRessourcesDefaut.isEmpty()
                              ? QString()
                              : QDir::toNativeSeparators(QDir(externeRessourcesDefaut).filePath(fileName));
    return QStringList{local,
                       imaging::serviceFileAddress(settings.apiPath("eventitem"), {eventCode(), fileName})};
}

void ATTESTATION::message(const QString &text)
{
    Prompter::about(this, settings.c_WindowName, text);
}

void ATTESTATION::log_debug(const QString &message) const
{
    if (!settings.isAppInProduction)
        writeDebugTrace(message);
}

// --- attestation type and its settings ---------------------------------------------

void ATTESTATION::f_select_attestation_type()
{
    // Index 0 is the prompt and -1 a combo without a choice: neither starts a read, and the type
    // held before stays in place with its settings.
    if (ui->select_attestation_type->currentIndex() <= 0)
        return;
    const QString type = ui->select_attestation_type->currentText();
    // Dropped before the new read begins, so that a print cannot join the former type's settings
    // to the new type's template.
    CertificatSettingsRead.reset();
    // Event E1 and type Orateur give E1-Certificat-Orateur.png, and below E1-esigne-Orateur1.png
    // for the first signature.
    const QString name = eventCode() + QStringLiteral("-Certificat-") + type + QStringLiteral(".png");
    const QStringList pair = resourcePair(name);
    file_template[0] = pair.value(0);
    file_template[1] = pair.value(1);
    ui->file_template->setText(name);
    // The result handler compares each answer with this member, so the assignment makes a read
    // still running for another type out of date.
    certificatType = type;
    const QString stem = eventCode() + QStringLiteral("-esigne-") + certificatType;
    eSignePath1 = resourcePair(stem + QStringLiteral("1.png"));
    eSignePath2 = resourcePair(stem + QStringLiteral("2.png"));
    eSignePath3 = resourcePair(stem + QStringLiteral("3.png"));
    // After certificatType: the read is for the type now shown.
    worker_read_data_certificat_sentting();
}

void ATTESTATION::worker_read_data_certificat_sentting()
{
    // A type chosen during a read starts nothing here; the result handler notices that the types
    // differ and calls this again for the one then shown.
    if (is_loading_certificat_settings)
        return;
    is_loading_certificat_settings = true;
    // Filled on the GUI thread with what the request needs: the task captures this record and not
    // the screen, so it reads no widget or member from the pool thread.
    SettingsReadInputs in;
    in.url = settings.apiPath("api") + QString::fromLatin1(kSettingsEndpoint);
    // An event record without eventid gives a JSON null here rather than an exception.
    in.eventid = QString::fromStdString(records::jsonText(EVENTDATA.value("eventid", ordered_json())));
    in.type = certificatType;
    in.timeout = timeout;
    in.cancel = closeRequest;
    try {
        in.headers = get_auth_headers(appname);
    } catch (const std::exception &) {
        // No headers: the service refuses the read, which then holds nothing.
    }
    auto *task = new WORKER([in] { return f_read_data_certificat_sentting(in); });
    // Kept with the handler because certificatType may have changed by the time the answer
    // arrives.
    const QString type = in.type;
    connect(task->workerSignals(), &WORKERSignals::result, this, [this, type](const QVariant &value) {
        f_read_data_certificat_sentting_res(variantToJson(value), type);
    });
    // This signal means that the task threw. A request that failed or was refused comes through
    // result instead, with ok false.
    connect(task->workerSignals(), &WORKERSignals::error, this,
            [this](const QString &err) { f_read_data_certificat_sentting_err(err); });
    task->start(threadpool);
}

ordered_json ATTESTATION::f_read_data_certificat_sentting(const SettingsReadInputs &in)
{
    // Failures share the shape of a success, a record of ok, data and message, so the handler
    // reads one form whatever happened.
    auto failed = [](const QString &text) {
        return ordered_json{{"ok", false}, {"data", nullptr}, {"message", text.toStdString()}};
    };
    net::RequestOptions options = net::RequestOptions::seconds(in.timeout);
    // Through this token the destructor can end the request while the pool thread is blocked in
    // it.
    options.cancel = in.cancel;
    net::HttpResult result =
        net::HttpClient::postForm(in.url,
                                  {{QStringLiteral("eventid"), in.eventid},
                                   {QStringLiteral("certificattype"), in.type},
                                   {QStringLiteral("action-type"), QStringLiteral("read")}},
                                  in.headers, options);
    if (!result.ok())
        return failed(result.message);
    net::Json answer;
    if (!result.readJson(answer))
        return failed(result.message);
    if (!answer.contains("action"))
        return failed(QStringLiteral("réponse sans action"));
    // Compared with true rather than converted: a number 1 or the text "true" counts as a refusal,
    // and no conversion can throw.
    if (answer["action"] != true)
        return ordered_json{{"ok", false}, {"data", nullptr}, {"message", "Aucun élément trouvé"}};
    // The type is checked before the conversion below, which throws on a text; a count sent as "3"
    // in quotes ends here.
    if (!answer.contains("itemCount") || !answer["itemCount"].is_number())
        return failed(QStringLiteral("réponse sans itemCount"));
    if (answer["itemCount"].get<double>() <= 0)
        return ordered_json{{"ok", false}, {"data", nullptr}, {"message", "Aucun élément trouvé"}};
    const auto body = answer.find("body");
    // A positive itemCount does not prove that a row came with it: a count of 3 with an empty body
    // would leave no element 0 to read.
    if (body == answer.end() || !body->is_array() || body->empty() || !(*body)[0].is_object())
        return failed(QStringLiteral("réponse sans ligne de paramètres"));
    // The first row holds the settings; further rows are ignored.
    return ordered_json{{"ok", true}, {"data", (*body)[0]}, {"message", "OK"}};
}

void ATTESTATION::f_read_data_certificat_sentting_res(const ordered_json &payload, const QString &type)
{
    const bool ok = payload.value("ok", false) == true;
    // A row of a type no longer shown is not held.
    if (ok && type == certificatType)
        CertificatSettingsRead = payload["data"];
    else if (!ok)
        log_debug(QStringLiteral("Chargement impossible : ") +
                  QString::fromStdString(records::jsonText(payload.value("message", ordered_json()))));
    // Lowered before the call below, which would otherwise return at once because a read seems to
    // be running.
    is_loading_certificat_settings = false;
    // If type A was being read when B was chosen, A's row was not held above and the read for B
    // starts here.
    if (type != certificatType)
        worker_read_data_certificat_sentting();
}

void ATTESTATION::f_read_data_certificat_sentting_err(const QString &err)
{
    // Unlike a refused read, which is only traced, an exception is shown to the user.
    // CertificatSettingsRead stays empty, as the type change left it.
    log_debug(QStringLiteral("Erreur dans le worker: ") + err);
    is_loading_certificat_settings = false;
    message(QStringLiteral("Echec ... \n\nErreur lors du chargement des données Certificat settings"));
}

// --- lists from the service ----------------------------------------------------------

net::FieldList ATTESTATION::listQuery(const listing::PageRequest &request) const
{
    // The kinds must match those the page sender knows. {"gate-data", "Nord"} adds gate=Nord after
    // the event; "cust-data" adds no filter, so it asks for the event's whole list.
    const QString kind = DATA_IN_TABLE.value(0);
    net::FieldList query{{QStringLiteral("event"), eventCode()}};
    if (kind == QLatin1String("custtype-data"))
        query.push_back({QStringLiteral("custtype"), DATA_IN_TABLE.value(1)});
    else if (kind == QLatin1String("gate-data"))
        query.push_back({QStringLiteral("gate"), DATA_IN_TABLE.value(1)});
    else if (kind == QLatin1String("option1-data"))
        query.push_back({QStringLiteral("option1"), DATA_IN_TABLE.value(1)});
    query.push_back({QStringLiteral("nrecord"), QString::number(request.nrecord)});
    query.push_back({QStringLiteral("page"), QString::number(request.page)});
    query.push_back({QStringLiteral("isdeleted"), QStringLiteral("0")});
    query.push_back({QStringLiteral("target"), QStringLiteral("Desk")});
    return query;
}

void ATTESTATION::f_loadTableDataOnline()
{
    // DATA_IN_TABLE must be set before this call, since the page sender takes its endpoint from
    // it.
    m_pager->load();
}

void ATTESTATION::f_EffacerTable()
{
    m_pager->f_EffacerTable();
    // No service list is open after a clear, so a later request for more rows cannot continue the
    // one removed.
    DATA_IN_TABLE = QStringList{QString(), QString()};
}

void ATTESTATION::f_ouvrir_table()
{
    // The clear comes first because it blanks DATA_IN_TABLE; a kind set before it would be lost
    // and the load would find no open list.
    f_EffacerTable();
    DATA_IN_TABLE = QStringList{QStringLiteral("cust-data"), QString()};
    f_loadTableDataOnline();
}

void ATTESTATION::openFilteredList(QComboBox *combo, const QStringList &options, const char *kind)
{
    const QString current = combo->currentText();
    // The first entry is the combo's prompt: choosing it gives a message and leaves the list on
    // screen, and its DATA_IN_TABLE, untouched.
    if (!options.isEmpty() && current == options.first()) {
        message(QString::fromUtf8(kInvalidChoice));
        return;
    }
    f_EffacerTable();
    // The kind has to be one that the page sender and listQuery recognise; another would end
    // without an endpoint.
    DATA_IN_TABLE = QStringList{QString::fromLatin1(kind), current};
    f_loadTableDataOnline();
}

void ATTESTATION::f_select_custtype()
{
    // Replaces a list opened by gate or option 1 instead of narrowing it: DATA_IN_TABLE holds one
    // filter at a time, whatever the other combos show.
    openFilteredList(ui->select_custtype, CUSTTYPEDATA, "custtype-data");
}

void ATTESTATION::f_select_gate()
{
    openFilteredList(ui->select_gate, GATEDATA, "gate-data");
}

void ATTESTATION::f_select_option1()
{
    openFilteredList(ui->select_option1, OPTION1DATA, "option1-data");
}

void ATTESTATION::f_btn_charger_plus()
{
    m_pager->f_actionTableChargerPlus();
}

void ATTESTATION::f_table_cellClicked(int row, int /*col*/)
{
    // Selection numbers start at 1: a click on the third row, index 2, writes 3 in place of what
    // was typed.
    ui->SelectionNum->setText(QString::number(row + 1));
}

void ATTESTATION::f_table_cellDoubleClicked(int row, int /*col*/)
{
    // No table tool here can take the id column out: a photo without an id
    // is shown alone.
    RecordDetailsOptions options = listing::detailsOptions(*this);
    options.refuseWithoutIdColumn = false;
    listing::showRowDetails(*this, row, *info_dialog, options);
}

void ATTESTATION::f_cell_changed_function()
{
    ui->table->resizeColumnsToContents();
}

// --- print ---------------------------------------------------------------------------

void ATTESTATION::resetPrintLists()
{
    // Removes what an earlier print left, so that a print refused at the selection does not keep
    // the former persons. The flags fall together with the lists they describe.
    attestationNom.clear();
    attestationTexte.clear();
    attestationTexte2.clear();
    attestationCusttype.clear();
    attestationCustid.clear();
    attestationComment.clear();
    attestationTitreCommunication.clear();
    isAttestationTexte = isAttestationTexte2 = isAttestationCustid = false;
    isUniqueTexte = isUniqueTexte2 = false;
}

attestation_screen::SelectionInputs ATTESTATION::selectionInputs() const
{
    // The fields are passed as raw text; gatherPersons interprets them and decides what a wrong
    // entry gives.
    attestation_screen::SelectionInputs in;
    in.rowCount = ui->table->rowCount();
    in.selectAll = ui->SelectionnerTous->isChecked();
    in.from = ui->SelectionDE->text();
    in.to = ui->SelectionA->text();
    in.list = ui->SelectionNum->text();
    return in;
}

void ATTESTATION::keepPrintLists(const attestation_screen::PrintLists &lists)
{
    attestationNom = lists.attestationNom;
    attestationCusttype = lists.attestationCusttype;
    attestationCustid = lists.attestationCustid;
    attestationComment = lists.attestationComment;
    attestationTitreCommunication = lists.attestationTitreCommunication;
    attestationTexte2 = lists.attestationTexte2;
    attestationTexte = lists.attestationTexte;
    // Raised whatever the lists contain, even when one is empty; resetPrintLists lowers them
    // again.
    isAttestationTexte = isAttestationTexte2 = isAttestationCustid = true;
    isUniqueTexte = isUniqueTexte2 = false;
}

attestation::RunInputs ATTESTATION::runInputs() const
{
    attestation::RunInputs run;
    // Dereferences the optional, so this may be called only while settings are held;
    // f_actionImprimer passes has_value to printBlock before it gets here.
    run.CertificatSettingsRead = *CertificatSettingsRead;
    run.attestationNom = attestationNom;
    run.attestationCustid = attestationCustid;
    run.attestationTexte = attestationTexte;
    run.attestationTexte2 = attestationTexte2;
    run.isAttestationTexte = isAttestationTexte;
    run.isAttestationTexte2 = isAttestationTexte2;
    run.isAttestationCustid = isAttestationCustid;
    run.isUniqueTexte = isUniqueTexte;
    run.isUniqueTexte2 = isUniqueTexte2;
    run.certificatTemplateImageObj = certificatTemplateImageObj;
    run.qrcodeDefautPath = pairOf(qrcodeDefautPath);
    // The pairs go in the order 1, 2, 3, the digit that ends their file names.
    run.eSignePath = {pairOf(eSignePath1), pairOf(eSignePath2), pairOf(eSignePath3)};
    run.EVENTDATA = EVENTDATA;
    run.USERDATA = USERDATA;
    run.folder_impression = settings.folder_impression;
    run.api = settings.apiPath("api");
    run.appname = appname;
    run.timeout = timeout;
    run.attestationType = ui->select_attestation_type->currentText();
    // The same token as the settings read and the template fetch, so closing the screen also
    // reaches the requests of the print.
    run.cancel = closeRequest;
    return run;
}

void ATTESTATION::f_actionImprimer()
{
    // Settled before any request: a print refused here leaves the template and the lists of the
    // previous one as they were.
    switch (attestation_screen::printBlock(is_loading_certificat_settings, CertificatSettingsRead.has_value(),
                                           ui->select_attestation_type->currentIndex())) {
    case attestation_screen::PrintBlock::SettingsLoading:
        message(QStringLiteral(
            "Désolé...\n\nAction impossible. Veuillez patienter un petit moment, les données de "
            "configuration en cours de chargement ... \n"));
        return;
    case attestation_screen::PrintBlock::NoSettings:
        message(
            QStringLiteral("Désolé...\n\nAction impossible. Veuillez selectionner un Type d'Attestation pour "
                           "charger les données configuration !!!\n"));
        return;
    case attestation_screen::PrintBlock::NoType:
        message(QStringLiteral(
            "Désolé...\n\nAction impossible. Veuillez selectionner un Type d'Attestation !!!\n"));
        return;
    case attestation_screen::PrintBlock::None:
        break;
    }

    // The template: the service first (no token header, size-capped), then the local file.
    const QString notFound =
        QStringLiteral("Désolé...\n\nAction impossible. Template Attestation introuvable !!!\n");
    // Declared outside the block because the result is needed after the wait cursor has gone,
    // which happens before the messages below.
    attestation_screen::TemplateImage found;
    {
        WaitCursor wait;
        // Fetched on a pool thread: the window keeps painting and a close (a
        // logout) ends the request through closeRequest, while no click
        // reaches the screen before the answer.
        runWhileBusy(
            this,
            [&] { found = attestation_screen::loadTemplateImage(file_template, timeout, closeRequest); },
            QEventLoop::ExcludeUserInputEvents);
    }
    // The screen was closed during the fetch. A missing image may then come from the abort, so it
    // leaves without claiming that the template was not found.
    if (closeRequest->isCancelled())
        return;
    // Two cases give no image: with unreadable empty nothing was found, while a path there names a
    // file that exists but could not be read as an image.
    if (found.image.isNull() && found.unreadable.isEmpty()) {
        message(notFound);
        return;
    }
    if (found.image.isNull()) {
        message(notFound + QStringLiteral("Le fichier ") + QDir::toNativeSeparators(found.unreadable) +
                QStringLiteral(" n'est pas une image lisible."));
        return;
    }
    // Held from here on, even if the selection is refused below; the next successful fetch
    // replaces it.
    certificatTemplateImageObj = found.image;

    resetPrintLists();
    // The outcome is tested in two steps: first whether the selection gives persons at all, with
    // its own message, then whether their print lists could be built.
    const attestation_screen::Persons persons = attestation_screen::gatherPersons(
        selectionInputs(), list.TABLEDATAFRAME, list.TABLEDATA, listing::shownRowRecords(ui->table),
        ui->select_attestation_type->currentIndex());
    const attestation_screen::Selection &selection = persons.selection;
    if (!selection.isCustomer) {
        message(selection.message);
        return;
    }
    if (!persons.listed) {
        message(QStringLiteral("Désolé...\n\nAction impossible. Erreur intervenue !!!\n") + persons.error);
        return;
    }
    // Must precede runInputs, which copies these members into the run.
    keepPrintLists(persons.lists);

    // The wait cursor is already up while the signatory dialog is shown.
    attestation::RunOutcome outcome;
    {
        WaitCursor wait;
        outcome = attestation::printWithSignatories(runInputs(), this);
    }
    // A failed print leaves the values of the last successful one in place.
    if (outcome.ok) {
        all_caractere_secure = outcome.all_caractere_secure;
        bonus_pixel = outcome.bonus_pixel;
    }
    message(outcome.ok ? outcome.message : sorry::tight(outcome.message));
}

void ATTESTATION::f_actionOuvrir()
{
    openEventFile(this, settings.c_WindowName, settings, eventCode(), QString::fromLatin1(kScreenFolder));
}

void ATTESTATION::f_actionQuitter()
{
    close();
}

// --- list model --------------------------------------------------------------------

void ATTESTATION::f_ouvrir_modele_excel()
{
    ouvrir_modele_excel(this, QDir::toNativeSeparators(HomeItem::_ressources_intern_path_(
                                  QStringLiteral("ressources/document/certificat-liste.xlsx"))));
}

void ATTESTATION::ouvrir_modele_excel(QWidget *parent, const QString &path)
{
    // Tested apart from the opening, so that a missing file and a desktop that cannot open it get
    // different messages.
    if (!QFileInfo::exists(path)) {
        Prompter::critical(parent, QStringLiteral("Erreur"),
                           QStringLiteral("Le fichier modèle est introuvable :\n") + path);
        return;
    }
    if (!Prompter::instance().openUrl(QUrl::fromLocalFile(path)))
        Prompter::critical(parent, QStringLiteral("Erreur"),
                           QStringLiteral("Impossible d'ouvrir le modèle Excel."));
}

// --- list from an Excel workbook ----------------------------------------------------

std::optional<QString> ATTESTATION::choisir_feuille_excel(const QStringList &sheet_names)
{
    DialogChoixFeuilleExcel dialog(sheet_names, this);
    Prompter::run(dialog);
    // The choice is read from the dialog's member and not from how the dialog ended; it is empty
    // when no sheet was chosen, which the caller reports.
    return dialog.selected_sheet;
}

void ATTESTATION::f_btn_loadTableDataLocal()
{
    // Done before the question, so answering NO, or picking no file, leaves an empty table with no
    // service list open.
    f_EffacerTable();
    if (!Prompter::ask(
            this, settings.c_WindowName,
            QStringLiteral("Assurez vous que votre fichier à importer soit de type Excel.\nCliquez sur YES "
                           "pour selectionner le fichier, ou sur NO pour annuler l'action. ")))
        return;
    const QString chosen =
        Prompter::instance().openFileName(nullptr, QString(), externeRessourcesDefaut, QString());
    // A cancelled file dialog gives an empty name: file_data then keeps the file of an earlier
    // import, and that file is read again.
    if (!chosen.isEmpty()) {
        file_data = chosen;
        ui->file_data->setText(QFileInfo(chosen).fileName());
    }
    // Still the starting value: no file has been picked yet, so there is nothing to read.
    if (file_data == settings.c_baseItem_value)
        return;

    QString report = QStringLiteral("RAPPORT\n\n");
    WaitCursor wait;
    // A lambda called on the spot: each early return ends the import with its reason in report,
    // and the cursor and message steps after it still run.
    [&] {
        XlsxLimits limits;
        // Sets the column limit at 256; the other limits keep their defaults.
        limits.columns = 256;
        XlsxReader reader(limits);
        QString error;
        if (!reader.open(file_data, &error)) {
            Prompter::critical(this, QStringLiteral("Erreur"),
                               QStringLiteral("Impossible de lire le fichier Excel\n") + error);
            report += QStringLiteral("Error \n") + error;
            return;
        }
        QStringList names;
        for (const std::string &name : reader.sheetNames())
            names << QString::fromStdString(name);
        const std::optional<QString> sheet = choisir_feuille_excel(names);
        if (!sheet) {
            report += QStringLiteral("Error \naucune feuille choisie");
            return;
        }
        RecordTable table;
        // Filled by readSheet alongside the table; sheetRecords takes the two together.
        std::vector<int> sheetRows;
        if (!reader.readSheet(sheet->toStdString(), &table, &error, &sheetRows)) {
            report += QStringLiteral("Error \n") + error;
            return;
        }
        std::vector<RecordTable::Record> rows;
        if (!attestation_screen::sheetRecords(table, sheetRows, &rows, &error)) {
            report += QStringLiteral("Error \n") + error;
            return;
        }
        const int n = static_cast<int>(rows.size());
        // Without rows the list stays as the clear left it, and the report says that nothing was
        // found.
        if (n > 0) {
            // The sheet is the whole list, so the total and the last record are equal: 120 rows
            // give 120 and 120, with nothing left to page.
            list.allCount = n;
            list.lastrecord = n;
            // The move empties rows, which is why n was taken before it. The shown table is built
            // from TABLEDATA and so has to follow.
            list.TABLEDATA = std::move(rows);
            list.TABLEDATAFRAME = listing::shownTable(list.TABLEDATA);
            report += QStringLiteral("Données Chargées avec succes\n\n Nombre Data: ") + QString::number(n);
            listing::f_showTableData(*this, list.TABLEDATAFRAME);
        } else {
            report += QStringLiteral("Désolé, Aucune autre donnée trouvée");
        }
        ui->in_table_now->setText(listing::countText(list.TABLEDATA.size(), list.allCount));
    }();
    // Restored by hand before the message, which would otherwise be shown under the wait cursor
    // until the function returned.
    wait.restore();
    message(report);
}
