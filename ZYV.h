#pragma once
// The main window: the hub of the session. It holds the session context, the
// records the screens receive, the thread pool, the overlays, the background
// services and the status bar; its side buttons open the screens.
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/net/CancelFlag.h"
#include "ui/ZYV/Ui_ZYV.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class ActivityOverlay;
class AppContext;
class AppManageUpdate;
class CheckAppUpdate;
class CheckUserStatus;
class LoadEventData;
class LoginOverlay;
class OpenScreens;
class QThreadPool;
class RegisterAppToken;
class SingleInstanceGuard;
class inputDialogFlex;

class window : public QMainWindow, public Ui_ZYV, public ZyvWindowBase
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    window();
    ~window() override;

    // The guard that main() holds; the restart releases it before it starts
    // the new copy.
    static void setInstanceGuard(SingleInstanceGuard *guard);
    // The command line as it was given (Qt takes its own options out of
    // arguments()): the restart repeats it. main() keeps it before the
    // application object exists.
    static void setCommandLine(const QStringList &arguments);
    static QStringList commandLine();

    // The program's run, once the application object exists: the window,
    // the login overlay, then the event loop; answers the exit code. A
    // forced close ends it in every phase, also while the start-up dialogs
    // run before the loop. `prepare` runs on the shown window before the
    // login overlay (tests answer its dialogs there).
    static int runProgram(const std::function<void(window &)> &prepare = {});

    Ui_ZYV *const ui = this;
    AppContext *context = nullptr;
    Json USER_PARAM;
    Json UserDefault;
    QStringList CUSTTYPEDATA;
    QStringList GATEDATA;
    QStringList OPTION1DATA;

    QThreadPool *threadpool = nullptr;
    ActivityOverlay *activity_overlay = nullptr;
    std::unique_ptr<LoadEventData> eventdata_loader;
    std::unique_ptr<RegisterAppToken> register_token_worker;
    std::unique_ptr<CheckAppUpdate> update_checker;
    std::unique_ptr<AppManageUpdate> app_update_manager;
    std::unique_ptr<CheckUserStatus> user_status_checker;

    QLabel *statubar_lbl_user = nullptr;
    QLabel *statubar_lbl_event = nullptr;
    QLabel *statubar_lbl_ressources = nullptr;
    QLabel *statubar_lbl_appupdate = nullptr;
    bool windows_force_close = false;

    QPointer<LoginOverlay> login_overlay;
    // The screen opened last; empty again once that screen is destroyed.
    QPointer<QMainWindow> win;

    void start_async_tasks();
    void log_debug(const QString &message) const;

    // Side buttons.
    bool f_check_user_permission(const QString &role);
    void manage_showHide_menuBoutons(bool action);
    // Role check, the public-event check for the submissions, then the
    // screen registered under `key` (nothing when none is).
    void openScreen(const QString &key, const QString &role, bool needsPublicEvent = false);
    // `ispublic` of the current event as a whole number; 0 when missing or
    // not a whole number.
    static long long publicFlag(const Json &event);

    // Login hand-over and event loading.
    void create_login_overlay();
    std::optional<QString> get_selected_event();
    void fetchUserEvents(inputDialogFlex &dialog);
    void clear_test_tokens();
    // Role tests of the loaded user, on the upper-cased role.
    static bool isMainUserRole(const Json &user);
    static bool isSuperAdminRole(const Json &user);

    void f_stopAllBackgroundTasksTimer();

public Q_SLOTS:
    void f_btn_accueil();
    void f_btn_compte();
    void f_btn_ressources();
    void f_btn_badge();
    void f_btn_info();
    void f_btn_attestation();
    void f_btn_manifestation();
    void f_btn_activity();

    void on_login_success(const nlohmann::ordered_json &user_data);
    void on_eventdata_loader_ok(const nlohmann::ordered_json &result);
    void on_eventdata_loader_error(const QString &message);
    void on_app_token_ready(const QString &token);
    void on_app_token_error(const QString &err);
    void on_user_valid(const nlohmann::ordered_json &data);
    void on_user_revoked(const QString &message);
    void on_user_status_error(const QString &err);

    void on_update_available(const nlohmann::ordered_json &reply);
    void on_no_update(const nlohmann::ordered_json &reply);
    void on_update_error(const QString &message);
    void update_download_progress_ui(int percent);
    void on_update_download_finished(const QString &path);
    void on_update_download_error(const QString &message);

    void f_actionLogOut(bool force = false);
    void f_actionQuitter();
    void f_actionRestart();
    void f_actionOuvrir();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int runDialog(QDialog &dialog);
    void forcedClose();
    // Ends the program's run with `code` (see runProgram); nothing outside it.
    void endProgram(int code);
    void abortBackgroundWork();
    void startSessionChecks();
    // How a session ends: with the user signed out (the menu's logout, a
    // revoked user, "No" after a failed load), or with the program (a
    // restart, a confirmed close), which keeps the stored session for the
    // next start.
    enum class SessionEnd { SignOut, ProgramEnd };
    // The one way out of a session: the periodic checks stop and stay
    // stopped until the next sign-in, what is still in flight for this
    // session (a status check, the event load) is dropped when it answers,
    // the busy veil goes, the screens close; then, for a sign-out, the user
    // is signed out.
    void endSession(SessionEnd how);
    // True when a session ended after `session` began.
    bool sessionEndedSince(unsigned session) const { return m_session != session; }
    // Empties the session's user, event and events, as a logout does.
    void clearSession();
    // Back to the signed-out state: the service's logout, the session
    // emptied, a new login overlay and the status bar cleared.
    void signOut();

    // Every screen opened and not destroyed yet: a closed one is destroyed,
    // and a sign-out closes them all.
    OpenScreens *m_screens = nullptr;
    bool m_settingsPlaced = false;
    bool m_asyncTasksStarted = false;
    bool m_checksStopped = false;
    unsigned m_session = 0; // sessions ended so far
    std::shared_ptr<net::CancelFlag> m_closing = net::CancelFlag::make();
    bool m_runsProgram = false;  // built by runProgram
    bool m_programEnded = false; // endProgram was called
    int m_exitCode = 0;
};
