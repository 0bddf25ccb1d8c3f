/*
 * Drives the desktop program from one main window: sign-in, choice of an event, loading of its
 * data, then the screens behind the side buttons. Services do their requests on a shared thread
 * pool and answer by signals; those answers fill the shared context, the data lists and the status
 * bar. Dialogs run nested event loops, so a logout or forced close can happen while one is open; a
 * session counter and an ended flag tell the waiting code. Ending a session stops timers, disowns
 * running requests and closes the screens before the context is cleared. Ending the program also
 * raises one cancel flag shared by the services.
 */
#include "ZYV.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/context/AppContext.h"
#include "modules/context/DebugTrace.h"
#include "modules/context/SessionLog.h"
#include "modules/imaging/EventImage.h"
#include "modules/platform/CredentialStore.h"
#include "modules/platform/Process.h"
#include "modules/platform/SingleInstanceGuard.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/ActivityOverlay.h"
#include "modules/ui/FlexActionDialog.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/TransparentBackground.h"
#include "modules/ui/inputDialogFlex.h"
#include "screens/OpenScreens.h"
#include "screens/ScreenFactory.h"

#include "modules/auth/app_manage_update.h"
#include "modules/auth/check_app_update.h"
#include "modules/auth/check_user_status.h"
#include "modules/auth/register_app_token.h"
#include "modules/ressources/load_eventdata.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QThreadPool>
#include <QTimer>

#include <initializer_list>

namespace
{
// Borrowed pointer, not deleted here. It may be null, so the restart tests it before releasing or
// taking the guard again.
SingleInstanceGuard *g_instanceGuard = nullptr;
QStringList g_commandLine;
// Tells a kept but empty list from one that was never set; testing the list for emptiness could
// not.
bool g_commandLineKept = false;

const char *const kServiceName = "ZYV";

// A record's entry as text: "" when missing or null, numbers as written.
QString text(const nlohmann::ordered_json &record, const char *key)
{
    // Anything but an object, such as the null left in the context after a logout, reads as an
    // empty text, so callers can chain lookups without checks.
    if (!record.is_object())
        return QString();
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // Non-text values come out as JSON: 12 gives "12", true gives "true", and a nested object
    // gives its serialized form.
    return QString::fromStdString(it->dump());
}

// Truth of a loosely typed service flag; `fallback` when the key is missing.
bool truth(const nlohmann::ordered_json &record, const char *key, bool fallback)
{
    // A missing key and a null differ: with a fallback of true, a reply without the key gives
    // true, but one holding null gives false.
    if (!record.is_object() || !record.contains(key))
        return fallback;
    const auto &v = record.at(key);
    if (v.is_null())
        return false;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    // Text counts by its presence, not its meaning: "0" and "false" are both true, while "", []
    // and {} are false. The extra string test is needed because the library's empty() returns
    // false for a string value, even "".
    if (v.is_string() || v.is_array() || v.is_object())
        return !v.empty() && !(v.is_string() && v.get<std::string>().empty());
    return true;
}

// The values of one column of a list of records, after its prompt entry.
QStringList promptList(const QString &prompt, const nlohmann::ordered_json &records, const char *key)
{
    // The prompt takes index 0, so the first value sits at index 1. Records without the key are
    // skipped, which shifts later values: an index in this list is not a reliable index into the
    // records.
    QStringList list{prompt};
    if (!records.is_array())
        return list;
    for (const auto &record : records) {
        // A key that is present but null still adds an entry, an empty one.
        if (record.is_object() && record.contains(key))
            list << text(record, key);
    }
    return list;
}

// Upper-casing makes role comparison independent of case: "admin" and "Admin" both match "ADMIN".
// A missing role gives "", which matches none of the role lists.
QString upperRole(const nlohmann::ordered_json &user)
{
    return text(user, "userrole").toUpper();
}

const char *const kUpdateOfferHtml =
    "<h2 style='color: #b30000; font-size: 19px; margin-bottom: 6px;'>Une mise à jour est disponible</h2>"
    "<p style='font-size: 14px; color: #333333; margin-bottom: 10px;'>Pour continuer à utiliser <b>Ce "
    "Logiciel</b> de manière sécurisée, veuillez installer la dernière version.</p><hr style='border: 0; "
    "border-top: 1px solid #ddd; margin-bottom: 10px;'>";

const char *const kInstallHtml =
    "<h2 style='color: #15803d; font-size: 19px; margin-bottom: 6px;'>Téléchargement terminé</h2><p "
    "style='font-size: 14px; color: #333333; margin-bottom: 10px;'>La mise à jour a été téléchargée avec "
    "succès "
    "et est prête à être installée.</p><hr style='border: 0; border-top: 1px solid #ddd; margin-bottom: "
    "10px;'><p style='font-size: 13px; color: #555555; line-height: 140%;'>L'application va se fermer "
    "temporairement pour lancer l'assistant d'installation.</p>";

// These two labels go on the left button, which rejects the dialog. The first announces that
// refusing closes the program, so it belongs with a mandatory choice; the second goes with one
// that lets the user carry on.
const char *const kMandatoryLeft = "Annuler et Quitter le Logiciel";
const char *const kOptionalLeft = "Ignorer ce message";
} // namespace

// ---------------------------------------------------------------- start-up

void window::setInstanceGuard(SingleInstanceGuard *guard)
{
    // Ownership stays with the caller, which must keep the guard alive for as long as a restart
    // can be asked for.
    g_instanceGuard = guard;
}

void window::setCommandLine(const QStringList &arguments)
{
    g_commandLine = arguments;
    g_commandLineKept = true;
}

