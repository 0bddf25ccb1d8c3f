/*
 * Drives the submissions screen: a load fetches the records and option sets, keeps them as members
 * and fills the table, and the download and organise actions then work from that kept state. Both
 * actions run their long part through runOffThread, which switches off the starting controls and
 * hands the job a progress callback, while closeRequest lets a close end it early. List exports
 * come after the copies, on the window's own thread, and repaint through showProgress. Neither
 * document action gets past submissionsReady until a load has brought records.
 */
#include "screens/manifestation/ManifestationWindow.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/context/DebugTrace.h"
#include "modules/file_exporter/FileExporter.h"
#include "modules/file_exporter/gui/ExportBox.h"
#include "modules/manifestation/Mo_manifestation_api.h"
#include "modules/manifestation/Mo_manifestation_organizer.h"
#include "modules/manifestation/OptionSets.h"
#include "modules/manifestation/SubmissionDocuments.h"
#include "modules/manifestation/SubmissionsDownload.h"
#include "modules/manifestation/SubmissionsLoad.h"
#include "modules/manifestation/gui/OrganizeDialog.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/records/HiddenFields.h"
#include "modules/records/JsonText.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/WaitCursor.h"
#include "screens/OpenScreens.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <atomic>
#include <stdexcept>

namespace
{

const char kTitle[] = "ZYV";
const char kScreenFolder[] = "MANIFESTATION";
const char kTableStyle[] = "QTableWidget {\n"
                           "    background-color: rgb(250,250,250);\n"
                           "    alternate-background-color: rgb(240,240,240);\n"
                           "    gridline-color: rgb(170,170,170);}";

// The controls that start work, off for the length of a run.
class ActionsOff
{
public:
    // Tying the switch to a scope brings the controls back on every way out, a throw included. The
    // destructor enables them without recalling an earlier state, so an inner guard on the same
    // view would turn them on too early.
    explicit ActionsOff(ManifestationView *view) : m_view(view) { set(false); }
    ~ActionsOff() { set(true); }
    // A copy would switch the controls on when it died, while the original still covers the run.
    ActionsOff(const ActionsOff &) = delete;
    ActionsOff &operator=(const ActionsOff &) = delete;

private:
    void set(bool on)
    {
        m_view->btnLoad->setEnabled(on);
        m_view->btnDownload->setEnabled(on);
        m_view->btnOrganize->setEnabled(on);
        m_view->actionOpen->setEnabled(on);
    }
    // Not owned; the view must outlive the guard, whose destructor still touches its buttons.
    ManifestationView *m_view;
};

} // namespace

ManifestationWindow::ManifestationWindow(const Json &USERDATA_, const Json &EVENTDATA_,
                                         const QStringList &CUSTTYPE, const QStringList &GATE,
                                         const QStringList &OPTION1, const Json &USER_PARAM_,
                                         AppContext *context_, QWidget *parent)
    : ManifestationView(parent)
{
    // Comes first because the lines below read settings, appname, timeout and the event code.
    openEventScreen(*this, *this, 15, USERDATA_, EVENTDATA_,
                    {CUSTTYPE, GATE, OPTION1, USER_PARAM_, context_});
    apiUrl = settings.apiPath("api");
    ressourcesUrl = HomeItem::serviceHost() + QLatin1Char('/');
    exporter = std::make_unique<FileExporter>();
    api = std::make_unique<ManifestationApi>(apiUrl, appname, timeout);
    currentSubmissions = Json::array();
    db_options = Json::object();
    default_options = Json::object();

    // The event code names a folder: one that cannot opens no screen.
    const QString folder = screenFolder();
    // An empty path is the only sign of a refused code, so checkEventCode is called just to get
    // the wording for the exception.
    if (folder.isEmpty()) {
        QString error;
        EventPaths::checkEventCode(eventCode(), &error);
        // A throw here destroys the bases and the members built so far, but the body of this
        // class's destructor does not run.
        throw std::runtime_error(error.toStdString());
    }
    // cleanPath removes doubled and trailing separators, so the stored path ends in "/RESUMES"
    // whether or not the screen folder ends in a slash.
    LOCALE_FOLDER_RESUMES = QDir::cleanPath(QDir(folder).filePath(QStringLiteral("RESUMES")));
    if (!QDir(LOCALE_FOLDER_RESUMES).exists() && !QDir().mkpath(LOCALE_FOLDER_RESUMES))
        throw std::runtime_error(QStringLiteral("le dossier %1 ne peut pas être créé")
                                     .arg(QDir::toNativeSeparators(LOCALE_FOLDER_RESUMES))
                                     .toStdString());
    DATAFRAME = RecordTable();
    // Wiring and showing wait until the steps above have passed, so an event refused there never
    // reaches showMaximized.
    initBusinessSignal();
    showMaximized();
}

