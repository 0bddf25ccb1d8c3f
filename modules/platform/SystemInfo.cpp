// Facts about the host that go out with the service calls (user agent,
// device registration).
#include "modules/platform/Folders.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSysInfo>

namespace platform
{

namespace
{

constexpr quint64 kNodeMask = 0xFFFFFFFFFFFFULL;
// Least significant bit of the first octet: marks a node number that is not
// a real hardware address.
constexpr quint64 kMulticastBit = 0x010000000000ULL;

quint64 nodeFromInterfaces()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QStringList parts = iface.hardwareAddress().split(QLatin1Char(':'));
        if (parts.size() != 6)
            continue;
        quint64 node = 0;
        bool ok = true;
        for (const QString &part : parts) {
            const uint octet = part.toUInt(&ok, 16);
            ok = ok && part.size() == 2;
            if (!ok)
                break;
            node = (node << 8) | octet;
        }
        if (ok && node != 0 && node != kNodeMask)
            return node;
    }
    return 0;
}

quint64 computeNode()
{
    const quint64 node = nodeFromInterfaces();
    if (node != 0)
        return node;
    return (QRandomGenerator::system()->generate64() & kNodeMask) | kMulticastBit;
}

} // namespace

QString osName()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    if (kernel.isEmpty())
        return QStringLiteral("Unknown");
    return kernel.left(1).toUpper() + kernel.mid(1);
}

QString osRelease()
{
#ifdef Q_OS_WIN
    return QSysInfo::productVersion();
#else
    return QSysInfo::kernelVersion();
#endif
}

quint64 hardwareNode()
{
    // Computed once; a random stand-in stays the same for the whole process.
    static const quint64 node = computeNode();
    return node;
}

} // namespace platform
