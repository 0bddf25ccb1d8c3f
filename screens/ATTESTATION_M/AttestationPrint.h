#pragma once
// What "Imprimer" decides without the widgets: the rows chosen in the
// selection fields, and the per-person lists that the attestation run reads.
#include "modules/records/RecordTable.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace attestation_screen
{

// The selection fields as read from the view.
struct SelectionInputs {
    int rowCount = 0; // rows of the table, those hidden by the search included
    bool selectAll = false;
    QString from, to, list;
};

// message empty and isCustomer true on success; PrintTrancheList holds the
// 0-based shown rows, in print order, repeats kept.
struct Selection {
    QString message;
    bool isCustomer = false;
    std::vector<int> PrintTrancheList;
};

Selection f_selectionCustomer(const SelectionInputs &in);

// The per-person lists, entry i of each for the same person.
struct PrintLists {
    QStringList attestationNom;
    QStringList attestationCusttype;
    QStringList attestationCustid;
    QStringList attestationComment;
    QStringList attestationTitreCommunication;
    QStringList attestationTexte2;
    QStringList attestationTexte;
};

// A cell as text: empty when the column is missing or the cell holds no
// value. Throws std::out_of_range for a row the table lacks.
QString safe_get(const RecordTable &df, int i, const std::string &col);

// The lists of the rows `positions` of `rows` (the records in shown order);
// `typeIndex` is the attestation type's index (1: custtype, 2: communication
// title, others: comment). False with the failure's text in *error.
bool buildPrintLists(const RecordTable &rows, const std::vector<int> &positions, int typeIndex,
                     PrintLists *out, QString *error);

} // namespace attestation_screen
