#pragma once
// What the list screens hand to their InfoDialog on a double-click: the
// title, one paragraph per field and the participant's two pictures.
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <nlohmann/json.hpp>

struct RecordDetailsOptions {
    QString useritemBase; // base address of participant photos, ends with "/"
    QString qrimageBase;  // base address of participant QR images, ends with "/"
    QString eventCode;
    // Keys never shown, in any case; the credential keys
    // (records::isHiddenField) are left out whatever this list holds.
    QStringList hiddenKeys{QStringLiteral("event"), QStringLiteral("eventid"), QStringLiteral("custphoto")};
    // A field whose value is not shown, only this text after its label.
    QString locationKey = QStringLiteral("location");
    QString locationText = QStringLiteral(" : \U0001F4CD Disponible");
    QString photoKey = QStringLiteral("custphoto");
    QString idKey = QStringLiteral("custid");
    QString firstNameKey = QStringLiteral("firstname");
    QString lastNameKey = QStringLiteral("lastname");
    // A record with a photo but no id key: refused with a reason where the
    // table tools can take the id column out (the reason says how to bring
    // it back); otherwise the photo is shown alone.
    bool refuseWithoutIdColumn = true;
};

namespace RecordDetails
{

// A value as the details show it: texts as they are, numbers in their
// shortest form, null or missing as an empty text.
QString valueText(const nlohmann::ordered_json &value);

// One paragraph per shown field: its name with "_" as blanks, in capitals,
// " : ", its value and two line feeds.
QString text(const nlohmann::ordered_json &record, const RecordDetailsOptions &options = {});

// First name, a blank, last name.
QString title(const nlohmann::ordered_json &record, const RecordDetailsOptions &options = {});

// The photo address then the QR image address, only when the record names a
// photo. The QR image is named as the QR files are, after the participant id
// in its one normal form ("007" gives 7; an id with no such form is used as
// written). A record with a photo but no participant id cannot name its QR
// image: the photo alone, or with refuseWithoutIdColumn nothing, with a
// "Désolé ..." text in *error.
QStringList imageAddresses(const nlohmann::ordered_json &record, const RecordDetailsOptions &options,
                           QString *error = nullptr);

// The record for InfoDialog::set_data: "title", "text" and "image" (the list
// of addresses, or null when there is none). Empty, with *error set, when
// the images cannot be named.
QVariantMap dialogData(const nlohmann::ordered_json &record, const RecordDetailsOptions &options,
                       QString *error = nullptr);

} // namespace RecordDetails
