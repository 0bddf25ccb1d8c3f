#pragma once
// The submissions screen of a public event: every submission read in one
// request with the event's and the general option lists, shown in a table
// with labels for the coded fields, a quick search and the clicked
// submission in the status bar.
#include "modules/HomeItem/EventScreen.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/records/RecordTable.h"
#include "screens/manifestation/ManifestationView.h"

#include <QElapsedTimer>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class AppContext;
class FileExporter;
class ManifestationApi;

// Its EventScreenData is kept for the screens that follow; nothing here reads it.
class ManifestationWindow : public ManifestationView, public ZyvWindowBase, public EventScreenData
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Throws std::runtime_error when the event code cannot name a folder or
    // the documents folder cannot be made (the main window reports it).
    ManifestationWindow(const Json &USERDATA, const Json &EVENTDATA, const QStringList &CUSTTYPE,
                        const QStringList &GATE, const QStringList &OPTION1, const Json &USER_PARAM,
                        AppContext *context, QWidget *parent = nullptr);
    ~ManifestationWindow() override;

    QString apiUrl;
    // The service's file store: its scheme and host, then "/".
    QString ressourcesUrl;
    std::unique_ptr<FileExporter> exporter;
    std::unique_ptr<ManifestationApi> api;

    // The records and option sets of the last load that brought records:
    // a list of objects, and maps whose digit keys are in canonical form.
    Json currentSubmissions = Json::array();
    Json db_options = Json::object();
    Json default_options = Json::object();
    // <Desktop>/ZYV-File/<event>/MANIFESTATION/RESUMES, made at construction.
    QString LOCALE_FOLDER_RESUMES;
    // Every record of the last table fill, every field kept.
    RecordTable DATAFRAME;

    void initBusinessSignal();
    void log_debug(const QString &message) const;
    // <Desktop>/ZYV-File/<event>/MANIFESTATION/
    QString screenFolder() const;

    void populateTable(const Json &submissions);
    QStringList getColumns() const;

public Q_SLOTS:
    void f_loadSubmissions();
    void f_downloadSubmissions();
    void f_organizeSubmissions();
    void f_filter_data(const QString &text);
    void f_cellClicked(int row, int col);
    void f_cellDoubleClicked(int row, int col);
    void f_actionOuvrir();
    void f_actionQuitter();

private:
    void fillTable(const RecordTable &shown);
    // Both document actions need loaded and referenced submissions; false
    // after the warning.
    bool submissionsReady(const QString &refTitle, const QString &refAdvice);
    void showProgress(const QString &text);
    QElapsedTimer progressClock;
    // Runs `work` on a pool thread while the window keeps painting and
    // answering; "Quitter", the close box and a logout raise closeRequest,
    // which the work carries. The buttons and "Ouvrir" are off meanwhile.
    // The status line shows `label`, " : ", and the counts that `work`
    // reports through the callback it is given.
    using Progress = std::function<void(int done, int total)>;
    void runOffThread(const QString &label, const std::function<void(const Progress &)> &work);
};
