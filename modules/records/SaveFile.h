#pragma once
// Saves bytes under a path through a temporary file renamed in one step, so a
// failure never leaves a partial file and an existing file is replaced whole.
#include <QByteArray>
#include <QString>

namespace records
{

// On failure returns false with a French error text.
bool saveBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace records
