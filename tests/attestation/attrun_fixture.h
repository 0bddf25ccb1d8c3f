#pragma once
// The attestation run against the stand-in, for the run's own tests and for
// the signatory dialog in front of it: an event "ATT" with an administrator
// signed in, a settings row of three signatories (two foreseen), print
// inputs for a list of persons, and readers of what the run left behind.
#include "../pdf/PdfProbe.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationRun.h"
#include "modules/platform/CredentialStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace attrun_fixture
{

using attestation::Json;

inline const QString kEvent = QStringLiteral("ATT");
inline const QDate kDay(2026, 3, 3);
inline const QString kDate = QStringLiteral("20260303");

using probe::run;

inline QString pageSize(const QString &pdf)
{
    return probe::info(pdf, "Page size");
}

// The texts of the settings row, as the dialog offers them.
inline attestation::Descriptions settingsTexts()
{
    return {"Attestation de participation", "a participé à l'atelier régional sur la santé",
            "organisé à Dakar", "Dakar, le 3 mars 2026"};
}

// The date line travels as texte3, after the three descriptions, so the order here ties the four
// settings keys to the Descriptions fields.
inline Json texteItem(const attestation::Descriptions &t)
{
    return Json{{"texte0", t.description0.toStdString()},
                {"texte1", t.description1.toStdString()},
                {"texte2", t.description2.toStdString()},
                {"texte3", t.description_date.toStdString()}};
}

// Each of the four columns is JSON dumped to a string inside the outer JSON object, so a reader
// has to parse twice. Passing another texte replaces the first column only.
inline Json settingsRow(const Json &texte = texteItem(settingsTexts()))
{
    // One count is text and the other two are numbers, so a reader of this row has to accept both
    // forms.
    const Json nlines{{"identity_nlines", 2}, {"titre_nlines", "2"}, {"texte1_nlines", 3}};
    Json sig{{"num", 2}};
    const char *titles[] = {"Le Président", "La Secrétaire", "Le Rapporteur"};
    const char *names[] = {"Jean DUPONT", "Awa DIOP", "Moussa SALL"};
    // Keys count from 1 and the arrays from 0: k = 3 writes titre3 from titles[2], and cachet3 is
    // false because 3 < 3 fails.
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        sig["titre" + n] = titles[k - 1];
        sig["nom" + n] = names[k - 1];
        sig["profil" + n] = Json::array({"Université de Dakar"});
        sig["cachet" + n] = k < 3;
    }
    const Json geometry{
        {"y_up", 500}, {"y_down", 1470}, {"border_size", 150}, {"qrcode_y", 60}, {"zyvlogo_y", 0}};
    return Json{{"texte_item", texte.dump()},
                {"texte_nlines", nlines.dump()},
                {"signataires", sig.dump()},
                {"template_item", geometry.dump()}};
}

// The signatory choice of a print: `ks` in signing order, the texts as
// offered unless given, the clean option.
inline attestation::SignatoryChoice choice(const std::vector<int> &ks, bool clean = true,
                                           const attestation::Descriptions &texts = settingsTexts())
{
    attestation::SignatoryChoice c;
    c.chosen = ks;
    c.descriptions = texts;
    // Same key as the one the dialog returns from get_parameters().
    c.parametres.insert(QStringLiteral("nettoyer_attestations_unitaires"), clean);
    return c;
}

// Predictable keys: a counter modulo bound, so start 0 with bound 3 gives 0, 1, 2, 0. The counter
// sits behind a shared pointer, so copies of the returned function continue one sequence instead
// of each restarting. bound must not be zero.
inline attestation::KeySource sequenceKey(int start)
{
    auto next = std::make_shared<int>(start);
    return [next](int bound) { return (*next)++ % bound; };
}

struct P {
    QString name, custid, texte2;
};

class Fixture
{
public:
    QTemporaryDir tmp;
    std::unique_ptr<StandinProcess> standin;
    // start() installs this same object as the CredentialStore instance, which is why reset() can
    // sign in by writing to it directly.
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    QString folder; // the event's attestation folder

