#pragma once
// The attestation run without the screen: from the print lists, what the
// screen holds and the signatory choice made beforehand (the screen opens
// DialogChoixSignataires through the Prompter, gui/SignatoryChoice.h), it
// decodes the settings row, draws one page per person on a few threads,
// saves each as a unit PDF, sends the page of every person with a numeric
// participant id to the service, in person order, and merges the unit files
// in lots of 50. It shows no message of its own: the caller shows
// RunOutcome::message.
//
//     attestation::DialogInputs asked;        // what the dialog is opened with
//     decodeDialogInputs(row, &asked, &error);
//     attestation::RunInputs in = ...;        // from the screen
//     in.choice = ...;                        // the dialog's answer
//     const attestation::RunOutcome out = attestation::f_attestation_manager(in);
//     (out.ok ? info : critical)(out.message);
#include "modules/ItemAttestation/AttestationPage.h"
#include "modules/net/CancelFlag.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace attestation
{

// The signatory dialog's answer, handed to the run as a value.
struct SignatoryChoice {
    QMap<QString, bool> parametres; // nettoyer_attestations_unitaires
    std::vector<int> chosen;        // signatory numbers, signing order
    Descriptions descriptions;      // the four texts as edited
};

// What the signatory dialog is opened with, decoded from the settings row:
// its texts (texte_item), the line limits (texte_nlines) and the signatory
// record (signataires).
struct DialogInputs {
    Descriptions texts;
    LineLimits nlines;
    Json signataires;
};

// False with the fault named when one of the three fields is malformed; then
// the dialog does not open.
bool decodeDialogInputs(const Json &CertificatSettingsRead, DialogInputs *out, QString *error);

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
    SignatoryChoice choice;  // who signs, in which order, the texts and the clean option
    net::CancelToken cancel; // stops the image fetches and the uploads (the screen going away)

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
    QString message;            // "Félicitations ...", the refusal note, or what failed
    bool dialogRefused = false; // the signatory dialog was left without OK; nothing done
    QStringList refused;        // names of the persons whose page the service refused, in order
    QString folder;             // the attestation folder; empty when none was made
    QStringList unitFiles;      // unit files written (removed again when cleaned)
    QStringList mergedFiles;
    bool unitFilesRemoved = false;
    // Left on the screen by the run.
    QString all_caractere_secure;
    int bonus_pixel = 0;
    RunStats stats;
};

// The run with the choice of in.choice: the signatory record decoded anew
// and given the chosen signatories, the pages, files, uploads and lots. A
// malformed settings row or a choice the record cannot satisfy ends it
// before any page, file or request.
RunOutcome f_attestation_manager(const RunInputs &in);

// The outcome of a print whose signatory dialog was refused.
RunOutcome dialogRefusedOutcome();

// The success text, or the refusal note naming the refused persons.
QString successMessage(const QStringList &refused);

} // namespace attestation