// Includes the program's own path as first entry when Qt supplies the list; the restart drops the
// first entry on that assumption, so a list given to setCommandLine needs it too.
QStringList window::commandLine()
{
    return g_commandLineKept ? g_commandLine : QCoreApplication::arguments();
}

// Builds the window, signs in and runs the loop, returning the exit code. The window lives on this
// stack frame, so its destructor waits for background work before the function's caller goes on.
int window::runProgram(const std::function<void(window &)> &prepare)
{
    window w;
    // Set before anything can end the program: endProgram leaves the application's loops alone
    // while this is false.
    w.m_runsProgram = true;
    // The installer's start ends the program the same orderly way.
    w.app_update_manager->setExitHook([&w](int code) { w.endProgram(code); });
    w.showMaximized();
    // Runs before the login overlay exists, so whatever the caller sets up is in place when the
    // automatic sign-in starts.
    if (prepare)
        prepare(w);
    w.create_login_overlay();
    // The automatic sign-in opens the event-code dialog before the loop
    // runs; a forced close answered inside it ends the run here.
    if (w.m_programEnded)
        return w.m_exitCode;
    return QApplication::exec();
}

// The order matters: widgets first, then settings, then the services built from those settings,
// and last the deferred start. Signals are connected before the event loop can deliver a service's
// answer.
window::window() : QMainWindow(nullptr)
{
    ZYV_LOG_INFO(QStringLiteral("Initialisation de la fenêtre principale..."));
    setupUi(this);
    showMaximized();

    const QPixmap logo(HomeItem::_ressources_intern_path_(QStringLiteral("ressources/images/zyv_logo.png")));
    if (!logo.isNull())
        zyv_logo->setPixmap(logo);

    HomeItem::Data_(*this);
    // From here log_debug may consult the settings; before this flag it stays silent.
    m_settingsPlaced = true;

    context = &AppContext::instance();
    context->set_app_version(settings.deskversion);
    setWindowTitle(QStringLiteral("Tamvero Zyv  - v ") + settings.deskversion);

    const QString icon = HomeItem::_ressources_intern_path_(QStringLiteral("ressources/icons/icon.ico"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));

    // Gives the user data its full set of keys with neutral values, so code reading it before the
    // first load finds each key. A successful load replaces USERDATA as a whole.
    USER_PARAM = Json::object();
    USER_PARAM["isSuperAdmin"] = false;
    UserDefault = Json::object();
    for (const char *key : {"firstname", "lastname", "username"})
        UserDefault[key] = "";
    UserDefault["usercode"] = 0;
    for (const char *key :
         {"userphoto", "event", "eventcode", "email", "phone", "city", "country", "password", "dateadd"})
        UserDefault[key] = "";
    UserDefault["isdeleted"] = 0;
    UserDefault["isconnected"] = 0;
    UserDefault["userid"] = 0;
    USERDATA = UserDefault;

    connect(actionQuitter, &QAction::triggered, this, &window::f_actionQuitter);
    connect(actionOuvrir, &QAction::triggered, this, &window::f_actionOuvrir);
    connect(actionRestart, &QAction::triggered, this, &window::f_actionRestart);
    connect(actionLogOut, &QAction::triggered, this, [this] { f_actionLogOut(false); });
    connect(btn_accueil, &QPushButton::clicked, this, &window::f_btn_accueil);
    connect(btn_compte, &QPushButton::clicked, this, &window::f_btn_compte);
    connect(btn_ressources, &QPushButton::clicked, this, &window::f_btn_ressources);
    connect(btn_badge, &QPushButton::clicked, this, &window::f_btn_badge);
    connect(btn_info, &QPushButton::clicked, this, &window::f_btn_info);
    connect(btn_attestation, &QPushButton::clicked, this, &window::f_btn_attestation);
    connect(btn_manifestation, &QPushButton::clicked, this, &window::f_btn_manifestation);
    connect(btn_activity, &QPushButton::clicked, this, &window::f_btn_activity);
    // The side buttons stay hidden until an event's data is loaded; on_eventdata_loader_ok shows
    // them.
    manage_showHide_menuBoutons(false);

    // A child of the window, so Qt deletes it after the destructor's body has waited for its
    // tasks.
    threadpool = new QThreadPool(this);
    m_screens = new OpenScreens(this);

    activity_overlay = new ActivityOverlay(this);
    activity_overlay->resize(size());

    const QString api = settings.apiPath("api");
    const QString appname = settings.AppNameMain;
    // The services have no parent given here and are held by unique pointers; the destructor frees
    // them itself once the pool is idle.
    eventdata_loader = std::make_unique<LoadEventData>(api, context, threadpool, appname);
    connect(eventdata_loader.get(), &LoadEventData::eventdata_load_ok, this, &window::on_eventdata_loader_ok);
    connect(eventdata_loader.get(), &LoadEventData::eventdata_load_error, this,
            &window::on_eventdata_loader_error);
    // A dropped answer needs no interface work: endSession has already hidden the activity
    // overlay.
    connect(eventdata_loader.get(), &LoadEventData::stale_load_dropped, this,
            [this] { log_debug(QStringLiteral("Chargement d'une session terminée : réponse ignorée")); });
    register_token_worker =
        std::make_unique<RegisterAppToken>(threadpool, api, settings.deskversioncode, appname);
    connect(register_token_worker.get(), &RegisterAppToken::token_ready, this, &window::on_app_token_ready);
    connect(register_token_worker.get(), &RegisterAppToken::error, this, &window::on_app_token_error);
    update_checker = std::make_unique<CheckAppUpdate>(threadpool, api, settings.deskversioncode, appname);
    connect(update_checker.get(), &CheckAppUpdate::update_available, this, &window::on_update_available);
    connect(update_checker.get(), &CheckAppUpdate::no_update, this, &window::on_no_update);
    connect(update_checker.get(), &CheckAppUpdate::error, this, &window::on_update_error);
    app_update_manager = std::make_unique<AppManageUpdate>(threadpool, settings.URL_INSTALLATEUR,
                                                           settings.NOM_FICHIER_INSTALLATEUR, appname);
    connect(app_update_manager.get(), &AppManageUpdate::progress, this, &window::update_download_progress_ui);
    connect(app_update_manager.get(), &AppManageUpdate::download_finished, this,
            &window::on_update_download_finished);
    connect(app_update_manager.get(), &AppManageUpdate::error, this, &window::on_update_download_error);
    user_status_checker = std::make_unique<CheckUserStatus>(threadpool, api, context, appname);
    // One flag is shared by these five services, and by the sign-in too in create_login_overlay,
    // so a single cancel reaches them all. A new service that uses the pool should be added to
    // this list, or the destructor may wait for its whole request.
    for (ServiceObject *service : std::initializer_list<ServiceObject *>{
             eventdata_loader.get(), register_token_worker.get(), update_checker.get(),
             app_update_manager.get(), user_status_checker.get()})
        service->setCancelFlag(m_closing);
    connect(user_status_checker.get(), &CheckUserStatus::user_valid, this, &window::on_user_valid);
    connect(user_status_checker.get(), &CheckUserStatus::user_revoked, this, &window::on_user_revoked);
    connect(user_status_checker.get(), &CheckUserStatus::error, this, &window::on_user_status_error);

    statubar_lbl_user = new QLabel(QString(), this);
    statubar_lbl_event = new QLabel(QString(), this);
    statubar_lbl_ressources = new QLabel(QString(), this);
    statubar_lbl_appupdate = new QLabel(QString(), this);
    statusBar()->addWidget(statubar_lbl_user);
    statusBar()->addWidget(statubar_lbl_event);
    statusBar()->addPermanentWidget(statubar_lbl_ressources);
    statusBar()->addPermanentWidget(statubar_lbl_appupdate);

    windows_force_close = false;

    // A zero timer fires when an event loop next turns, so the constructor has returned by then.
    // That loop can be a dialog's: if the automatic sign-in opens the event dialog, the workers
    // start while it is open.
    QTimer::singleShot(0, this, &window::start_async_tasks);
}

