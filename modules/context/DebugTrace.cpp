/*
 * Formats a time-stamped trace line and writes it as UTF-8, flushing at once so that it shows even
 * when the output is buffered.
 */
#include "modules/context/DebugTrace.h"

#include <cstdio>

QString debugTraceLine(const QTime &time, const QString &message)
{
    return QStringLiteral("[%1] DEBUG : %2").arg(time.toString(QStringLiteral("HH:mm:ss.zzz")), message);
}

void writeDebugTrace(const QString &message)
{
    const QByteArray line = (debugTraceLine(QTime::currentTime(), message) + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}
