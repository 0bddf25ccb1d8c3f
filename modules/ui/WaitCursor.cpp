/*
 * m_set remembers that an override cursor is still to be undone, so restore followed by the
 * destructor undoes it once.
 */
#include "modules/ui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor() : m_set(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
{
    if (m_set)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
    m_set = false;
}
