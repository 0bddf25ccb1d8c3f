#pragma once
// Saves bytes under a path through a temporary file renamed in one step, so a
// failure never leaves a partial file and an existing file is replaced whole.
#include <QByteArray>
#include <QString>

#include <functional>

namespace records
{

// On failure returns false with a French error text.
bool saveBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same, the bytes given a part at a time: `next` fills the next part and
// returns true, or returns false when none is left. Each part is written as
// soon as it comes.
bool saveInParts(const QString &path, const std::function<bool(QByteArray *part)> &next,
                 QString *error = nullptr);

} // namespace records
