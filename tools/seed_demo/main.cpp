// Demo set-up of the account screen: stores the administrator code under
// "adminpassword" in the credential store (never in a file) and registers one
// ADMIN and one AGENT local account through the program's own registration.
// The values come from the environment: ZYV_DEMO_ADMIN_CODE,
// ZYV_DEMO_ADMIN_PASSWORD and ZYV_DEMO_AGENT_PASSWORD. Running it again
// changes nothing.
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/platform/CredentialStore.h"
#include "screens/COMPTE_M/LocalAccounts.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdio>

namespace
{

int fail(const QString &text)
{
    std::fprintf(stderr, "seed_demo_accounts : %s\n", text.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString code = qEnvironmentVariable("ZYV_DEMO_ADMIN_CODE");
    const QString adminPassword = qEnvironmentVariable("ZYV_DEMO_ADMIN_PASSWORD");
    const QString agentPassword = qEnvironmentVariable("ZYV_DEMO_AGENT_PASSWORD");
    if (code.isEmpty() || adminPassword.isEmpty() || agentPassword.isEmpty())
        return fail(QStringLiteral("ZYV_DEMO_ADMIN_CODE, ZYV_DEMO_ADMIN_PASSWORD et ZYV_DEMO_AGENT_PASSWORD "
                                   "sont nécessaires"));

    QString error;
    if (!CredentialStore::instance().set(QStringLiteral("ZYV"), QStringLiteral("adminpassword"), code,
                                         &error))
        return fail(QStringLiteral("code administrateur non enregistré : ") + error);

    int status = 0;
    {
        ZyvWindowBase settings;
        try {
            HomeItem::Data_(settings);
        } catch (const SettingsError &e) {
            return fail(e.message());
        }
        QSqlDatabase db = accounts::LocalAccounts::openConnection(settings.settings.database,
                                                                  QStringLiteral("seed"), &error);
        if (!db.isOpen())
            return fail(error);
        accounts::LocalAccounts local(db, settings.settings);
        const struct {
            const char *type, *nom, *prenom, *email;
            QString password;
        } demo[] = {{"ADMIN", "Martin", "Claire", "claire.martin@exemple.com", adminPassword},
                    {"AGENT", "Bernard", "Hugo", "hugo.bernard@exemple.com", agentPassword}};
        for (const auto &d : demo) {
            accounts::Registration r;
            r.type = QString::fromLatin1(d.type);
            r.nom = QString::fromUtf8(d.nom);
            r.prenom = QString::fromUtf8(d.prenom);
            r.email = QString::fromLatin1(d.email);
            r.phone = QStringLiteral("+000 12 34 56 78");
            r.password = d.password;
            r.confirmation = d.password;
            const auto result = local.registerAccount(r);
            // Already registered by an earlier run: the password is in use.
            if (result.outcome == accounts::RegisterOutcome::Saved ||
                result.outcome == accounts::RegisterOutcome::PasswordRefused)
                continue;
            status = fail(
                QStringLiteral("compte %1 non enregistré %2")
                    .arg(r.type, result.databaseError.isEmpty() ? QString() : ": " + result.databaseError));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    return status;
}
