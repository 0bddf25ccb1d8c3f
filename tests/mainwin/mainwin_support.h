#pragma once
// Pieces shared by the main-window tests: a temporary home (APPDATA and
// USERPROFILE), the stand-in with the demo data, an in-memory credential
// store holding a demo session, dialog answers that never block, and stand-in
// screens registered under the side buttons' keys.
#include "ZYV.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/auth/app_manage_update.h"
#include "modules/auth/check_app_update.h"
#include "modules/auth/check_user_status.h"
#include "modules/context/AppContext.h"
#include "modules/platform/CredentialStore.h"
#include "modules/ui/FlexActionDialog.h"
#include "modules/ui/inputDialogFlex.h"
#include "screens/ScreenFactory.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace mainwin_support
{

using Json = nlohmann::ordered_json;
using testsupport::freshStore;

inline const QString kApp = QStringLiteral("ZYV");

inline StandinProcess::Options demoData()
{
    StandinProcess::Options o;
    o.dataDir = QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo");
    return o;
}

inline void useHome(const QTemporaryDir &home)
{
    qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toUtf8());
    qputenv("USERPROFILE", home.filePath(QStringLiteral("profile")).toUtf8());
}

// The demo's ADMINPLUS user, signed in earlier on this installation.
inline void storeDemoSession(CredentialStore &store)
{
    store.set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
    store.set(kApp, QStringLiteral("usertoken"), QStringLiteral("demo-token-adminplus"));
    store.set(kApp, QStringLiteral("lastuserid"), QStringLiteral("1"));
}

// Signs `user` in through the login form (EVT2025, password "demo").
inline void submitLogin(window &w, const QString &user)
{
    QVERIFY(w.login_overlay);
    w.login_overlay->event_edit->setText("EVT2025");
    w.login_overlay->user_edit->setText(user);
    w.login_overlay->password_edit->setText("demo");
    w.login_overlay->try_login();
}

inline void resetSession()
{
    AppContext::instance().reset();
}

inline int countPath(const Json &journal, const QString &path)
{
    int n = 0;
    for (const auto &e : journal)
        if (QString::fromStdString(e.value("path", std::string())) == path)
            ++n;
    return n;
}

inline QString api(const char *endpoint)
{
    return QStringLiteral("/php-rest-api/api/") + QLatin1String(endpoint);
}

inline QString formValue(const Json &entry, const QString &key)
{
    for (const auto &p : StandinProcess::pairs(entry.value("form", Json::array())))
        if (p.first == key)
            return p.second;
    return QString();
}

// Base of the main-window test classes: a temporary home, the stand-in and
// the credential store of the current test (or of the whole class).
class MainWindowTest : public QObject
{
protected:
    // From init (or initTestCase): a new home, the stand-in on the demo data,
    // an empty store and no session.
    void startDemo()
    {
        home = std::make_unique<QTemporaryDir>();
        useHome(*home);
        standin = std::make_unique<StandinProcess>(demoData());
        QVERIFY2(standin->start(), qPrintable(standin->errorString()));
        store = freshStore();
        resetSession();
    }

    // From cleanup (or cleanupTestCase): the stand-in stopped, then the home removed.
    void stopDemo()
    {
        standin.reset();
        home.reset();
    }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<StandinProcess> standin;
    std::shared_ptr<MemoryCredentialStore> store;
};

// What the window's modal dialogs saw, and how to answer them.
struct DialogScript {
    struct Seen {
        QString type; // "input" or "flex"
        QString title;
        QString text; // label text
        QString left, right;
        bool mandatory = false;
        bool actionButton = false;
        QStringList suggestions;
    };
    QList<Seen> seen;
    // Called for each event-code dialog: answer with the code to type (the
    // dialog may be driven further first); empty answers "reject".
    std::function<QString(inputDialogFlex &)> eventCode = [](inputDialogFlex &) { return QString(); };
    // Answers of the flex prompts in order; then `flexDefault`.
    QList<bool> flexAnswers;
    bool flexDefault = false;

    int operator()(QDialog &dialog)
    {
        Seen s;
        if (auto *input = qobject_cast<inputDialogFlex *>(&dialog)) {
            s.type = QStringLiteral("input");
            s.title = input->windowTitle();
            s.text = input->label_info ? input->label_info->text() : QString();
            s.actionButton = input->btn_action && !input->btn_action->isHidden();
            if (input->list_suggestions)
                for (int i = 0; i < input->list_suggestions->count(); ++i)
                    s.suggestions << input->list_suggestions->item(i)->text();
            seen << s;
            const QString code = eventCode(*input);
            if (code.isNull())
                return QDialog::Rejected;
            input->input_field->setText(code);
            return QDialog::Accepted;
        }
        if (auto *flex = qobject_cast<FlexActionDialog *>(&dialog)) {
            s.type = QStringLiteral("flex");
            s.title = flex->windowTitle();
            s.text = flex->label_text->text();
            s.left = flex->btn_left->text();
            s.right = flex->btn_right->text();
            s.mandatory = FlexActionDialog::truth(flex->is_mandatory);
            seen << s;
            const bool accept = flexAnswers.isEmpty() ? flexDefault : flexAnswers.takeFirst();
            return accept ? QDialog::Accepted : QDialog::Rejected;
        }
        seen << s;
        return QDialog::Rejected;
    }
};

// A screen as the side buttons build it: it keeps its key.
class FakeScreen : public QMainWindow
{
public:
    FakeScreen(const QString &key, QWidget *parent) : QMainWindow(parent), key(key) {}
    QString key;
};

inline const QStringList &screenKeys()
{
    static const QStringList keys{"accueil",     "badge",         "activity",   "info",
                                  "attestation", "manifestation", "ressources", "compte"};
    return keys;
}

inline void registerFakeScreens()
{
    for (const QString &key : screenKeys())
        ScreenFactory::registerScreen(key,
                                      [key](window &w) -> QMainWindow * { return new FakeScreen(key, &w); });
}

inline void unregisterScreens()
{
    for (const QString &key : screenKeys())
        ScreenFactory::unregisterScreen(key);
}

} // namespace mainwin_support
