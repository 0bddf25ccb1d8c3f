/*
 * Writes through a QSaveFile, so the target path changes only when commit succeeds. saveBytes
 * wraps its array as a supply of one part and hands it to saveInParts, which holds the loop and
 * the error texts; an empty array still yields an empty file.
 */
#include "modules/records/SaveFile.h"

#include <QDir>
#include <QSaveFile>

namespace records
{

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    bool given = false;
    return saveInParts(
        path,
        [&](QByteArray *part) {
            if (given)
                return false;
            *part = bytes;
            return given = true;
        },
        error);
}

bool saveInParts(const QString &path, const std::function<bool(QByteArray *part)> &next, QString *error)
{
    auto fail = [&](const char *what, const QString &why) {
        if (error)
            *error = QStringLiteral("Impossible %1 le fichier %2 : %3")
                         .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), why);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail("de créer", file.errorString());
    QByteArray part;
    while (next(&part)) {
        if (file.write(part) != part.size()) {
            // Read before cancelWriting, so that the message tells of the failed write.
            const QString why = file.errorString();
            file.cancelWriting();
            return fail("d'écrire", why);
        }
    }
    if (!file.commit())
        return fail("d'enregistrer", file.errorString());
    return true;
}

} // namespace records