window::~window()
{
    // Background tasks call into the service objects: let them end first,
    // which they do within about a second once their requests are aborted.
    abortBackgroundWork();
    // Without this wait a task could call into a service freed just below. The cancel above has to
    // come first, or the wait lasts as long as the slowest request.
    if (threadpool)
        threadpool->waitForDone();
    // Freed here rather than left to member destruction, while the window's other members and
    // child widgets still exist.
    user_status_checker.reset();
    register_token_worker.reset();
    app_update_manager.reset();
    update_checker.reset();
    eventdata_loader.reset();
}

void window::start_async_tasks()
{
    // Guards against a second token registration. The flag also tells on_login_success and the
    // failed restart whether the periodic checks were ever begun.
    if (m_asyncTasksStarted)
        return;
    m_asyncTasksStarted = true;
    log_debug(QStringLiteral("[UI Prête] Lancement de la suite des workers en arrière-plan..."));
    register_token_worker->register_token_();
    startSessionChecks();
}

// Shared by the first start, a sign-in after a logout and a failed restart. Clearing the stopped
// flag keeps a later sign-in in the same session from starting the checks again.
void window::startSessionChecks()
{
    if (user_status_checker)
        user_status_checker->start_periodic_user_status_check();
    if (update_checker)
        update_checker->start_periodic_update_check();
    m_checksStopped = false;
}

// The placed flag is tested first because the production setting has no meaning until the settings
// are filled in. In production nothing is written.
void window::log_debug(const QString &message) const
{
    if (!m_settingsPlaced || settings.isAppInProduction)
        return;
    writeDebugTrace(message);
}

// Both overlays float over the window outside any layout, so their size must follow by hand. The
// null tests are needed because showMaximized in the constructor can bring a resize before they
// exist. The activity overlay is raised last and so ends on top.
void window::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (login_overlay) {
        login_overlay->move(0, 0);
        login_overlay->resize(size());
        login_overlay->raise();
    }
    if (activity_overlay) {
        activity_overlay->resize(size());
        activity_overlay->raise();
    }
}

// The window's own dialogs pass through here, giving one place where their nested loops start. A
// return value other than Accepted may mean a refusal or a forced close, so callers that act on it
// check m_programEnded where the difference counts.
int window::runDialog(QDialog &dialog)
{
    return Prompter::run(dialog);
}

// ---------------------------------------------------------------- side buttons

bool window::f_check_user_permission(const QString &role)
{
    const auto [allowed, message] = context->user_allowed(role);
    if (!allowed)
        Prompter::about(this, settings.AppNameMain, message);
    return allowed;
}

// The home button is left out on purpose of this list and keeps its visibility.
void window::manage_showHide_menuBoutons(bool action)
{
    for (QPushButton *button :
         {btn_compte, btn_ressources, btn_badge, btn_info, btn_attestation, btn_manifestation, btn_activity})
        button->setVisible(action);
}

