/*
 * Runs the signatory dialog and turns its answer into a plain value that the attestation run takes
 * as input. printWithSignatories decodes the settings, calls choisir_signataires for the dialog,
 * then starts the run; a decoding error or a refused dialog returns an outcome before
 * f_attestation_manager is reached.
 */
#include "modules/ItemAttestation/gui/SignatoryChoice.h"

#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"
#include "modules/platform/gui/Prompter.h"

namespace attestation
{

std::optional<SignatoryChoice> choisir_signataires(Json &signataires, const Descriptions &texts,
                                                   QWidget *parent)
{
    DialogChoixSignataires dialog(signataires, texts.description0, texts.description1, texts.description2,
                                  texts.description_date, parent);
    if (Prompter::run(dialog) != QDialog::Accepted)
        return std::nullopt;
    SignatoryChoice choice;
    choice.chosen = dialog.get_choices();
    recordChoice(signataires, choice.chosen);
    choice.descriptions = dialog.descriptions();
    choice.parametres = dialog.get_parameters();
    return choice;
}

RunOutcome printWithSignatories(RunInputs in, QWidget *parent)
{
    DialogInputs asked;
    QString error;
    if (!decodeDialogInputs(in.CertificatSettingsRead, &asked, &error)) {
        RunOutcome out;
        out.message = error;
        return out;
    }
    const std::optional<SignatoryChoice> choice = choisir_signataires(asked.signataires, asked.texts, parent);
    if (!choice)
        return dialogRefusedOutcome();
    // The inputs were passed by value, so the choice goes into this copy and the caller's record
    // stays as it was.
    in.choice = *choice;
    return f_attestation_manager(in);
}

} // namespace attestation
