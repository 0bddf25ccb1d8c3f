/*
 * Window of the local accounts: it passes the typed texts to LocalAccounts and turns each outcome
 * into a message box. The constructor opens a database connection of its own, and the destructor
 * gives it back. The registration form starts hidden and appears once f_valider has accepted the
 * administrator code. Each account action works the same way: wait cursor up, one blocking call,
 * cursor restored, then the box.
 */
#include "screens/COMPTE_M/COMPTE.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/OpenFile.h"
#include "modules/ui/WaitCursor.h"

#include <QAtomicInt>

using accounts::ChangeOutcome;
using accounts::RegisterOutcome;
using accounts::UnlockOutcome;

namespace
{

const char kSorry[] = "Désolé ...\n";
const char kReport[] = "RAPPORT ACTION\n\n";

QString sorry(const char *text)
{
    return QString::fromUtf8(kSorry) + QString::fromUtf8(text);
}

// For causes known only at run time; sorry() serves the fixed texts.
QString databaseFailure(const QString &cause)
{
    return QString::fromUtf8(kSorry) + cause;
}

} // namespace

COMPTE::COMPTE(QWidget *parent) : QMainWindow(parent)
{
    ui.setupUi(this);

    // Fixed width; the height that the unlocked form needs, measured while
    // every registration widget is still in the layout.
    ensurePolished();
    // 488 is the least height: a hint of 530 gives 530, a hint of 400 gives 488.
    setFixedSize(823, std::max(488, minimumSizeHint().height()));

    HomeItem::Data_(*this);

    static QAtomicInt counter;
    // Qt registers connections by name, and adding one under a name in use replaces the first. The
    // counter gives each window its own: "zyv-compte-0", then "zyv-compte-1".
    m_connectionName = QStringLiteral("zyv-compte-%1").arg(counter.fetchAndAddRelaxed(1));
    QString error;
    conn = accounts::LocalAccounts::openConnection(settings.database, m_connectionName, &error);
    if (!conn.isOpen()) {
        // The handle must be dropped before removeDatabase, which otherwise warns that the
        // connection is still in use. It is done here because the destructor does not run when the
        // constructor throws.
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw SettingsError(QStringLiteral("Désolé, impossible d'ouvrir la base de données :\n%1\n%2")
                                .arg(settings.database, error));
    }
    local_accounts = std::make_unique<accounts::LocalAccounts>(conn, settings);

    for (const QString &type : settings.c_CompteType)
        ui.CompteType->addItem(type);

    connect(ui.actionQuitter, &QAction::triggered, this, [this] { f_actionQuitter(); });
    connect(ui.actionOuvrir, &QAction::triggered, this, [this] { f_actionOuvrir(); });

    for (QWidget *w : registrationWidgets())
        w->hide();

    connect(ui.valider, &QPushButton::clicked, this, [this] { f_valider(); });
    connect(ui.enregistrer, &QPushButton::clicked, this, [this] { f_enregistrer(); });
    connect(ui.changer, &QPushButton::clicked, this, [this] { f_changer(); });
    connect(ui.voir_password, &QCheckBox::stateChanged, this, [this] { f_voir_password(); });

    // No password stays in clear on disk: the rewrite runs once here, and
    // again inside each action while it keeps failing.
    WaitCursor wait;
    // A failure is shown but does not stop the window from opening. The cursor is restored first,
    // so that the box does not appear under the wait cursor.
    if (!local_accounts->rewriteClearValues(&error)) {
        wait.restore();
        message(databaseFailure(error));
    }
}