// Reads a flag that may come as boolean, number or text; 0 means not public. For example true
// gives 1, " 1 " gives 1, 0.5 is cut to 0, and "true" gives 0 because it is not a whole number.
// Missing or unreadable values therefore deny access.
long long window::publicFlag(const Json &event)
{
    if (!event.is_object() || !event.contains("ispublic"))
        return 0;
    const Json &v = event.at("ispublic");
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float())
        return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Checks go from cheapest to costliest: role, public event, known key, then construction. The
// screen is built only when all three pass, and each early return leaves the open screens as they
// were.
void window::openScreen(const QString &key, const QString &role, bool needsPublicEvent)
{
    if (!f_check_user_permission(role))
        return;
    if (needsPublicEvent && publicFlag(context->current_event()) == 0) {
        Prompter::about(
            this, settings.TitleWindow,
            QStringLiteral("RAPPORT ACTION\n\nDésolé, Acces refusé à la gestion des manifestations. "
                           "Votre Evenement n'est pas public,"));
        return;
    }
    if (!ScreenFactory::hasScreen(key))
        return;
    QMainWindow *screen = nullptr;
    QString failure;
    try {
        screen = ScreenFactory::create(key, *this);
    } catch (const std::exception &e) {
        // An exception with an empty message still gives a non-null string, so the isNull test
        // below recognises a failure even without text.
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("erreur inconnue");
    }
    if (!failure.isNull()) {
        log_debug(QStringLiteral("Ouverture de l'écran '%1' impossible : %2").arg(key, failure));
        Prompter::critical(this, settings.AppNameMain,
                           QStringLiteral("Désolé ... \nImpossible d'ouvrir cet écran : ") + failure);
        return;
    }
    if (!screen)
        return;
    // Registered before it is shown, so a session that ends from now on closes it through
    // closeAll. The win pointer remembers just the latest screen and plays no part in that
    // clean-up.
    m_screens->adopt(screen);
    win = screen;
    win->show();
}

void window::f_btn_accueil()
{
    openScreen(QStringLiteral("accueil"), QStringLiteral("VIEWER"));
}

void window::f_btn_compte()
{
    openScreen(QStringLiteral("compte"), QStringLiteral("VIEWER"));
}

void window::f_btn_ressources()
{
    openScreen(QStringLiteral("ressources"), QStringLiteral("SUPERADMIN"));
}

void window::f_btn_badge()
{
    openScreen(QStringLiteral("badge"), QStringLiteral("ADMINPLUS"));
}

void window::f_btn_info()
{
    openScreen(QStringLiteral("info"), QStringLiteral("SUPERVISOR"));
}

void window::f_btn_attestation()
{
    openScreen(QStringLiteral("attestation"), QStringLiteral("ADMIN"));
}

void window::f_btn_manifestation()
{
    // Besides the role, this screen demands a public event: the last argument turns on the
    // publicFlag check.
    openScreen(QStringLiteral("manifestation"), QStringLiteral("SUPERVISOR"), true);
}

void window::f_btn_activity()
{
    openScreen(QStringLiteral("activity"), QStringLiteral("SUPERVISOR"));
}

// ---------------------------------------------------------------- login and event loading

void window::create_login_overlay()
{
    // Deletion is deferred because this can run inside a call chain that began in the old overlay,
    // for instance its own login signal; deleting at once would pull the object from under that
    // code.
    if (login_overlay)
        login_overlay->deleteLater();
    login_overlay = new LoginOverlay(settings.apiPath("api"), settings.AppNameMain, threadpool,
                                     settings.isAppInProduction, this);
    // The sign-in requests obey the same cancel flag as the services, so closing the program cuts
    // them too.
    if (login_overlay->auth)
        login_overlay->auth->cancel = m_closing;
    login_overlay->move(0, 0);
    login_overlay->resize(size());
    login_overlay->raise();
    // Connected before try_auto_login below, which can report success before it returns; a later
    // connection would miss that signal.
    connect(login_overlay.data(), &LoginOverlay::login_success, this, &window::on_login_success);
    login_overlay->show();
    // Last on purpose: it can run the whole of on_login_success, event dialog included, before
    // returning. Code placed after it may find the program already ended.
    login_overlay->auth->try_auto_login();
}

// Decides which roles count as main user in the context. "supervisor" passes in any case of
// letters, while "VIEWER" and "ADMINPLUS" do not.
bool window::isMainUserRole(const Json &user)
{
    static const QStringList roles{"SUPERVISOR", "ADMIN", "SUPERADMIN", "ZYV"};
    return roles.contains(upperRole(user));
}

bool window::isSuperAdminRole(const Json &user)
{
    static const QStringList roles{"SUPERADMIN", "ZYV"};
    return roles.contains(upperRole(user));
}

// Reached from the login overlay and also from the retry after a failed load, so a retry asks for
// the event code again. The answer to the load arrives later in on_eventdata_loader_ok or
// on_eventdata_loader_error, which hide the activity overlay.
void window::on_login_success(const nlohmann::ordered_json &user_data)
{
    context->set_current_user(user_data);
    // A sign-in after a logout must be watched again like the first one.
    if (m_asyncTasksStarted && m_checksStopped)
        startSessionChecks();
    statubar_lbl_user->setText(QStringLiteral(" | Connecté : ") + text(user_data, "firstname") + " " +
                               text(user_data, "lastname") + " - ACCES: " + text(user_data, "userrole"));
    // Taken before the dialog opens. If the counter was 3 and a revoked user is signed out
    // meanwhile, endSession makes it 4 and the check after the dialog stops the load.
    const unsigned session = m_session;
    if (!get_selected_event() && m_programEnded)
        return; // a forced close came while the dialog was open
    if (sessionEndedSince(session))
        return; // signed out while the dialog was open (a revoked user): nothing to load for
    activity_overlay->show_activity(QStringLiteral("Chargement des ressources en cours..."));
    eventdata_loader->load_eventdata_once();
}