    // Data folder, stand-in and credential store; false with the reason.
    bool start(QString *error)
    {
        if (!tmp.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        // The token, user id 4 and event 57 have to agree with what reset() stores and with
        // USERDATA and EVENTDATA in inputs().
        if (!testsupport::writeFile(tmp.filePath("data/users.json"),
                                    R"([{"id": 4, "userid": 4, "username": "admin", "userrole": "ADMIN",)"
                                    R"( "password": "pw", "usertoken": "tok-admin", "events": ["ATT"]}])") ||
            !testsupport::writeFile(tmp.filePath("data/events.json"),
                                    R"([{"eventid": 57, "event": "ATT", "eventname": "Atelier"},)"
                                    R"( {"eventid": 58, "event": "AUTRE", "eventname": "Autre"}])")) {
            *error = QStringLiteral("data folder not written");
            return false;
        }
        StandinProcess::Options options;
        options.dataDir = tmp.filePath("data");
        standin = std::make_unique<StandinProcess>(options);
        if (!standin->start()) {
            *error = standin->errorString();
            return false;
        }
        // Installed only once the process runs, so a failed start() leaves the credential store
        // instance as it was.
        CredentialStore::setInstance(store);
        folder = QDir(tmp.filePath("profile/ZYV-File")).filePath(kEvent + "/ATTESTATION");
        return true;
    }
    void stop() { CredentialStore::setInstance(nullptr); }
    // Before each test: signed in, empty journal, no scripts, no folder.
    bool reset()
    {
        // A folder that does not exist yet is no failure here; the return value reports only
        // whether the token was stored.
        standin->clearJournal();
        standin->clearScripts();
        QDir(folder).removeRecursively();
        return store->set("ZYV", "usertoken", "tok-admin");
    }

    // Signatories 1 and 2 with the settings' texts, units removed.
    attestation::RunInputs inputs(const QList<P> &persons) const
    {
        attestation::RunInputs in;
        in.CertificatSettingsRead = settingsRow();
        // One person is spread over four parallel lists, so each pass must append to all of them
        // to keep the indexes aligned.
        for (const P &p : persons) {
            in.attestationNom << p.name;
            in.attestationCustid << p.custid;
            in.attestationTexte << QStringLiteral("Participant");
            in.attestationTexte2 << p.texte2;
        }
        in.isAttestationTexte = in.isAttestationTexte2 = in.isAttestationCustid = true;
        QImage tpl(1200, 849, QImage::Format_RGB32);
        tpl.fill(QColor(250, 244, 225));
        in.certificatTemplateImageObj = tpl;
        const QString items = standin->url("/ressources/eventitem/" + kEvent + "/");
        // Each image is a pair of local path and server address.
        in.qrcodeDefautPath = {tmp.filePath("res/qr.png"), items + kEvent + "-eventqrcode.png"};
        for (int k = 1; k <= 3; ++k) {
            // For k = 1 the name is ATT-esigne-Participation1.png, kept at index 0. The word in it
            // repeats attestationType below.
            const QString name = QStringLiteral("%1-esigne-Participation%2.png").arg(kEvent).arg(k);
            in.eSignePath[size_t(k - 1)] = {tmp.filePath("res/" + name), items + name};
        }
        in.EVENTDATA = Json{{"event", kEvent.toStdString()}, {"eventid", 57}};
        in.USERDATA = Json{{"id", 4}};
        in.folder_impression = tmp.filePath("profile/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        in.api = standin->url("/php-rest-api/api/");
        in.appname = QStringLiteral("ZYV");
        in.timeout = 5;
        in.attestationType = QStringLiteral("Participation");
        in.runDate = kDay;
        // Every call gets a new counter, so two sets of inputs start from the same key.
        in.key = sequenceKey(0);
        in.choice = choice({1, 2});
        return in;
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    Json uploads() const { return standin->journalFor("/php-rest-api/api/certificat_manager.php"); }
    // The form is a list of [name, value] pairs and the first match wins. An absent field gives a
    // null QString, while a field sent empty gives an empty one that is not null. The value must
    // be a JSON string, or get() throws.
    static QString formValue(const Json &entry, const char *key)
    {
        for (const auto &kv : entry["form"])
            if (kv[0] == key)
                return QString::fromStdString(kv[1].get<std::string>());
        return QString();
    }
};

} // namespace attrun_fixture
