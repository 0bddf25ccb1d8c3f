#pragma once
// The attestation run without the screen: from the print lists and what the
// screen holds, it decodes the settings row, asks for the signatories and
// texts (DialogChoixSignataires, run through the Prompter), draws one page
// per person on a few threads, saves each as a unit PDF, sends the page of
// every person with a numeric participant id to the service, in person
// order, and merges the unit files in lots of 50. It shows no message of its
// own: the caller shows RunOutcome::message.
//
//     attestation::RunInputs in = ...;        // from the screen
//     const attestation::RunOutcome out = attestation::f_attestation_manager(in);
//     (out.ok ? info : critical)(out.message);
#include "modules/ItemAttestation/AttestationPage.h"
#include "modules/net/CancelFlag.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace attestation
{

// What the run reads of the screen.
struct RunInputs {
    Json CertificatSettingsRead; // the settings row of the type

    // Print lists, one entry per person, parallel to attestationNom.
    QStringList attestationNom;
    QStringList attestationCustid;
    QStringList attestationTexte;
    QStringList attestationTexte2;
    bool isAttestationTexte = false;
    bool isAttestationTexte2 = false;
    bool isAttestationCustid = false;
    bool isUniqueTexte = false; // true: entry 0 for everybody
    bool isUniqueTexte2 = false;

    QImage certificatTemplateImageObj;
    ResourcePair qrcodeDefautPath;
    std::array<ResourcePair, 3> eSignePath;
    Json EVENTDATA; // event, eventid
    Json USERDATA;  // id
    QString folder_impression;
    QString api; // apipath api, ending in "/"
    QString appname;
    int timeout = 15;        // seconds, per download and per upload
    QString attestationType; // select_attestation_type's text
    QWidget *dialogParent = nullptr;
    net::CancelToken cancel; // stops the uploads (the screen going away)

    KeySource key;       // empty: the system's secure source
    QDate runDate;       // invalid: today in UTC
    int drawThreads = 0; // pages drawn at once; 0: one per core
};

struct RunStats {
    qint64 drawMs = 0, pdfMs = 0, pngMs = 0; // summed over the threads
    qint64 uploadMs = 0, mergeMs = 0, totalMs = 0;
    int pages = 0, uploads = 0, downloads = 0;
};

struct RunOutcome {
    bool ok = false;
    QString message; // "Félicitations ...", the refusal note, or what failed
    bool dialogRefused = false;
    QStringList refused;   // names of the persons whose page the service refused, in order
    QString folder;        // the attestation folder; empty when none was made
    QStringList unitFiles; // unit files written (removed again when cleaned)
    QStringList mergedFiles;
    bool unitFilesRemoved = false;
    // Left on the screen by the run.
    QString all_caractere_secure;
    int bonus_pixel = 0;
    RunStats stats;
};

// The dialog's answer.
struct SignatoryChoice {
    QMap<QString, bool> parametres; // nettoyer_attestations_unitaires
    std::vector<int> chosen;        // signatory numbers, signing order
    Descriptions descriptions;
};

// Opens DialogChoixSignataires through the Prompter; none when it is not
// accepted. On acceptance the choice is in `signataires` (signataire_choisi
// and num).
std::optional<SignatoryChoice> choisir_signataires(Json &signataires, const Descriptions &texts,
                                                   QWidget *parent = nullptr);

RunOutcome f_attestation_manager(const RunInputs &in);

// The success text, or the refusal note naming the refused persons.
QString successMessage(const QStringList &refused);

} // namespace attestation