// Returns the chosen code and stores it as the current event; nullopt means the dialog was not
// accepted and the context's current event is unchanged.
std::optional<QString> window::get_selected_event()
{
    Json events = context->user_events();
    // After this the context holds an object in any case, so the suggestions and the later lookup
    // have something to work on.
    if (!events.is_object()) {
        events = Json::object();
        context->set_user_events(events);
    }
    inputDialogFlex::Options options;
    options.window_title = QStringLiteral("Configuration ZYV");
    options.label_text = QStringLiteral("Veuillez saisir votre code d'événement :");
    options.placeholder = QStringLiteral("Ex: ZYV-2026");
    options.btn_right_text = QStringLiteral("VALIDER");
    options.is_mandatory = true;
    options.required = true;
    options.suggestions = inputDialogFlex::suggestion_texts(events);
    options.btn_action_text = QStringLiteral("🔄 Charger mes événements associés");
    // The callback runs while the dialog's loop is open and receives the dialog itself; it may
    // replace the events in the context.
    options.action_callback = [this](inputDialogFlex &dialog) { fetchUserEvents(dialog); };
    inputDialogFlex dialog(this, options);
    if (runDialog(dialog) != QDialog::Accepted)
        return std::nullopt;

    const QString value = dialog.get_value();
    // Read again because the dialog's action button may have fetched a new list since it opened.
    events = context->user_events();
    // The user may pick a suggestion or type a code. With events {"Salon": "EV1"}, entering
    // "Salon" gives "EV1"; entering "EV1" matches no key and is kept as typed.
    QString code = value;
    if (events.is_object()) {
        const auto it = events.find(value.toStdString());
        if (it != events.end() && it->is_string())
            code = QString::fromStdString(it->get<std::string>());
    }
    // Holds just the code for now. The full record replaces it once on_eventdata_loader_ok has the
    // server's answer.
    Json current = Json::object();
    current["event"] = code.toStdString();
    context->set_current_event(current);
    log_debug(QStringLiteral("Événement sélectionné mis à jour dans le contexte : ") + code);
    return code;
}

void window::fetchUserEvents(inputDialogFlex &dialog)
{
    const QString idleText = QStringLiteral("🔄 Charger mes événements associés");
    if (dialog.btn_action) {
        dialog.btn_action->setText(QStringLiteral("⏳ Connexion au serveur ZYV en cours..."));
        dialog.btn_action->setEnabled(false);
        // The read below blocks this thread, so without this turn of the loop the waiting text
        // would not be painted. The button is disabled first, so the events handled here cannot
        // start a second fetch through it.
        QCoreApplication::processEvents();
    }
    HomeItem reader;
    const ServiceRead fetched =
        reader.f_fetchUserEventsByEmail(text(context->current_user(), "email"), settings.apiPath("api"));
    const Json &events = fetched.data;
    const QString &message = fetched.message;
    const bool success = fetched.success;
    // A successful answer that is not an object is treated as a failure, since the suggestions and
    // the code lookup need names as keys.
    if (success && events.is_object()) {
        context->set_user_events(events);
        dialog.update_suggestions(events);
        return;
    }
    log_debug(QStringLiteral("Erreur API : ") + message);
    if (dialog.btn_action) {
        // Failure gives the button back for another try; the dialog stays open and a code can
        // still be typed.
        dialog.btn_action->setText(idleText);
        dialog.btn_action->setEnabled(true);
    }
}

// Turns the loaded reply into the session's state, then opens the side buttons. Missing parts
// become empty objects or arrays, so an incomplete reply gives lists with just their prompt rather
// than an exception.
void window::on_eventdata_loader_ok(const nlohmann::ordered_json &result)
{
    const Json empty = Json::object();
    USERDATA = result.is_object() && result.contains("userdata") ? result.at("userdata") : empty;
    // The server's user replaces the one from the sign-in, and the role tests in this method read
    // this newer record.
    context->set_current_user(USERDATA);
    EVENTDATA = result.is_object() && result.contains("eventdata") ? result.at("eventdata") : empty;
    context->set_current_event(EVENTDATA);
    context->set_isMainUser(isMainUserRole(USERDATA));

    // Gives back a copy, which lives until the promptList call using it has finished.
    const auto list = [&result](const char *key) {
        return result.is_object() && result.contains(key) ? result.at(key) : Json::array();
    };
    CUSTTYPEDATA = promptList(QStringLiteral("-- Sélectionnez TYPE"), list("custtypedata"), "custtype");
    GATEDATA = promptList(QStringLiteral("-- Sélectionnez GATE"), list("gatedata"), "gate");
    OPTION1DATA = promptList(QStringLiteral("-- Sélectionnez OPTION1"), list("option1data"), "option1");
    USER_PARAM["isSuperAdmin"] = isSuperAdminRole(USERDATA);

    // The logo is a public file: no token goes with it.
    const QString logoUrl = imaging::serviceFileAddress(
        settings.apiPath("eventitem"), {text(EVENTDATA, "event"), text(EVENTDATA, "eventlogo")});
    QString logoError;
    const QImage logo = imaging::fetchEventImage(logoUrl, 15, &logoError);
    // A logo that cannot be read does not fail the load: the picture already shown stays and the
    // buttons still appear.
    if (logo.isNull())
        log_debug(QStringLiteral("Logo load error : ") + logoError);
    else
        event_logo->setPixmap(rendre_fond_blanc_transparent(logo, 25));

    log_debug(QStringLiteral("Event resources loaded successfully"));
    statubar_lbl_event->setText(QStringLiteral(" | EVENT: ") + text(EVENTDATA, "event") + " | ");
    statubar_lbl_ressources->setText(QStringLiteral(" | Ressources EVENTDATA à jour | "));
    manage_showHide_menuBoutons(true);
    activity_overlay->hide_activity();
}

