/*
 * Builds from one record what a details dialog shows. dialogData ties the parts together: it asks
 * imageAddresses first, stops with an empty map when that gives a reason for refusing, and
 * otherwise adds the title and the text. Names and the photo are read through member, which gives
 * empty text for a missing key as for a null. Nothing is kept between calls: the results depend on
 * the record and the options passed in.
 */
#include "modules/records/RecordDetails.h"

#include "modules/HomeItem/ParticipantQr.h"
#include "modules/imaging/EventImage.h"
#include "modules/records/HiddenFields.h"

#include <QUrl>

using nlohmann::ordered_json;

namespace
{

bool isHidden(const QString &key, const RecordDetailsOptions &options)
{
    return records::isHiddenField(key.toStdString()) || options.hiddenKeys.contains(key, Qt::CaseInsensitive);
}

QString member(const ordered_json &record, const QString &key)
{
    if (!record.is_object())
        return QString();
    const auto it = record.find(key.toStdString());
    return it == record.end() ? QString() : RecordDetails::valueText(*it);
}

} // namespace

namespace RecordDetails
{

QString valueText(const ordered_json &value)
{
    if (value.is_null())
        return QString();
    // dump would put quotes and escapes around a text, hence the separate case.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString text(const ordered_json &record, const RecordDetailsOptions &options)
{
    QString out;
    if (!record.is_object())
        return out;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (isHidden(key, options))
            continue;
        const QString label = QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
        // An empty locationKey switches this case off; without the second test it would match a
        // field whose name is empty.
        if (key.compare(options.locationKey, Qt::CaseInsensitive) == 0 && !options.locationKey.isEmpty())
            out += label + options.locationText + QStringLiteral("\n\n");
        else
            out += label + QStringLiteral(" : ") + valueText(it.value()) + QStringLiteral("\n\n");
    }
    return out;
}

QString title(const ordered_json &record, const RecordDetailsOptions &options)
{
    return member(record, options.firstNameKey) + QLatin1Char(' ') + member(record, options.lastNameKey);
}

QStringList imageAddresses(const ordered_json &record, const RecordDetailsOptions &options, QString *error)
{
    // No event code or no photo means no pictures, which is not a refusal, so *error stays
    // untouched.
    if (options.eventCode.isEmpty() || member(record, options.photoKey).isEmpty())
        return {};
    const std::string idKey = options.idKey.toStdString();
    // The record is an object here, since a photo name was read from it. A key that is present but
    // null is not refused; only a missing one is.
    if (!record.contains(idKey) && options.refuseWithoutIdColumn) {
        if (error)
            *error = QStringLiteral("Désolé ... \nImpossible d'afficher les détails de cette ligne : la "
                                    "colonne « %1 », qui nomme l'image QR du participant, a été retirée du "
                                    "tableau.\nChoisissez « AFFICHER TOUT » puis réessayez.")
                         .arg(options.idKey);
        return {};
    }
    QString id;
    if (record.contains(idKey)) {
        try {
            id = QString::number(ParticipantQr::normalisedCustId(record.at(idKey)));
        } catch (const ParticipantQrError &) {
            id = member(record, options.idKey); // no QR file bears such an id; the image is simply missing
        }
    }
    const QString photo = imaging::serviceFileAddress(options.useritemBase,
                                                      {options.eventCode, member(record, options.photoKey)});
    // The QR image is not given without the photo, so the photo is the first address whenever
    // there is one.
    if (photo.isEmpty())
        return {};
    QStringList addresses{photo};
    if (!id.isEmpty()) {
        // With event code "E" and id 7 the file is "E-Cust-7.png".
        const QString qrImage = imaging::serviceFileAddress(
            options.qrimageBase,
            {options.eventCode, options.eventCode + QStringLiteral("-Cust-") + id + QStringLiteral(".png")});
        if (!qrImage.isEmpty())
            addresses << qrImage;
    }
    return addresses;
}

QVariantMap dialogData(const ordered_json &record, const RecordDetailsOptions &options, QString *error)
{
    // The reason goes into a local text first, so that a refusal is noticed even when the caller
    // passes no error pointer. An empty list alone does not tell, as a record without a photo
    // gives one too.
    QString why;
    const QStringList images = imageAddresses(record, options, &why);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return QVariantMap();
    }
    QVariantMap data;
    data.insert(QStringLiteral("title"), title(record, options));
    data.insert(QStringLiteral("text"), text(record, options));
    data.insert(QStringLiteral("image"), images.isEmpty() ? QVariant() : QVariant(images));
    return data;
}

} // namespace RecordDetails
