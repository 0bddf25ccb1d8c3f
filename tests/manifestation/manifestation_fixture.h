#pragma once
// The submissions screen over the stand-in with the demo data: a temporary
// home, a supervisor's tokens in an in-memory store, a recording prompter,
// and windows made for an event record.
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/context/AppContext.h"
#include "screens/manifestation/ManifestationWindow.h"

#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace manifestation_fixture
{

using Json = nlohmann::ordered_json;

inline const QString kRead = QStringLiteral("/php-rest-api/api/api_manifestation.php");

inline StandinProcess::Options demo()
{
    StandinProcess::Options o;
    o.dataDir = QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo");
    return o;
}

// Only the code and the id vary; the event is always marked public.
inline Json eventRecord(const char *code, int id = 1)
{
    Json e = Json::object();
    e["eventid"] = id;
    e["event"] = code;
    e["ispublic"] = 1;
    return e;
}

// Shown texts of the table, row by row ("" for no item).
inline QList<QStringList> rows(const QTableWidget *table)
{
    QList<QStringList> out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            row << (table->item(r, c) ? table->item(r, c)->text() : QString());
        out << row;
    }
    return out;
}

// A column without a header item gives an empty string, so positions still match the columns.
inline QStringList headings(const QTableWidget *table)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    return out;
}

class Fixture
{
public:
    // Only prepares: the service is not running until start is called, and its result should be
    // checked.
    Fixture() : folders(home.path())
    {
        store = testsupport::freshStore();
        store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"),
                   QStringLiteral("demo-token-supervisor"));
        store->set(QStringLiteral("ZYV"), QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
    }
    // Uninstalls the store before the members are destroyed, so later code does not find this
    // fixture's tokens.
    ~Fixture() { CredentialStore::setInstance(nullptr); }

    bool start() { return standin.start(); }

    std::unique_ptr<ManifestationWindow> window(const Json &event = eventRecord("EVT2025"))
    {
        return std::make_unique<ManifestationWindow>(Json::object(), event, QStringList{"PARTICIPANT"},
                                                     QStringList{"PORTE A"}, QStringList{"OPT"},
                                                     Json::object(), &AppContext::instance());
    }

    // The next read answers `reply` (any JSON value) with status 200.
    void answer(const Json &reply) const
    {
        // The body is sent as dumped text, so an array or a plain value works as well as an
        // object.
        Json s = Json::object();
        s["path"] = kRead.toStdString();
        s["status"] = 200;
        s["body"] = reply.dump();
        standin.script(s);
    }

    QString desktop() const { return QDir(home.path()).filePath(QStringLiteral("Desktop")); }

    // Declared before folders, which is built from its path; members are destroyed in reverse, so
    // the directory outlives its user.
    QTemporaryDir home;
    testsupport::UserFolders folders;
    std::shared_ptr<MemoryCredentialStore> store;
    StandinProcess standin{demo()};
    ScopedRecordingPrompter prompter;
};

} // namespace manifestation_fixture