COMPTE::~COMPTE()
{
    // The order matters: the accounts object goes first because it was built on the connection,
    // then the connection is closed and the handle dropped, and only then can the name be removed.
    local_accounts.reset();
    conn.close();
    conn = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// One list serves both the hiding in the constructor and the showing after the unlock. A
// registration widget left out of it would be visible from the start.
QList<QWidget *> COMPTE::registrationWidgets() const
{
    return {ui.CompteType,
            ui.label_type_compte,
            ui.prenom,
            ui.label_prenom,
            ui.nom,
            ui.label_nom,
            ui.email,
            ui.label_email,
            ui.phone,
            ui.label_phone,
            ui.label_phone_exemple,
            ui.password,
            ui.label_mot_passe,
            ui.confirmer_password,
            ui.label_confirmer_mot_passe,
            ui.voir_password,
            ui.enregistrer};
}

void COMPTE::message(const QString &text)
{
    Prompter::about(this, settings.TitleWindow, text);
}

std::vector<accounts::AccountRow> COMPTE::get_password_admin()
{
    QString error;
    // A failed read gives an empty list, the same as a table without matching rows; the error text
    // goes no further.
    return local_accounts->readRows(true, &error).value_or(std::vector<accounts::AccountRow>());
}

std::vector<accounts::AccountRow> COMPTE::get_password_all()
{
    QString error;
    return local_accounts->readRows(false, &error).value_or(std::vector<accounts::AccountRow>());
}

void COMPTE::f_valider()
{
    WaitCursor wait;
    const auto result = local_accounts->unlock(ui.codeadmin->text());
    wait.restore();
    switch (result.outcome) {
    case UnlockOutcome::Unlocked:
        // Swaps the code entry for the registration form. No method here swaps them back, so the
        // form stays open for the life of the window.
        for (QWidget *w : registrationWidgets())
            w->show();
        ui.codeadmin->hide();
        ui.label_code_admin->hide();
        ui.valider->hide();
        message(QStringLiteral("Félicitations ...\nBienvenue Administrateur !!!"));
        break;
    case UnlockOutcome::Refused:
        message(sorry("Mot de passe Admin non valide"));
        break;
    case UnlockOutcome::DatabaseFailure:
        message(databaseFailure(result.databaseError));
        break;
    }
}

void COMPTE::f_enregistrer()
{
    // The texts go as typed, with no trimming or check here: registerAccount decides, and the
    // first rule it reports picks the message. The fields keep their content whatever the outcome.
    accounts::Registration input;
    input.type = ui.CompteType->currentText();
    input.nom = ui.nom->text();
    input.prenom = ui.prenom->text();
    input.email = ui.email->text();
    input.phone = ui.phone->text();
    input.password = ui.password->text();
    input.confirmation = ui.confirmer_password->text();

    WaitCursor wait;
    const auto result = local_accounts->registerAccount(input);
    wait.restore();
    // No default label, so that a compiler can warn about an outcome without a case; such an
    // outcome would show no box at all.
    switch (result.outcome) {
    case RegisterOutcome::Saved:
        message(QString::fromUtf8(kReport) +
                QStringLiteral("Félicitations ...\nEnregistrement effectué avec succes !!! "));
        break;
    case RegisterOutcome::InvalidType:
        message(sorry("Impossible d'enregistrer car Type de Compte invalide"));
        break;
    case RegisterOutcome::PasswordRefused:
        // The length is written into the text, not taken from the rule, so a change of the limit
        // in LocalAccounts must be repeated here. The text for a password change, further down,
        // has its own figure.
        message(sorry("Impossible d'enregistrer. Mot de passe invalide.\n"
                      "Choisissez un autre mot de passe d'au moins 8 caracteres !!! "));
        break;
    case RegisterOutcome::ConfirmationMismatch:
        message(sorry("Impossible d'enregistrer. Conformation de mot de passe incorrecte. "
                      "Re-Vérifiez votre mot de passe. "));
        break;
    case RegisterOutcome::LettersOrDigitsOnly:
        message(sorry("Impossible d'enregistrer. Mot de passe invalide.\n"
                      "Choisissez un mot de passe composé de chiffres et lettres !!! "));
        break;
    case RegisterOutcome::DatabaseFailure:
        message(databaseFailure(result.databaseError));
        break;
    }
}

void COMPTE::f_changer()
{
    WaitCursor wait;
    const auto result = local_accounts->changePassword(ui.oldpassword->text(), ui.newpassword->text(),
                                                       ui.confirmer_newpassword->text());
    wait.restore();
    // Here the heading comes before refusals as well as success, whereas registration puts it
    // before success only.
    QString message_tobox = QString::fromUtf8(kReport);
    switch (result.outcome) {
    case ChangeOutcome::Changed:
        message_tobox +=
            QStringLiteral("Félicitations ...\nNouveau Mot de Passe enregistré avec succes !!! ");
        break;
    case ChangeOutcome::OldPasswordRefused:
        message_tobox += sorry("Impossible d'enregistrer. Mot de passe invalide. Action non autorisée ");
        break;
    case ChangeOutcome::ConfirmationMismatch:
        message_tobox += sorry("Impossible d'enregistrer. Echec de confirmation du nouveau mot de passe");
        break;
    case ChangeOutcome::NewPasswordRefused:
        message_tobox += sorry("Impossible d'enregistrer. Mot de passe invalide.\n"
                               "Choisissez un autre mot de passe d'au moins 6 caracteres !!! ");
        break;
    case ChangeOutcome::LettersOrDigitsOnly:
        message_tobox += sorry("Impossible d'enregistrer. Mot de passe invalide.\n"
                               "Choisissez un mot de passe composé de chiffres et lettres !!! ");
        break;
    case ChangeOutcome::NotNeeded:
        message_tobox += sorry("Action non necessaire !!! ");
        break;
    case ChangeOutcome::DatabaseFailure:
        // A database failure is no report of the change: its own box.
        message(databaseFailure(result.databaseError));
        // Returns at once, otherwise the bare heading would follow in a second box.
        return;
    }
    message(message_tobox);
}

void COMPTE::f_voir_password()
{
    // Both fields share one mode, so the password and its confirmation are shown or masked
    // together.
    const QLineEdit::EchoMode mode = ui.voir_password->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    ui.password->setEchoMode(mode);
    ui.confirmer_password->setEchoMode(mode);
    // Only where the field can be seen: the box may be ticked from the other page.
    if (ui.tabWidget->currentWidget() == ui.tab_infos)
        ui.password->setFocus();
}

void COMPTE::f_actionOuvrir()
{
    QString error;
    const QString folder = EventPaths::impressionFolderWithoutEvent(
        settings.folder_impression, QStringLiteral("COMPTE UTILISATION"), &error);
    // An empty folder is the sign of failure, with the cause in `error`; the file dialog is then
    // not opened.
    if (folder.isEmpty()) {
        Prompter::warning(this, settings.TitleWindow, QString::fromUtf8(kSorry) + error);
        return;
    }
    openFileFromFolder(this, settings.TitleWindow, folder, QStringLiteral("OUVRIR FICHIER"),
                       QStringLiteral("pdf(*.pdf)"));
}

void COMPTE::f_actionQuitter()
{
    // In Qt, closing hides the window and destroys it only if it has the delete-on-close
    // attribute. The database connection is released by the destructor, not here.
    close();
}
