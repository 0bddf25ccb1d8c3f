/*
 * Sends a message, with an optional document and image, to participants chosen from a paged list.
 * The pager fills the table from cust_read.php, and the selection fields say which of the shown
 * rows are meant. Posting passes connection, recipients, texts and attachments in that order, and
 * the first refusal ends it with a box before anything is sent. An attachment path equal to
 * settings.c_baseItem_value means that no file is chosen; the constructor, the pickers and
 * readAttachments() share that marker. The post runs on a pool thread and stops when closeRequest
 * is cancelled.
 */
#include "screens/INFORMATION_M/INFORMATION.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/auth/auth_headers.h"
#include "modules/listing/ListDetails.h"
#include "modules/listing/ListScreenSetup.h"
#include "modules/listing/RowFieldValidators.h"
#include "modules/listing/TableTools.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/records/JsonText.h"
#include "modules/selection/RowSelection.h"
#include "modules/ui/InfoDialog.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/ScreenView.h"
#include "modules/ui/WaitCursor.h"
#include "screens/OpenScreens.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using nlohmann::ordered_json;

namespace
{

const char kInformationFolder[] = "INFORMATION";

} // namespace

INFORMATION::INFORMATION(const ordered_json &USERDATA_, const ordered_json &EVENTDATA_,
                         const QStringList &CUSTTYPE, const ordered_json &USER_PARAM_, AppContext *context_,
                         QWidget *parent)
    : QMainWindow(parent)
{
    // Creates the widgets that the following steps fill and connect, so it comes first.
    setupUi(this);
    openEventScreen(*this, *this, 15, USERDATA_, EVENTDATA_, {CUSTTYPE, {}, {}, USER_PARAM_, context_});
    listing::wireListScreen(*this);

    // Entry 0 is the prompt: f_selectionCustomer() passes it as typePrompt, and a successful post
    // returns the box to index 0.
    ui->custtype->addItems(CUSTTYPEDATA);

    listing::wirePagedListScreen(*this);
    connect(ui->btn_posterInfo, &QPushButton::clicked, this, [this] { f_btn_posterInfo(); });
    connect(ui->btn_tutoriel_message, &QPushButton::clicked, this, [this] { f_btn_tutoriel_message(); });
    connect(ui->btn_picker_fileInfo, &QPushButton::clicked, this, [this] { f_pickerFileInfo(); });
    connect(ui->btn_picker_imageInfo, &QPushButton::clicked, this, [this] { f_pickerImageInfo(); });
    connect(ui->titreMessage, &QLineEdit::textChanged, this, [this] { f_titreMessage_textChanged(); });
    connect(ui->texteMessage, &QTextEdit::textChanged, this, [this] { f_texteMessage_textChanged(); });

    // textChanged fires only when a text changes, so the counters need their first value here.
    ui->countTitreMessage->setText(QStringLiteral("0"));
    ui->countTexteMessage->setText(QStringLiteral("0"));
    // The counters, the tutorial and the check before sending all read these two limits, so a
    // change here reaches them together.
    lenTitreMessage = 80;
    lenTexteMessage = 500;
    ui->fileInfoName->setText(settings.c_baseItem_value);
    ui->imageInfoName->setText(settings.c_baseItem_value);
    fileInfoPath = settings.c_baseItem_value;
    imageInfoPath = settings.c_baseItem_value;

    list.nrecord = 50;
    listing::PagerConfig pagerConfig;
    pagerConfig.errorPrefix = QStringLiteral("Error \n");
    pagerConfig.clearKeepsLastRecord = true;
    // The address is built once, here, while the query and the headers are given as functions, to
    // be called when a page is asked for. The lambdas hold this window, which owns the pager, so
    // the pager must not be handed to anything that outlives it.
    m_pager = std::make_unique<listing::ListPager>(
        *this, [this] { return HomeItem::f_checkInternetConnexion(*this); },
        listing::serviceSender(
            settings.apiPath("api") + QStringLiteral("cust_read.php"),
            [this](const listing::PageRequest &request) { return custReadQuery(request); },
            [this] { return get_auth_headers(appname); }, timeout),
        pagerConfig);

    listing::installRowFieldValidators(this, ui->SelectionDE, ui->SelectionA, ui->SelectionNum);

    // An event code that cannot be a folder name, or a folder that cannot be
    // made, gives no local folder; the screen opens all the same.
    externeRessourcesDefaut = EventPaths::makeEventFolder(settings.folder_event, eventCode());

    info_dialog = listing::newDetailsDialog(this);

    showMaximized();
}