// Defined here because the header only forward-declares FileExporter and ManifestationApi, and
// unique_ptr needs the complete types to delete them.
ManifestationWindow::~ManifestationWindow() = default;

QString ManifestationWindow::screenFolder() const
{
    // Worked out again at each call from the settings and the event code; the constructor treats
    // an empty result as a refusal.
    return EventPaths::impressionFolder(settings.folder_impression, eventCode(),
                                        QString::fromLatin1(kScreenFolder));
}

void ManifestationWindow::initBusinessSignal()
{
    connect(btnLoad, &QPushButton::clicked, this, &ManifestationWindow::f_loadSubmissions);
    connect(btnDownload, &QPushButton::clicked, this, &ManifestationWindow::f_downloadSubmissions);
    connect(btnOrganize, &QPushButton::clicked, this, &ManifestationWindow::f_organizeSubmissions);
    // textChanged also fires when code changes the text, so the clear button below needs no slot
    // of its own: emptying the field runs the filter with "" and brings the rows back.
    connect(headerSearch, &QLineEdit::textChanged, this, &ManifestationWindow::f_filter_data);
    connect(btnHeaderSearch, &QPushButton::clicked, headerSearch, &QLineEdit::clear);
    connect(actionQuit, &QAction::triggered, this, &ManifestationWindow::f_actionQuitter);
    connect(actionOpen, &QAction::triggered, this, &ManifestationWindow::f_actionOuvrir);
    connect(table, &QTableWidget::cellClicked, this, &ManifestationWindow::f_cellClicked);
    connect(table, &QTableWidget::cellDoubleClicked, this, &ManifestationWindow::f_cellDoubleClicked);
}

void ManifestationWindow::log_debug(const QString &message) const
{
    if (settings.isAppInProduction)
        return;
    writeDebugTrace(message);
}

void ManifestationWindow::f_loadSubmissions()
{
    // value() throws on JSON that is not an object, hence the test before it. Event data of
    // another type, or without the key, sends null.
    const Json reply =
        api->readSubmissions(EVENTDATA.is_object() ? EVENTDATA.value("eventid", Json()) : Json(),
                             EVENTDATA.is_object() ? EVENTDATA.value("event", Json()) : Json());
    // The reply is checked whole first: a bad one changes nothing.
    manifestation::SubmissionsLoad load = manifestation::readSubmissionsReply(reply);
    // Nothing is only traced, with no message to the user. Invalid shows a general message and
    // leaves the detail to the trace. Both return before the members are touched, so the earlier
    // load stays usable.
    switch (load.kind) {
    case manifestation::SubmissionsLoad::Nothing:
        log_debug(load.message);
        return;
    case manifestation::SubmissionsLoad::Invalid:
        log_debug(QStringLiteral("Error : ") + load.message);
        Prompter::critical(this, QString::fromLatin1(kTitle),
                           QStringLiteral("Erreur de lecture des données"));
        return;
    case manifestation::SubmissionsLoad::Records:
        break;
    }
    // The option sets must be stored before populateTable runs, because fillTable reads the
    // members to turn codes into labels.
    currentSubmissions = std::move(load.records);
    db_options = std::move(load.db_options);
    default_options = std::move(load.default_options);
    populateTable(currentSubmissions);
    lblTotal->setText(QStringLiteral("Total : %1").arg(currentSubmissions.size()));
}

bool ManifestationWindow::submissionsReady(const QString &refTitle, const QString &refAdvice)
{
    // This test also protects front() below, which must not be called on an empty array.
    if (!currentSubmissions.is_array() || currentSubmissions.empty()) {
        Prompter::warning(this, QString::fromLatin1(kTitle),
                          QStringLiteral("Tableau vide, charger d'abord des données dans le tableau."));
        return false;
    }
    // Only the first record is looked at; its reference answers for the whole list.
    if (manifestation::fieldText(currentSubmissions.front(), "submissionref").isEmpty()) {
        Prompter::warning(this, refTitle, QStringLiteral("Soumissions non referencées\n\n") + refAdvice);
        return false;
    }
    return true;
}