// User and event become null, which later object tests treat as absent. The events become an empty
// object instead, the form the event dialog expects.
void window::clearSession()
{
    context->set_current_user(nullptr);
    context->set_isMainUser(false);
    context->set_current_event(nullptr);
    context->set_user_events(Json::object());
}

// Common end for a logout and for leaving the program. Timers stop first so that no new check
// starts, then the requests in flight are disowned, then the counter moves so that code waiting
// behind an open dialog sees the change. ProgramEnd stops there: no logout is made and the context
// is kept.
void window::endSession(SessionEnd how)
{
    f_stopAllBackgroundTasksTimer();
    // A check or load still in flight speaks for this session, not the next one.
    if (user_status_checker)
        user_status_checker->end_session();
    if (update_checker)
        update_checker->end_session();
    if (eventdata_loader)
        eventdata_loader->end_session();
    ++m_session;
    m_checksStopped = true;
    // The disowned load will not reach the handlers that normally hide this overlay, so it has to
    // be hidden here.
    if (activity_overlay->isVisible())
        activity_overlay->hide_activity();
    // The next user starts with no screen of this one: each stops its work
    // and is destroyed as when closed.
    m_screens->closeAll();
    if (how == SessionEnd::SignOut)
        signOut();
}

void window::signOut()
{
    // The logout goes through the old overlay's sign-in object, so it must precede
    // create_login_overlay, which replaces that overlay.
    if (login_overlay && login_overlay->auth)
        login_overlay->auth->logout();
    clearSession();
    create_login_overlay();
    statubar_lbl_user->setText(QStringLiteral(" | Déconnecté"));
    statubar_lbl_event->clear();
    statubar_lbl_ressources->clear();
}

void window::on_eventdata_loader_error(const QString &message)
{
    manage_showHide_menuBoutons(false);
    activity_overlay->hide_activity();
    log_debug(QStringLiteral("Event resources loading failed : ") + message);
    // The question below runs its own loop, during which the user can be revoked or the program
    // closed. This number and m_programEnded decide whether the answer still applies.
    const unsigned session = m_session;
    const bool retry = Prompter::ask(
        this, settings.AppNameMain,
        QStringLiteral(
            "Echec d'initialisation\n\nImpossible de charger les ressources necessaires.\n\nRéessayer "
            "?\n\nCliquez sur YES pour Réessayer le Chargement | sur NO pour Annuler et vous "
            "Déconnecter"));
    if (m_programEnded)
        return; // the question was cut by a forced close: no answer, no logout
    if (sessionEndedSince(session))
        return; // the session ended while the question was open: its answer is moot
    if (retry) {
        // The user is read again after the question rather than before it. An empty or null record
        // cannot be loaded for, so the login overlay comes back.
        const Json user = context->current_user();
        if (user.is_object() && !user.empty())
            on_login_success(user);
        else
            create_login_overlay(); // nobody left to load for: sign in first
        return;
    }
    endSession(SessionEnd::SignOut);
}

// The token parameter is left unnamed and its value is kept out of the trace.
void window::on_app_token_ready(const QString &)
{
    log_debug(QStringLiteral("Application token ready: "));
}

void window::on_app_token_error(const QString &err)
{
    log_debug(QStringLiteral("Token registration error: ") + err);
}

void window::on_user_valid(const nlohmann::ordered_json &data)
{
    log_debug(QStringLiteral("USER STATUS - Utilisateur toujours valide (apptoken et usertoken valides)"));
    QString email;
    if (data.is_object() && data.contains("user"))
        email = text(data.at("user"), "email");
    log_debug(QStringLiteral("USER STATUS - user valide: ") +
              (email.isEmpty() ? QStringLiteral("Non renvoyé depuis le serveur") : email));
}

void window::on_user_revoked(const QString &message)
{
    log_debug(QStringLiteral("USER STATUS - Utilisateur invalide (apptoken et/ou usertoken invalides)"));
    // Signs out before the warning, without asking: the session is already closed while the
    // message waits for the user, and no screen stays usable behind it.
    f_actionLogOut(true);
    Prompter::warning(this, settings.c_WindowName, message);
}

// A check that fails, for example without a network, is just traced. It does not count as a
// revocation, so the user stays signed in.
void window::on_user_status_error(const QString &err)
{
    log_debug(QStringLiteral("USER STATUS - user status error: ") + err);
}

// Removes the stored sign-in entries one by one. Absent entries are skipped, and the trace names
// those whose removal succeeded.
void window::clear_test_tokens()
{
    CredentialStore &store = CredentialStore::instance();
    for (const char *key : {"apptoken", "installation_uuid", "lastuserid", "usertoken", "cached_user",
                            "last_online_validation"}) {
        const QString name = QString::fromLatin1(key);
        if (!store.get(kServiceName, name).found())
            continue;
        if (store.remove(kServiceName, name))
            log_debug(QStringLiteral("Deleted: ") + name);
    }
}

// ---------------------------------------------------------------- update prompts

void window::forcedClose()
{
    // Must come before close(), since closeEvent reads it to accept without a question. The
    // endProgram call then ends the loops of dialogs that are still open, which closing the window
    // alone would not do.
    windows_force_close = true;
    close();
    endProgram(0);
}

