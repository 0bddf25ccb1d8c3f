#pragma once
// What the process writes to its standard output while the capture lives.
#include <QString>
#include <QTemporaryFile>

class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture and gives what was written.
    QString text();

private:
    void restore();
    QTemporaryFile m_file;
    int m_saved = -1;
};
