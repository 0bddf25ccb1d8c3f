#pragma once
// The signatory dialog of an attestation print, on the GUI side of the run:
// the screen opens DialogChoixSignataires through the Prompter, then hands
// the answer to f_attestation_manager as a value.
#include "modules/ItemAttestation/AttestationRun.h"

#include <optional>

class QWidget;

namespace attestation
{

// Opens DialogChoixSignataires through the Prompter; none when it is not
// accepted. On acceptance the choice is in `signataires` (signataire_choisi
// and num).
std::optional<SignatoryChoice> choisir_signataires(Json &signataires, const Descriptions &texts,
                                                   QWidget *parent = nullptr);

// One print: the dialog's texts and signatories decoded from the settings row
// (a fault ends the print before the dialog), the dialog, then the run with
// its answer. A refused dialog ends it with dialogRefusedOutcome(): nothing
// drawn, written or sent.
RunOutcome printWithSignatories(RunInputs in, QWidget *parent = nullptr);

} // namespace attestation
