#pragma once
// Starting another program: detached, with its arguments as a list, never
// through a command shell.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform
{

using Launcher = std::function<bool(const QString &program, const QStringList &args, QString *error)>;

bool startDetached(const QString &program, const QStringList &args, QString *error = nullptr);
// Tests replace the launcher to record starts; an empty function restores it.
void setLauncher(Launcher launcher);

} // namespace platform