void window::endProgram(int code)
{
    // Done even when this window does not run the program: requests are cut in both cases, but the
    // exit below is reserved for a window started by runProgram.
    abortBackgroundWork();
    if (!m_runsProgram)
        return;
    // Set before the exit call, because code returning from a dialog's loop tests this flag to
    // tell a forced close from an ordinary refusal.
    m_programEnded = true;
    m_exitCode = code;
    // Ends every loop that runs, the dialogs' included; before the
    // application's own loop, runProgram sees m_programEnded instead.
    QCoreApplication::exit(code);
}

void window::abortBackgroundWork()
{
    m_closing->cancel();
}

void window::on_update_available(const nlohmann::ordered_json &reply)
{
    // Keeps a second offer from appearing while this dialog is open or the installer downloads. An
    // optional refusal or a failed download starts the timer again.
    update_checker->stop_update_timer();
    QString version = text(reply, "deskversion");
    // The default version applies when the key is absent; a key holding null leaves the version
    // empty.
    if (!reply.is_object() || !reply.contains("deskversion"))
        version = QStringLiteral("1.1.0.0");
    // The published digest lets the launch refuse a tampered installer.
    app_update_manager->set_update_target(version, text(reply, "installer_sha256"));
    // Absent means mandatory, while an explicit null, false or 0 makes the update optional.
    const bool mandatory = truth(reply, "isMandatoryUpdate", true);

    FlexActionDialog::Options options;
    options.window_title = settings.c_WindowName;
    options.html_text = QString::fromUtf8(kUpdateOfferHtml);
    options.btn_left_text = QString::fromUtf8(mandatory ? kMandatoryLeft : kOptionalLeft);
    options.btn_right_text = QStringLiteral("Mettre à jour");
    options.is_mandatory = mandatory;
    FlexActionDialog dialog(this, options);
    if (runDialog(dialog) == QDialog::Accepted) {
        // From here the work continues by signals: progress goes to the status bar, then
        // on_update_download_finished or on_update_download_error takes over.
        app_update_manager->start_update_();
    } else if (mandatory) {
        log_debug(QStringLiteral("Action obligatoire refusée -> Fermeture du logiciel"));
        forcedClose();
    } else {
        log_debug(QStringLiteral("Action optionnelle refusée -> On continue normalement"));
        update_checker->start_update_timer();
    }
}

void window::on_no_update(const nlohmann::ordered_json &reply)
{
    log_debug(QStringLiteral("Application déjà à jour"));
    // Only a real true counts: a text "1" or "true" does not.
    bool maintenance = false;
    if (reply.is_object() && reply.contains("isMaintenance")) {
        const Json &v = reply.at("isMaintenance");
        // Numbers must equal 1 exactly: 1 and 1.0 count, 2 does not. This is stricter than
        // truth(), which accepts any non-zero number.
        maintenance = (v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() == 1.0);
    }
    if (!maintenance)
        return;
    log_debug(QStringLiteral("Maintenance du logiciel en cours..."));
    QString message = QStringLiteral("Maintenance du logiciel en cours...");
    // The reply is known to be an object here, since maintenance can be true only after that test.
    if (reply.contains("message_maintenance"))
        message = text(reply, "message_maintenance");
    const QString html =
        QStringLiteral("<h2 style='color: #d97706; font-size: 19px; margin-bottom: 8px;'>Système en cours de "
                       "maintenance</h2><p style='font-size: 15px; color: #333333;'>") +
        message +
        QStringLiteral("</p><hr style='border: 0; border-top: 1px solid #ddd; margin: 10px 0;'><p "
                       "style='font-size: 13px; color: #555555;'>L'accès est temporairement suspendu pour "
                       "optimisation.</p>");
    // Read with truth(), so here a text such as "0" does count as mandatory.
    const bool mandatory = truth(reply, "isMandatoryMaintenance", true);

    FlexActionDialog::Options options;
    options.window_title = settings.c_WindowName;
    options.html_text = html;
    options.btn_left_text = QString::fromUtf8(mandatory ? kMandatoryLeft : kOptionalLeft);
    options.btn_right_text = QStringLiteral("Fermer et Réessayer pLus tard");
    options.is_mandatory = mandatory;
    FlexActionDialog dialog(this, options);
    // Both buttons close the program when maintenance is mandatory. When it is optional, the right
    // one closes and the left one lets the user go on.
    if (runDialog(dialog) == QDialog::Accepted || mandatory) {
        log_debug(QStringLiteral("Maintenance en cours, fermeture de l'application."));
        forcedClose();
    } else {
        log_debug(QStringLiteral("Maintenance mineur en cours, Pas de fermeture obligatoire du logiciel"));
    }
}

void window::on_update_error(const QString &message)
{
    log_debug(QStringLiteral("Erreur update: ") + message);
}

void window::update_download_progress_ui(int percent)
{
    // The %1 is replaced and the percent sign after it stays: 42 shows as "42%". From 100 upward
    // the finished text is shown instead.
    if (percent < 100)
        statubar_lbl_appupdate->setText(
            QStringLiteral(" <span style='color: #2563eb;'>📥 Téléchargement : <b>%1%</b></span> ")
                .arg(percent));
    else
        statubar_lbl_appupdate->setText(
            QStringLiteral(" <span style='color: #16a34a;'>📥 Téléchargement terminé !</span> "));
}

