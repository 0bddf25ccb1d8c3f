#pragma once
// The participant QR images of the badge screen: one PNG per chosen row,
// holding the row's enciphered participant QR text, in the event's QR image
// folder. The screen chooses the rows; this makes and reports the images.
#include "modules/records/RecordTable.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <vector>

class ZyvWindowBase;

namespace imaging
{

struct ParticipantQrRun {
    // A participant whose text the cipher refuses: no image, a line in the report.
    struct Refused {
        long long row = 0; // 1-based, as shown
        QString name;      // first name, a blank, last name
        uint character = 0;
    };
    bool ok = false;
    int count = 0; // texts whose image was written; a row chosen twice counts twice
    std::vector<Refused> refused;
    QStringList files; // paths written, in the order of the rows
    QString
        message; // the report: "Success\nNbre data: <count>" (then the ones left out) or "Error\n: <reason>"
};

// The event's QR image folder: folder_impression with BADGE and QRIMAGE,
// made with its missing parents. Empty, with what failed, when the
// event code cannot be a folder name or the folder cannot be made.
QString participantQrFolder(const ZyvWindowBase &w, const QString &eventCode, QString *error = nullptr);

// For each position of `table` (the shown table's records, in the order
// shown), in order: the participant QR text with the event's code, enciphered
// with the event's `ekey` over w's alphabet, written as
// "<event>-Cust-<id>.png" into `outputFolder`. Every text is built,
// enciphered and encoded before the first file is written, so a row that
// cannot give its image writes nothing. A participant whose text holds a
// character outside the cipher's alphabet is left out, the others are made;
// the report names each one left out after the counts. Shows nothing: the
// badge screen shows the report, once the wait cursor is back.
ParticipantQrRun createParticipantQrImages(const ZyvWindowBase &w, const RecordTable &table,
                                           const std::vector<long long> &positions,
                                           const nlohmann::ordered_json &eventRecord,
                                           const QString &outputFolder);

} // namespace imaging