// Runs on the window's thread, since it writes a label and handles events. The clock is invalid
// until its first start, so the very first call draws. With calls at 0, 40, 90 and 120 ms, those
// at 0 and 120 draw and the others return at once. The last count may therefore not be shown, and
// the caller puts the status text back itself.
void ManifestationWindow::showProgress(const QString &text)
{
    // A few times a second is enough to follow and costs nothing per row.
    if (progressClock.isValid() && progressClock.elapsed() < 100)
        return;
    progressClock.start();
    lblStatus->setText(text);
    // Paints the window between documents; no click reaches it meanwhile,
    // and a close (a logout) destroys the window only after this method.
    ScreenBusy busy(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ManifestationWindow::runOffThread(const QString &label,
                                       const std::function<void(const Progress &)> &work)
{
    // Atomic because the work writes them from a pool thread while the window's thread reads them
    // for the label. Both callbacks refer to these locals, so runWhileBusy must not return before
    // the work has ended.
    std::atomic<int> done{0}, total{0};
    const Progress progress = [&done, &total](int d, int t) {
        // The total is written first, so that a new count is not seen with a total older than its
        // own.
        total = t;
        done = d;
    };
    // If the run throws, unwinding switches the controls on again before the caller's catch shows
    // its message.
    ActionsOff off(this);
    runWhileBusy(
        this, [&work, &progress] { work(progress); }, QEventLoop::AllEvents,
        [this, &label, &done, &total] {
            // Until the work reports a total the old status text stays. After progress(3, 40) the
            // line reads the label followed by " : 3 / 40".
            if (total > 0)
                lblStatus->setText(
                    QStringLiteral("%1 : %2 / %3").arg(label).arg(done.load()).arg(total.load()));
        });
}

void ManifestationWindow::f_downloadSubmissions()
{
    if (!submissionsReady(
            QString::fromLatin1(kTitle),
            QStringLiteral("Procedez d'abord au referencement des soumissions dans la plateforme "
                           "web acant de charger les documents.")))
        return;
    // The folder was made at construction but may have been removed since; mkpath also succeeds
    // when it is already there.
    if (!QDir().mkpath(LOCALE_FOLDER_RESUMES)) {
        Prompter::critical(this, QString::fromLatin1(kTitle),
                           QStringLiteral("Désolé ... \nImpossible de créer le dossier %1")
                               .arg(QDir::toNativeSeparators(LOCALE_FOLDER_RESUMES)));
        return;
    }
    const QString code = eventCode();
    // Saved because the run overwrites the status line, which may hold the clicked submission.
    const QString statusBefore = lblStatus->text();
    // A close meanwhile stops the document under way: each is whole or absent.
    manifestation::DownloadCount count;
    runOffThread(QStringLiteral("Téléchargement des resumés"), [&](const Progress &progress) {
        // DATAFRAME is read on the pool thread. That holds because the load button is off during
        // the run, so populateTable does not replace the table underneath it. count is read only
        // after runOffThread has returned.
        count = manifestation::downloadDocuments(DATAFRAME, *api, ressourcesUrl, code, LOCALE_FOLDER_RESUMES,
                                                 progress, closeRequest);
    });
    lblStatus->setText(statusBefore);
    // Reached after a close as well, with the counts as far as the download got.
    Prompter::info(
        this, QStringLiteral("Téléchargement terminé"),
        QStringLiteral("Fichiers téléchargés : %1\nErreurs : %2").arg(count.fetched).arg(count.errors));
}

void ManifestationWindow::f_organizeSubmissions()
{
    if (!submissionsReady(
            QStringLiteral("Organisation"),
            QStringLiteral("Procedez d'abord au referencement des soumissions dans la plateforme "
                           "web avant d'organiser vos soumissions.")))
        return;
    // Offers the headings now in the table, so hidden fields are not among the choices.
    OrganizeDialog dialog(getColumns(), this);
    if (Prompter::run(dialog) != QDialog::Accepted)
        return;
    const QStringList arrangements = dialog.getArrangements();
    QStringList options;
    // Gives one text per option for the trace, such as "pdf=oui" or "csv=non".
    for (const auto &[key, on] : dialog.getOptions())
        options << QStringLiteral("%1=%2").arg(key, on ? QStringLiteral("oui") : QStringLiteral("non"));
    const QString separator = QStringLiteral(" ") + QString(50, QLatin1Char('='));
    log_debug(separator);
    log_debug(QStringLiteral("ORGANISATION"));
    log_debug(separator);
    log_debug(QStringLiteral(" ") + arrangements.join(QStringLiteral(", ")));
    log_debug(QStringLiteral(" ") + options.join(QStringLiteral(", ")));

    const QString statusBefore = lblStatus->text();
    // A close meanwhile stops the copies between two documents.
    ManifestationOrganizer organizer;
    // Set before the run starts, as the organizer works on another thread from then on.
    organizer.cancel = closeRequest;
    Json result;
    try {
        runOffThread(QStringLiteral("Organisation des resumés"), [&](const Progress &progress) {
            // The callback refers to locals of runOffThread, so the organizer must not report once
            // that call is over.
            organizer.progress = progress;
            // The folder that f_downloadSubmissions fills is passed for both folder arguments. The
            // records and option sets are the members a load would replace, which is why loading
            // stays off meanwhile.
            result = organizer.organize(currentSubmissions, db_options, default_options,
                                        LOCALE_FOLDER_RESUMES, LOCALE_FOLDER_RESUMES, arrangements);
        });
    } catch (const std::exception &e) {
        // Put back before the message, so no stale count stands behind it.
        lblStatus->setText(statusBefore);
        Prompter::critical(
            this, QStringLiteral("Organisation"),
            QStringLiteral("Désolé ... \n%1\n%2")
                .arg(QString::fromUtf8(e.what()), QDir::toNativeSeparators(LOCALE_FOLDER_RESUMES)));
        return;
    }
    lblStatus->setText(statusBefore);
    // A closed window writes no list; what was copied is reported.
    if (closeRequest->isCancelled()) {
        Prompter::info(this, QStringLiteral("Organisation"),
                       QString::fromStdString(result.value("message", std::string())));
        return;
    }
    // The ticked lists, in order; a failure ends the exports, the counts
    // are still given.
    const Json folders = result["body"].value("folders", Json::array());
    // Unlike the organizer's callback, this one touches widgets directly: the generators below are
    // called on the window's thread.
    exporter->progress = [this](int done, int total) {
        showProgress(QStringLiteral("Export des listes : %1 / %2").arg(done).arg(total));
    };
    try {
        // Lists are made one after another inside a single try: if the Excel list throws, the PDF
        // is already made and the CSV is not attempted.
        if (dialog.option(QStringLiteral("pdf")))
            showExportBox(this, FileExporter::Kind::Pdf,
                          exporter->generatePdf(context, currentSubmissions, folders));
        if (dialog.option(QStringLiteral("excel")))
            showExportBox(
                this, FileExporter::Kind::Excel,
                exporter->generateExcel(context, currentSubmissions, folders, db_options, default_options));
        if (dialog.option(QStringLiteral("csv")))
            showExportBox(
                this, FileExporter::Kind::Csv,
                exporter->generateCsv(context, currentSubmissions, folders, db_options, default_options));
    } catch (const std::exception &e) {
        Prompter::critical(this, QStringLiteral("Export"),
                           QStringLiteral("Désolé ... \n") + QString::fromUtf8(e.what()));
    }
    // The exporter outlives this method, so the callback is dropped to keep a later export from
    // writing to the status line. The catch above falls through to here.
    exporter->progress = nullptr;
    lblStatus->setText(statusBefore);
    Prompter::info(this, QStringLiteral("Organisation"),
                   QString::fromStdString(result.value("message", std::string())));
}

void ManifestationWindow::populateTable(const Json &submissions)
{
    WaitCursor cursor;
    try {
        // The full table is kept in the member for the downloads; only the copy below loses its
        // hidden columns.
        DATAFRAME = RecordTable::fromJson(submissions);
        RecordTable shown = DATAFRAME;
        std::vector<std::string> hidden;
        // Names are gathered first and dropped afterwards, so the column list does not change
        // while the loop walks it.
        for (const std::string &column : shown.columns())
            if (records::isHiddenField(column))
                hidden.push_back(column);
        shown.dropColumns(hidden);
        if (shown.isEmpty())
            return;
        fillTable(shown);
    } catch (const std::exception &e) {
        // Restored before the dialog opens, or the user would answer it under the wait cursor.
        cursor.restore();
        const QString what = QString::fromUtf8(e.what());
        log_debug(QStringLiteral("Error in (populateTable) : ") + what);
        Prompter::about(this, QString::fromLatin1(kTitle),
                        QStringLiteral("Une erreur est survenue : ") + what);
    }
}

void ManifestationWindow::fillTable(const RecordTable &shown)
{
    const std::vector<std::string> &columns = shown.columns();
    QStringList headings;
    std::vector<const manifestation::CodedColumn *> coded;
    for (const std::string &column : columns) {
        const QString heading = QString::fromStdString(column).toUpper();
        headings << heading;
        // Looked up once per column and not once per cell. The lookup takes the upper-case
        // heading, and a null result marks a column shown as plain text.
        coded.push_back(manifestation::codedColumn(heading.toStdString()));
    }
    // The size must be set before the cells, because setItem has no effect outside the table's
    // rows and columns.
    table->setRowCount(static_cast<int>(shown.rowCount()));
    table->setColumnCount(static_cast<int>(columns.size()));
    table->setHorizontalHeaderLabels(headings);
    for (std::size_t i = 0; i < shown.rowCount(); ++i) {
        for (std::size_t j = 0; j < columns.size(); ++j) {
            // A null pointer becomes an empty text, so each cell still gets an item.
            const Json *value = shown.cell(i, columns[j]);
            std::string text;
            if (coded[j])
                text = value ? manifestation::tableLabel(*coded[j], *value, db_options, default_options)
                             : std::string();
            else
                text = value ? records::jsonText(*value) : std::string();
            // The table takes ownership of the item and deletes the one it replaces.
            table->setItem(static_cast<int>(i), static_cast<int>(j),
                           new QTableWidgetItem(QString::fromStdString(text)));
        }
    }
    table->setAlternatingRowColors(true);
    table->setStyleSheet(QString::fromLatin1(kTableStyle));
    // Comes last, since the widths are measured from the texts just set.
    table->resizeColumnsToContents();
}

void ManifestationWindow::f_filter_data(const QString &text)
{
    // Both sides are lower-cased: "SAL" finds "Salle A". An empty text is contained in any other,
    // so it hides no row that has an item.
    const QString needle = text.toLower();
    for (int row = 0; row < table->rowCount(); ++row) {
        bool match = false;
        // The loop stops at the first matching cell, as one is enough to keep the row.
        for (int col = 0; col < table->columnCount() && !match; ++col) {
            const QTableWidgetItem *item = table->item(row, col);
            match = item && item->text().toLower().contains(needle);
        }
        table->setRowHidden(row, !match);
    }
}

void ManifestationWindow::f_cellClicked(int row, int /*col*/)
{
    // Whatever column was clicked, the text comes from the row's first one; a cell without an item
    // leaves the status as it was.
    if (const QTableWidgetItem *item = table->item(row, 0))
        lblStatus->setText(QStringLiteral("Soumission : ") + item->text());
}

void ManifestationWindow::f_cellDoubleClicked(int /*row*/, int /*col*/) {}

QStringList ManifestationWindow::getColumns() const
{
    QStringList out;
    for (int i = 0; i < table->columnCount(); ++i) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(i);
        // Undoes the upper case set by fillTable: "SUBMISSIONREF" becomes "submissionref". A
        // missing heading gives an empty entry, so positions still match the table's columns.
        out << (item ? item->text().toLower() : QString());
    }
    return out;
}

void ManifestationWindow::f_actionOuvrir()
{
    // Starts in the screen's folder, one level above the documents folder.
    openFileFromFolder(this, QString::fromLatin1(kTitle), screenFolder(),
                       QString::fromLatin1(kOpenFileCaption), QString());
}

void ManifestationWindow::f_actionQuitter()
{
    // Goes through the window's close event, as the close box does.
    close();
}
