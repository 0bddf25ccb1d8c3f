#pragma once
// Output folders of an event, filled in from the folder templates of the
// settings. The event code comes from the user or the service, so it is only
// ever used as one plain folder name.
#include <QString>
#include <nlohmann/json.hpp>

class EventPaths
{
public:
    // True when the text can stand as one folder name on every system the
    // program runs on; otherwise false with the reason in *error.
    static bool checkFolderName(const QString &name, QString *error = nullptr);
    static bool checkEventCode(const QString &eventCode, QString *error = nullptr);
    // The code (`event`) of an event record, checked as above. Empty, with a
    // reason in *error, when no event is loaded (no record, one
    // that is not an object, no code or an empty one) or the code is refused.
    static QString usableEventCode(const nlohmann::ordered_json &eventRecord, QString *error = nullptr);

    // folder_impression with ZYVEVENT, ZYVIMPRESSION and ZYVITEM replaced
    // (an empty item folder drops ZYVITEM). Empty, with *error set, when a
    // component is refused.
    static QString impressionFolder(const QString &folderTemplate, const QString &eventCode,
                                    const QString &screenFolder, const QString &itemFolder = QString(),
                                    QString *error = nullptr);
    // folder_impression without its event: ZYVEVENT and ZYVITEM dropped,
    // ZYVIMPRESSION replaced. For files of the machine rather than of an event.
    static QString impressionFolderWithoutEvent(const QString &folderTemplate, const QString &screenFolder,
                                                QString *error = nullptr);
    // The event's own folder of the print tree: folder_impression with
    // ZYVEVENT replaced and ZYVIMPRESSION and ZYVITEM dropped.
    static QString eventPrintFolder(const QString &folderTemplate, const QString &eventCode,
                                    QString *error = nullptr);
    // folder_event with ZYVEVENT replaced.
    static QString eventFolder(const QString &folderTemplate, const QString &eventCode,
                               QString *error = nullptr);
    // A print folder, made with its missing parents when it is not there
    // yet. False, with *error set, when it cannot be made.
    static bool makeFolder(const QString &folder, QString *error = nullptr);
    // eventFolder, made with its missing parents when it is not there yet.
    // Empty, with *error set, when the code is refused or the folder cannot
    // be made: the screen then works without local resource files.
    static QString makeEventFolder(const QString &folderTemplate, const QString &eventCode,
                                   QString *error = nullptr);
};
