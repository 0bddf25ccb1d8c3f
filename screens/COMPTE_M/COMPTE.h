#pragma once
// The account screen: the local desktop accounts of tableuser. The
// administrator code (or an ADMIN account's password) unlocks the
// registration of accounts; whoever knows an account's password can change it.
#include "modules/HomeItem/ZyvWindowBase.h"
#include "screens/COMPTE_M/LocalAccounts.h"
#include "ui/COMPTE/Ui_COMPTE.h"

#include <QMainWindow>
#include <QSqlDatabase>

#include <memory>
#include <vector>

class COMPTE : public QMainWindow, public Ui_COMPTE, public ZyvWindowBase
{
    Q_OBJECT
public:
    // Throws SettingsError when the settings or the database cannot be set up.
    explicit COMPTE(QWidget *parent = nullptr);
    ~COMPTE() override;

    // (id, password) of the ADMIN accounts, or of all, in id order; empty
    // when the table cannot be read.
    std::vector<accounts::AccountRow> get_password_admin();
    std::vector<accounts::AccountRow> get_password_all();

    void f_valider();
    void f_enregistrer();
    void f_changer();
    void f_voir_password();
    void f_actionOuvrir();
    void f_actionQuitter();

    Ui_COMPTE ui;
    QSqlDatabase conn;
    std::unique_ptr<accounts::LocalAccounts> local_accounts;

    // The seventeen widgets of the registration, in the order they are
    // hidden and shown.
    QList<QWidget *> registrationWidgets() const;

private:
    void message(const QString &text);
    QString m_connectionName;
};
