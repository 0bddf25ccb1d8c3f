/*
 * Builds output folder paths from templates whose segments may be placeholders, and creates the
 * folders on request. Names are checked first and a refused one ends the call with an empty path
 * and a message, so a name cannot add a level or climb out of the template. Accepted names then go
 * through one shared filling step, in which an empty value removes its segment. The path builders
 * do not touch the disk; only the two make functions do.
 */
#include "modules/HomeItem/EventPaths.h"

#include "modules/records/JsonText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace
{

// A placeholder is recognised only when it is a whole segment of the template, not as part of a
// longer one.
const QString kEvent = QStringLiteral("ZYVEVENT");
const QString kImpression = QStringLiteral("ZYVIMPRESSION");
const QString kItem = QStringLiteral("ZYVITEM");

// Shows a refused text without its invisible characters.
QString printable(const QString &text)
{
    // Control characters become U+FFFD, so the message shows that something was there.
    QString out;
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(0xfffd) : c;
    return out;
}

bool isReservedDeviceName(const QString &name)
{
    // Windows keeps these names for devices, with or without an extension;
    // the ports count from 0 to 9 and also take the superscripts ¹ ² ³.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem))
        return true;
    // Ports are exactly four characters: com1.txt has the stem COM1 and is refused, while COM10
    // has five and passes.
    if (stem.size() != 4 || !(stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return false;
    const QChar n = stem[3];
    return (n >= QLatin1Char('0') && n <= QLatin1Char('9')) || n == QChar(0x00B9) || n == QChar(0x00B2) ||
           n == QChar(0x00B3);
}

// The result is false in every case, so that a check can report and return in one statement.
bool refuse(QString *error, const QString &what, const QString &name)
{
    if (error)
        *error = QStringLiteral("%1 « %2 » ne peut pas servir de nom de dossier.\n"
                                "Évitez les caractères / \\ < > : \" | ? * et les noms . ou ..")
                     .arg(what, printable(name));
    return false;
}

bool check(const QString &name, const QString &what, QString *error)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(error, what, name);
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || QStringLiteral("/\\<>:\"|?*").contains(c))
            return refuse(error, what, name);
    }
    // Windows drops a trailing dot or space, so the folder made there would not have the name
    // asked for.
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')) || isReservedDeviceName(name))
        return refuse(error, what, name);
    return true;
}

// Replaces whole segments of the template, each placeholder at its last
// place, all located before any is replaced: a placeholder's text inside the
// profile folder or inside a given name is never touched.
QString fill(const QString &folderTemplate, const QList<QPair<QString, QString>> &values)
{
    QStringList parts = QDir::fromNativeSeparators(folderTemplate).split(QLatin1Char('/'));
    QList<int> places;
    // A placeholder that the template lacks gives -1 and is skipped in both loops below.
    for (const auto &v : values)
        places << parts.lastIndexOf(v.first);
    for (int i = 0; i < values.size(); ++i) {
        if (places[i] >= 0)
            parts[places[i]] = values[i].second;
    }
    // An empty item folder leaves no segment behind.
    std::sort(places.begin(), places.end(), std::greater<int>());
    // Going from the last place to the first keeps the remaining places valid after a removal.
    // With base/ZYVEVENT/ZYVIMPRESSION/ZYVITEM, the code E1 and the other two values empty,
    // segment 3 goes, then segment 2, which leaves base/E1.
    for (const int at : places) {
        if (at >= 0 && parts[at].isEmpty())
            parts.removeAt(at);
    }
    return QDir::toNativeSeparators(QDir::cleanPath(parts.join(QLatin1Char('/'))));
}

} // namespace

bool EventPaths::checkFolderName(const QString &name, QString *error)
{
    return check(name, QStringLiteral("le nom"), error);
}

bool EventPaths::checkEventCode(const QString &eventCode, QString *error)
{
    return check(eventCode, QStringLiteral("le code de l'événement"), error);
}

QString EventPaths::impressionFolder(const QString &folderTemplate, const QString &eventCode,
                                     const QString &screenFolder, const QString &itemFolder, QString *error)
{
    // An empty item folder skips the check, which would refuse it, because here it means that
    // there is no item level.
    if (!checkEventCode(eventCode, error) || !checkFolderName(screenFolder, error) ||
        (!itemFolder.isEmpty() && !checkFolderName(itemFolder, error)))
        return QString();
    // Item and screen first: they sit after the event in the template.
    return fill(folderTemplate, {{kItem, itemFolder}, {kImpression, screenFolder}, {kEvent, eventCode}});
}

QString EventPaths::impressionFolderWithoutEvent(const QString &folderTemplate, const QString &screenFolder,
                                                 QString *error)
{
    if (!checkFolderName(screenFolder, error))
        return QString();
    // The empty values are written here and never come from a caller, so they need no check.
    return fill(folderTemplate, {{kItem, QString()}, {kImpression, screenFolder}, {kEvent, QString()}});
}

QString EventPaths::eventPrintFolder(const QString &folderTemplate, const QString &eventCode, QString *error)
{
    if (!checkEventCode(eventCode, error))
        return QString();
    return fill(folderTemplate, {{kItem, QString()}, {kImpression, QString()}, {kEvent, eventCode}});
}

QString EventPaths::usableEventCode(const nlohmann::ordered_json &eventRecord, QString *error)
{
    const QString code = QString::fromStdString(records::jsonText(eventRecord, "event"));
    // Handled apart from the check, which would also refuse an empty code but with a message about
    // forbidden characters instead of the missing event.
    if (code.isEmpty()) {
        if (error)
            *error = QStringLiteral("Aucun événement chargé : choisissez d'abord un événement.");
        return QString();
    }
    return checkEventCode(code, error) ? code : QString();
}

QString EventPaths::eventFolder(const QString &folderTemplate, const QString &eventCode, QString *error)
{
    if (!checkEventCode(eventCode, error))
        return QString();
    // Only the event is listed, so any other placeholder in the template stays as it is.
    return fill(folderTemplate, {{kEvent, eventCode}});
}

bool EventPaths::makeFolder(const QString &folder, QString *error)
{
    // An existing folder is accepted at once; mkpath also makes the missing parents.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    if (error)
        *error = QStringLiteral("Impossible de créer le dossier %1").arg(QDir::toNativeSeparators(folder));
    return false;
}

QString EventPaths::makeEventFolder(const QString &folderTemplate, const QString &eventCode, QString *error)
{
    const QString folder = eventFolder(folderTemplate, eventCode, error);
    // An empty path means that the code was refused and *error already holds the reason, so it is
    // returned before mkpath is tried.
    if (folder.isEmpty() || QDir().mkpath(folder))
        return folder;
    if (error)
        *error = QStringLiteral("le dossier %1 ne peut pas être créé").arg(QDir::toNativeSeparators(folder));
    return QString();
}
