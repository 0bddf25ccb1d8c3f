/*
 * Turns a table row into the data of the details dialog. The row number is first mapped to an
 * index in TABLEDATAFRAME, the record is rebuilt from that table's columns, and RecordDetails
 * makes the dialog data from it; showRowDetails() then fills and shows the dialog or warns.
 */
#include "modules/listing/ListDetails.h"

#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/imaging/EventImage.h"
#include "modules/listing/ListScreen.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QUrl>

namespace listing
{

RecordDetailsOptions detailsOptions(const ListScreen &screen)
{
    RecordDetailsOptions options;
    options.useritemBase = screen.settings.apiPath("useritem");
    options.qrimageBase = screen.settings.apiPath("qrimage");
    options.eventCode = screen.eventCode();
    return options;
}

int recordIndex(const ListScreen &screen, int row)
{
    const int index = recordIndexOfRow(screen.listTable(), row);
    // The index is checked against the table as it is now, and -1 is ruled out before the cast,
    // which would turn it into a huge number.
    return index >= 0 && std::size_t(index) < screen.list.TABLEDATAFRAME.rowCount() ? index : -1;
}

QString columnName(const ListScreen &screen, int col)
{
    const auto &columns = screen.list.TABLEDATAFRAME.columns();
    return col >= 0 && std::size_t(col) < columns.size() ? QString::fromStdString(columns[std::size_t(col)])
                                                         : QString();
}

QVariantMap rowDetails(const ListScreen &screen, int row, const RecordDetailsOptions &options, QString *error)
{
    const int index = recordIndex(screen, row);
    if (index < 0)
        return QVariantMap();
    const RecordTable &shown = screen.list.TABLEDATAFRAME;
    RecordTable::Record record = RecordTable::Record::object();
    for (const std::string &column : shown.columns()) {
        const RecordTable::Record *cell = shown.cell(std::size_t(index), column);
        record[column] = cell ? *cell : RecordTable::Record();
    }
    return RecordDetails::dialogData(record, options, error);
}

bool showRowDetails(const ListScreen &screen, int row, InfoDialog &dialog)
{
    return showRowDetails(screen, row, dialog, detailsOptions(screen));
}

bool showRowDetails(const ListScreen &screen, int row, InfoDialog &dialog,
                    const RecordDetailsOptions &options)
{
    QString error;
    const QVariantMap data = rowDetails(screen, row, options, &error);
    // A row without a record gives empty data and no error, so the caller gets false and no box
    // opens; the warning needs an error text.
    if (!error.isEmpty())
        Prompter::warning(screen.listWindow(), screen.settings.c_WindowName, error);
    if (data.isEmpty())
        return false;
    dialog.set_data(data);
    dialog.show();
    return true;
}

ImageFetcher httpImageFetcher(net::CancelToken cancel)
{
    // The token is held by value, so the fetcher can be kept after this call. FullyEncoded gives
    // the address in percent-encoded form, a space going out as %20.
    return [cancel](const QUrl &url, const ImageFetchLimits &limits, QByteArray *body, QString *error) {
        return imaging::fetchImageBody(url.toString(QUrl::FullyEncoded), limits.timeoutMs, body, error,
                                       limits.maxBytes, nullptr, cancel);
    };
}

} // namespace listing
