#include "modules/records/SaveFile.h"

#include <QDir>
#include <QSaveFile>

namespace records
{

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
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
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail("d'écrire", why);
    }
    if (!file.commit())
        return fail("d'enregistrer", file.errorString());
    return true;
}

} // namespace records
