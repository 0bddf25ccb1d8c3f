#pragma once
// A double-click on a shown row: the record behind that row, whatever order
// a header click left the rows in, turned into the record-details dialog's
// data.
#include "modules/net/CancelFlag.h"
#include "modules/records/RecordDetails.h"
#include "modules/ui/InfoDialog.h"

#include <QString>
#include <QVariantMap>

class ListScreen;

namespace listing
{

// Photo and QR-image bases from apipath, the event code from EVENTDATA.
RecordDetailsOptions detailsOptions(const ListScreen &screen);

// Index in TABLEDATAFRAME of the record that shown row `row` shows; -1 when
// the row shows none.
int recordIndex(const ListScreen &screen, int row);

// The stored name of the column shown at `col` (the widget's column order
// is the shown table's); empty when out of range.
QString columnName(const ListScreen &screen, int col);

// The data for InfoDialog::set_data of the record shown at `row`, with a
// paragraph for every column of the shown table (one the record lacks reads
// as null); empty when the row shows none, or (with *error set) when its
// images cannot be named.
QVariantMap rowDetails(const ListScreen &screen, int row, const RecordDetailsOptions &options,
                       QString *error = nullptr);

// f_table_cellDoubleClicked: fills and shows the dialog. False when the row
// shows no record, or when its details cannot be made: that is said in a
// warning box titled c_WindowName, and the dialog is left as it was.
bool showRowDetails(const ListScreen &screen, int row, InfoDialog &dialog);
bool showRowDetails(const ListScreen &screen, int row, InfoDialog &dialog,
                    const RecordDetailsOptions &options);

// Image fetcher for InfoDialog over the HTTP client: no token header, the
// dialog's time-out and size cap, a 400-599 status counted as a failure; a
// raised `cancel` (the owning screen closed) ends a fetch under way.
ImageFetcher httpImageFetcher(net::CancelToken cancel = {});

} // namespace listing