// Covers a window destroyed without being closed first: a request that still holds closeRequest is
// told to stop.
INFORMATION::~INFORMATION()
{
    closeRequest->cancel();
}

// Only the page and its size come from the request: page 2 of 50 rows gives nrecord=50 and page=2,
// next to the event and two fixed filters.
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
    // Table rows count from 0 and the selection field from 1: a click on the first row writes "1",
    // replacing whatever the field held.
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
    // The one dialog made by the constructor serves every row.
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

void INFORMATION::message(const QString &text)
{
    Prompter::about(this, settings.c_WindowName, text);
}

// --- message ------------------------------------------------------------------------

void INFORMATION::f_titreMessage_textChanged()
{
    // The text is never cut: at 81 characters the counter says 81 against a limit of 80. The
    // warning can return at each further change, and f_verificationMessage() applies the same
    // limit before sending.
    const int n = information::characterCount(ui->titreMessage->text());
    ui->countTitreMessage->setText(QString::number(n));
    const QString warning = information::lengthWarning(n, lenTitreMessage);
    if (!warning.isEmpty())
        message(warning);
}

void INFORMATION::f_texteMessage_textChanged()
{
    // Counts the plain text, without the formatting a QTextEdit can hold; the check before sending
    // reads the same form.
    const int n = information::characterCount(ui->texteMessage->toPlainText());
    ui->countTexteMessage->setText(QString::number(n));
    const QString warning = information::lengthWarning(n, lenTexteMessage);
    if (!warning.isEmpty())
        message(warning);
}

void INFORMATION::f_btn_tutoriel_message()
{
    message(information::tutorialText(lenTitreMessage, lenTexteMessage));
}

// Writes the path and its label together, so the name on screen always matches the file that will
// be sent. The path is kept whole for reading the file, while the label shows only its last part.
void INFORMATION::pickFile(const QString &question, const QString &filter, QString *path, QLabel *name)
{
    // Answering NO removes a file chosen earlier, since both path and label go back to the marker.
    if (!Prompter::ask(this, settings.c_WindowName, question)) {
        *path = settings.c_baseItem_value;
        name->setText(settings.c_baseItem_value);
        return;
    }
    const QString chosen = Prompter::instance().openFileName(nullptr, QString(), QString(), filter);
    // Cancelling the file dialog, unlike NO above, keeps the earlier choice.
    if (chosen.isEmpty())
        return;
    *path = chosen;
    name->setText(information::baseName(chosen));
}

void INFORMATION::f_pickerFileInfo()
{
    // Both cases are listed because some platforms match file patterns by exact case.
    pickFile(
        QStringLiteral("Assurez vous que votre fichier à importer soit de type Document (PDF, WORD, EXCEL, "
                       "...).\n\nCliquez sur YES pour selectionner le fichier, ou sur NO pour annuler "
                       "l'action. "),
        QStringLiteral("*.pdf *.PDF"), &fileInfoPath, ui->fileInfoName);
}

void INFORMATION::f_pickerImageInfo()
{
    pickFile(
        QStringLiteral("Assurez vous que votre fichier à importer soit de type IMAGE.\n\nCliquez sur YES "
                       "pour selectionner le fichier, ou sur NO pour annuler l'action. "),
        QString(), &imageInfoPath, ui->imageInfoName);
}

information::Recipients INFORMATION::f_selectionCustomer() const
{
    // Gathers the widgets' state into plain values, so selectRecipients() works without touching
    // the screen. The fields are passed as typed; the ranges and the list are interpreted there.
    information::RecipientInputs in;
    in.rowCount = ui->table->rowCount();
    in.all = ui->SelectionnerTous->isChecked();
    in.from = ui->SelectionDE->text();
    in.to = ui->SelectionA->text();
    in.list = ui->SelectionNum->text();
    in.type = ui->custtype->currentText();
    in.typePrompt = CUSTTYPEDATA.value(0);
    in.event = eventCode();
    // Rows as shown reach the records they show, whatever sort or tool came before.
    in.shownRecords =
        listing::recordsAsShown(list.TABLEDATAFRAME, list.TABLEDATA, listing::shownRowRecords(ui->table));
    return information::selectRecipients(in);
}

