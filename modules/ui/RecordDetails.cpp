/*
 * Turns one JSON record into a title, a text and image addresses, which dialogData packs under the
 * keys that InfoDialog::set_data reads. ordered_json keeps insertion order, so the text lists the
 * members as the record holds them. Hidden keys are left out of the text alone; the title and the
 * addresses read their members directly. A record that is not an object gives an empty text and a
 * title of one space.
 */
#include "modules/ui/RecordDetails.h"

#include "modules/imaging/EventImage.h"

using nlohmann::ordered_json;

namespace
{

bool isHidden(const QString &key, const RecordDetailsOptions &options)
{
    const QString lower = key.toLower();
    // credentialKeys is searched with the lowered key, so "UserToken" is hidden whatever the
    // options say, and entries added there must be lower case.
    return RecordDetails::credentialKeys().contains(lower) ||
           options.hiddenKeys.contains(lower, Qt::CaseInsensitive);
}

QString member(const ordered_json &record, const QString &key)
{
    if (!record.is_object())
        return QString();
    const auto it = record.find(key.toStdString());
    // An absent member and a null one both read as an empty string.
    return it == record.end() ? QString() : RecordDetails::valueText(*it);
}

} // namespace

namespace RecordDetails
{

const QStringList &credentialKeys()
{
    static const QStringList keys{QStringLiteral("password"), QStringLiteral("usertoken"),
                                  QStringLiteral("apptoken")};
    return keys;
}

QString valueText(const ordered_json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Numbers, booleans and nested values appear as JSON: 12 gives "12", true gives "true".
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
        // "first_name" holding "Ann" gives "FIRST NAME : Ann". The location entry gets no " : "
        // and shows options.locationText instead of its own value.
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

QStringList imageAddresses(const ordered_json &record, const RecordDetailsOptions &options)
{
    const QString photo = imaging::serviceFileAddress(options.useritemBase,
                                                      {options.eventCode, member(record, options.photoKey)});
    // Without a photo address there is no QR image either, so the photo comes first in a list that
    // is not empty.
    if (photo.isEmpty())
        return {};
    QStringList addresses{photo};
    const QString id = member(record, options.idKey);
    if (!id.isEmpty()) {
        // Event code "EV1" and id "7" give the file name "EV1-Cust-7.png".
        const QString qrImage = imaging::serviceFileAddress(
            options.qrimageBase,
            {options.eventCode, options.eventCode + QStringLiteral("-Cust-") + id + QStringLiteral(".png")});
        if (!qrImage.isEmpty())
            addresses << qrImage;
    }
    return addresses;
}

QVariantMap dialogData(const ordered_json &record, const RecordDetailsOptions &options)
{
    QVariantMap data;
    data.insert(QStringLiteral("title"), title(record, options));
    data.insert(QStringLiteral("text"), text(record, options));
    const QStringList images = imageAddresses(record, options);
    data.insert(QStringLiteral("image"), images.isEmpty() ? QVariant() : QVariant(images));
    return data;
}

} // namespace RecordDetails
