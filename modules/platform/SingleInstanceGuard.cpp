#include "modules/platform/SingleInstanceGuard.h"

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
    {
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
