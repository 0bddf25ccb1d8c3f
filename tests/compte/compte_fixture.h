#pragma once
// A temporary home (APPDATA, USERPROFILE), an in-memory credential store
// holding the administrator code, and plain SQL on the local database from a
// connection of the test's own.
#include "common/RecordingPrompter.h"
#include "common/testsupport.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "screens/COMPTE_M/PasswordRecord.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace compte_fixture
{

inline const QString kCode = QStringLiteral("4821");
inline const QString kService = QStringLiteral("ZYV");
inline const QString kCodeKey = QStringLiteral("adminpassword");

struct StoredRow {
    qint64 id = 0;
    QString type, nom, prenom, email, phone;
    QString emailType; // the stored type: "text", or "null" for NULL
    QVariant password; // null for NULL
    QString dateadd;
    QVariant datetimestamp;
};

class Home
{
public:
    Home() : folders(dir.path())
    {
        store = testsupport::freshStore();
        store->set(kService, kCodeKey, kCode);
        // The table, as the settings make it.
        ZyvWindowBase w;
        HomeItem::Data_(w);
        m_name = QStringLiteral("test-%1").arg(reinterpret_cast<quintptr>(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(dbFile());
        db.open();
    }
    ~Home()
    {
        setReadOnly(false);
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        CredentialStore::setInstance(nullptr);
    }

    QString dbFile() const { return dir.filePath(QStringLiteral("AppData/ZYV/database/zyvdatabase.db")); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }

    // One statement with its values bound; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // An account with a record of the password (or the value as given when clear).
    void addAccount(const QString &type, const QString &password, bool clear = false,
                    const QString &dateadd = QStringLiteral("01/01/2024 08:00:00"), qint64 stamp = 1704096000)
    {
        exec(QStringLiteral(
                 "INSERT INTO tableuser (type_compte, nom, prenom, email, phone, password, dateadd, "
                 "datetimestamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {type, QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("n@e.fr"),
              QStringLiteral("+000"), clear ? password : accounts::makeRecord(password), dateadd, stamp});
    }

    QList<StoredRow> rows() const
    {
        QList<StoredRow> out;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT id, type_compte, nom, prenom, email, phone, password, dateadd, "
                              "datetimestamp, typeof(email) FROM tableuser ORDER BY id"));
        while (q.next()) {
            StoredRow r;
            r.id = q.value(0).toLongLong();
            r.type = q.value(1).toString();
            r.nom = q.value(2).toString();
            r.prenom = q.value(3).toString();
            r.email = q.value(4).toString();
            r.phone = q.value(5).toString();
            r.password = q.value(6);
            r.dateadd = q.value(7).toString();
            r.datetimestamp = q.value(8);
            r.emailType = q.value(9).toString();
            out << r;
        }
        return out;
    }

    // Makes the file unwritable even for the superuser (immutable flag);
    // false when the system refuses.
    bool setReadOnly(bool on)
    {
        if (on == m_readOnly)
            return true;
        QFile::setPermissions(dbFile(), on ? QFile::ReadOwner : (QFile::ReadOwner | QFile::WriteOwner));
        // Permissions bind everyone but the superuser.
        const bool ok =
            QProcess::execute(QStringLiteral("chattr"),
                              {on ? QStringLiteral("+i") : QStringLiteral("-i"), dbFile()}) == 0 ||
            ::geteuid() != 0;
        m_readOnly = on && ok;
        return ok;
    }

    QTemporaryDir dir;
    testsupport::UserFolders folders;
    std::shared_ptr<MemoryCredentialStore> store;

private:
    QString m_name;
    bool m_readOnly = false;
};

} // namespace compte_fixture