// Asks to install what was downloaded. Accepting starts the installer, whose exit hook ends the
// program through endProgram; refusing deletes the file and closes, even if the update itself was
// optional.
void window::on_update_download_finished(const QString &path)
{
    FlexActionDialog::Options options;
    options.window_title = settings.c_WindowName;
    options.html_text = QString::fromUtf8(kInstallHtml);
    options.btn_left_text = QString::fromUtf8(kMandatoryLeft);
    options.btn_right_text = QStringLiteral("Installer maintenant");
    options.is_mandatory = true;
    FlexActionDialog dialog(this, options);
    if (runDialog(dialog) == QDialog::Accepted) {
        QString error;
        // A failed launch shows its reason and leaves the program running, with the downloaded
        // file not deleted here.
        if (app_update_manager->launch_installer(path, &error) != AppManageUpdate::LaunchError::None)
            Prompter::critical(this, QStringLiteral("Erreur"), error);
        return;
    }
    log_debug(QStringLiteral("Installation obligatoire refusée -> Nettoyage et fermeture du logiciel"));
    // Deleted before the forced close, which ends the program's loops.
    app_update_manager->delete_installer(path);
    forcedClose();
}

void window::on_update_download_error(const QString &message)
{
    statubar_lbl_appupdate->clear();
    log_debug(QStringLiteral("Echec du chargement de la mise a jour: ") + message);
    Prompter::critical(this, QStringLiteral("Erreur"),
                       QStringLiteral("Le chargemet de la mise à jour a échoué, peut etre du à un souci de "
                                      "connexion. La reprise se fera automatiquement"));
    // The timer was stopped when the update was offered, so without this no later check would
    // offer it again.
    update_checker->start_update_timer();
}

// ---------------------------------------------------------------- logout, close, restart, open

void window::f_stopAllBackgroundTasksTimer()
{
    log_debug(QStringLiteral("[Clean-up] Arrêt centralisé de tous les timers d'arrière-plan..."));
    [[maybe_unused]] const auto report = [this](const char *name, bool stopped) {
        log_debug(stopped
                      ? QStringLiteral("  -> Timer de '%1' arrêté activement.").arg(name)
                      : QStringLiteral("  -> Timer de '%1' était déjà au repos (Rien à faire).").arg(name));
    };
    if (user_status_checker)
        report("user_status_checker", user_status_checker->stop_timer());
    if (update_checker)
        report("update_checker", update_checker->stop_timer());
}

// With force set, as for a revoked user, no question is asked and the sign-out cannot be refused.
void window::f_actionLogOut(bool force)
{
    if (!force &&
        !Prompter::ask(this, settings.AppNameMain,
                       QStringLiteral("Cette action vous déconnecte du Logiciel. Continuer ?\n\nCliquez "
                                      "sur YES pour continuer | sur NO pour annuler")))
        return;
    endSession(SessionEnd::SignOut);
    log_debug(QStringLiteral("Deconnexion réussie"));
}

// An ordinary close asks first and ends the session without a logout. A forced close skips both
// the question and endSession, since forcedClose goes on to endProgram itself.
void window::closeEvent(QCloseEvent *event)
{
    if (windows_force_close) {
        event->accept();
        return;
    }
    if (Prompter::ask(this, settings.AppNameMain,
                      QStringLiteral("Cette action Fermera Le Logiciel. Continuer ?\n\nCliquez sur YES pour "
                                     "continuer | sur NO pour annuler"))) {
        endSession(SessionEnd::ProgramEnd);
        // Cuts running requests now, so the destructor's wait for the pool stays short.
        abortBackgroundWork();
        event->accept();
    } else {
        event->ignore();
    }
}

void window::f_actionQuitter()
{
    close();
}

// Starts a second copy and ends this one once that start has succeeded. Until then each step can
// be taken back: the guard is taken again and the checks are started again on failure.
void window::f_actionRestart()
{
    if (!Prompter::ask(
            this, settings.AppNameMain,
            QStringLiteral("Cette action Redémarrera Le Logiciel. Continuer ?\nCliquez sur YES pour "
                           "continuer | sur NO pour annuler")))
        return;
    f_stopAllBackgroundTasksTimer();
    const QString program = QCoreApplication::applicationFilePath();
    // Drops the program path, which startDetached gets separately: ["zyv", "--x"] passes on just
    // ["--x"].
    const QStringList args = commandLine().mid(1);
    log_debug(QStringLiteral("[Restart] Commande de redémarrage : ") +
              (QStringList{program} + args).join(' '));
    // Must precede the start, or the new copy would find this one still holding the guard.
    if (g_instanceGuard)
        g_instanceGuard->release();
    QString error;
    if (!platform::startDetached(program, args, &error)) {
        // This copy stays: it keeps the guard and its background checks.
        if (g_instanceGuard)
            g_instanceGuard->acquire();
        // If the deferred start has not run yet, it will begin the checks itself, so they are not
        // started here.
        if (m_asyncTasksStarted)
            startSessionChecks();
        Prompter::critical(this, settings.AppNameMain,
                           QStringLiteral("Désolé ... \nRedémarrage impossible : ") + error);
        return;
    }
    // ProgramEnd closes the screens but makes no logout. Going on with endProgram instead of
    // close() avoids a second question from closeEvent.
    endSession(SessionEnd::ProgramEnd);
    endProgram(0);
}

void window::f_actionOuvrir()
{
    // Gives "" until a load has filled EVENTDATA with an event, so the folder is opened only for
    // an event that was really loaded, not for a code merely typed in the dialog.
    const QString code = text(EVENTDATA, "event");
    if (code.isEmpty()) {
        Prompter::warning(
            this, settings.AppNameMain,
            QStringLiteral("Désolé ... \nAucun événement chargé : choisissez d'abord un événement."));
        return;
    }
    // The event's own folder: the profile path around it is never rewritten.
    openEventFile(this, settings.AppNameMain, settings, code, QString());
}
