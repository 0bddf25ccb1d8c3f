#pragma once
// What "Imprimer" decides without the widgets: whether it may start, the
// template, the rows chosen in the selection fields, and the per-person lists
// that the attestation run reads.
#include "modules/net/CancelFlag.h"
#include "modules/records/RecordTable.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace attestation_screen
{

// Why a print cannot start, checked in this order before anything is fetched.
enum class PrintBlock { None, SettingsLoading, NoSettings, NoType };

// `typeIndex` is the type combo's index, 0 for its prompt.
PrintBlock printBlock(bool settingsLoading, bool haveSettings, int typeIndex);

// The certificate template: the service's copy at the second path of
// `file_template` (no token header, size-capped), else the local file at the
// first. A null image when neither gives one; `unreadable` names the local
// file when it exists but is no image. A raised `cancel` ends the request
// within about a second. Safe on any thread.
struct TemplateImage {
    QImage image;
    QString unreadable;
};

TemplateImage loadTemplateImage(const QStringList &file_template, int timeout,
                                const net::CancelToken &cancel = {});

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

// The persons of one print: the selection, then the lists of the rows it
// picks, each shown row taken to its record as loaded (`rowRecords` are the
// shown rows' indices into `shown`, whose rows point into `loaded`).
struct Persons {
    Selection selection; // refused unless selection.isCustomer
    bool listed = false; // the lists are built; else `error` says why
    QString error;
    PrintLists lists;
};

Persons gatherPersons(const SelectionInputs &in, const RecordTable &shown,
                      const std::vector<RecordTable::Record> &loaded, const std::vector<int> &rowRecords,
                      int typeIndex);

} // namespace attestation_screen