information::MessageCheck INFORMATION::f_verificationMessage() const
{
    return information::checkMessage(ui->titreMessage->text(), ui->texteMessage->toPlainText(),
                                     lenTitreMessage, lenTexteMessage);
}

// Stops at the first file that cannot be read. *parts may then already hold the document, so a
// caller that gets false has to drop the list.
bool INFORMATION::readAttachments(std::vector<net::FilePart> *parts, QString *refusal) const
{
    const QList<QPair<QString, QString>> chosen = {{QStringLiteral("document"), fileInfoPath},
                                                   {QStringLiteral("image"), imageInfoPath}};
    for (const auto &[name, path] : chosen) {
        // With both paths at the marker the list stays empty, and the message goes out as a simple
        // form.
        if (path == settings.c_baseItem_value)
            continue;
        // Opened only to prove that it can be read and to take its size; it closes at the end of
        // each turn, before the post starts.
        QFile file(path);
        // Only regular files: a folder or a device is never sent.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            *refusal = QStringLiteral("Désolé ... \nAction impossible, fichier introuvable ou illisible : ") +
                       information::baseName(path);
            return false;
        }
        // Sent from the disk as the post goes, this many bytes exactly: a
        // file that ends sooner fails the post.
        net::FilePart part{name, path, information::baseName(path), QString()};
        part.size = file.size();
        parts->push_back(part);
    }
    return true;
}

void INFORMATION::f_btn_posterInfo()
{
    if (!HomeItem::f_checkInternetConnexion(*this)) {
        message(QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible"));
        return;
    }
    // Read at the click, so rows loaded, sorted or removed since the selection was typed count as
    // they stand now.
    const information::Recipients recipients = f_selectionCustomer();
    if (!recipients.isCustomer) {
        message(recipients.message);
        return;
    }
    const information::MessageCheck check = f_verificationMessage();
    if (!check.isInfo) {
        message(check.message);
        return;
    }
    std::vector<net::FilePart> files;
    QString refusal;
    if (!readAttachments(&files, &refusal)) {
        message(refusal);
        return;
    }

    // Uses the title and text returned by the check rather than the widgets, so what was checked
    // is what goes out. A user record without "id" gives a null value here instead of an
    // exception.
    const net::FieldList fields = information::postFields(
        eventCode(), check.titre, check.texte, recipients.customer,
        QString::fromStdString(records::jsonText(USERDATA.value("id", ordered_json()))),
        information::dateAddText(QDateTime::currentDateTimeUtc()));
    const QString url = settings.apiPath("api") + QStringLiteral("info_create.php");

    // Declared outside the block so that the answer's box opens after the wait cursor has gone.
    information::PostOutcome outcome;
    {
        WaitCursor wait;
        net::HttpResult result;
        try {
            // Inside the try, so a failure to build the headers is told to the user in the same
            // way as a failed post.
            const net::HeaderList headers = get_auth_headers(appname);
            // Either way the answer is whole within four times the time-out
            // (an upload's counted once its files are sent).
            net::RequestOptions options = net::RequestOptions::seconds(files.empty() ? timeout : 2 * timeout);
            options.cancel = closeRequest;
            // Sent from a pool thread: the window keeps painting and a close
            // (a logout) stops the post through closeRequest, while no click
            // reaches the screen before the answer.
            runWhileBusy(
                this,
                [&] {
                    // Multipart is used only when there is a file. With a timeout of 30, a plain
                    // form gets 30 seconds in its options and an upload 60.
                    result = files.empty()
                                 ? net::HttpClient::postForm(url, fields, headers, options)
                                 : net::HttpClient::postMultipart(url, fields, files, headers, options);
                },
                QEventLoop::ExcludeUserInputEvents);
        } catch (const std::exception &e) {
            // An exception becomes an ordinary failed result, so readPostAnswer() is the one place
            // that words the outcome.
            result.error = net::HttpErrorKind::Other;
            result.message = QString::fromUtf8(e.what());
        }
        outcome = information::readPostAnswer(result);
    }
    message(outcome.text);
    // Only a post answered with 1 clears the recipients; after a failure they stay for another
    // try. Title, text and attachments are kept in both cases, so the same message can go to other
    // participants.
    if (outcome.statut == 1) {
        ui->SelectionnerTous->setChecked(false);
        ui->custtype->setCurrentIndex(0);
        ui->SelectionDE->clear();
        ui->SelectionA->clear();
        ui->SelectionNum->clear();
    }
}
