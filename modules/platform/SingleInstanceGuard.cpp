#include "modules/platform/SingleInstanceGuard.h"

#include <QFile>

SingleInstanceGuard::SingleInstanceGuard(const QString &key) : m_segment(key) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

bool SingleInstanceGuard::acquire()
{
    if (m_segment.isAttached())
        return true;
#ifndef Q_OS_WIN
    // A segment left by a copy that crashed outlives it here. Attaching and
    // detaching removes it when nobody else is attached; a live copy stays
    // attached, so its segment survives and still wins below.
    // The segment is found through a key file in the temporary folder. When
    // that file is gone but the segment is not, a new file made at the same
    // place can lead to the left-over segment: make the file first, so the
    // left-over is found and cleared here rather than refusing the start.
    {
        QFile keyFile(m_segment.nativeKey());
        if (!keyFile.exists() && keyFile.open(QIODevice::WriteOnly))
            keyFile.close();
        QSharedMemory stale(m_segment.key());
        if (stale.attach())
            stale.detach();
    }
#endif
    return m_segment.create(1);
}

void SingleInstanceGuard::release()
{
    if (m_segment.isAttached())
        m_segment.detach();
}

bool SingleInstanceGuard::isHeld() const
{
    return m_segment.isAttached();
}
