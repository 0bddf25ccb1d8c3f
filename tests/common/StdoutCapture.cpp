/*
 * Points descriptor 1 at a temporary file until text() or the destructor puts the saved one back.
 */
#include "common/StdoutCapture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    // Flushed first, or text buffered before the capture would land in the file.
    std::fflush(stdout);
    m_file.open();
    m_saved = ::dup(1);
    ::dup2(m_file.handle(), 1);
}

StdoutCapture::~StdoutCapture()
{
    restore();
}

QString StdoutCapture::text()
{
    restore();
    QFile f(m_file.fileName());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void StdoutCapture::restore()
{
    if (m_saved < 0)
        return;
    std::fflush(stdout);
    ::dup2(m_saved, 1);
    ::close(m_saved);
    m_saved = -1;
}
