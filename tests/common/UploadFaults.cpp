/*
 * Reads this process's memory figures from /proc and cuts a file short while it is being uploaded.
 * The watcher's thread polls bytesReceived(), which looks at the newest journal entry, until its
 * threshold is reached or the destructor raises the stop flag.
 */
#include "common/UploadFaults.h"

#include "common/StandinProcess.h"

#include <QFile>

#include <chrono>
#include <fstream>
#include <string>

namespace uploads
{

namespace
{

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
qint64 statusBytes(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = key;
    // The kernel counts in kB: "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152, as stoll skips the
    // blanks and stops at the unit.
    while (std::getline(status, line))
        if (line.compare(0, wanted.size(), wanted) == 0)
            return std::stoll(line.substr(wanted.size())) * 1024;
    return -1;
}

} // namespace

bool sparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

qint64 residentMemory()
{
    return statusBytes("VmRSS:");
}

qint64 peakMemory()
{
    return statusBytes("VmHWM:");
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

qint64 bytesReceived(const StandinProcess &standin, const QString &endpoint)
{
    const nlohmann::ordered_json calls = standin.journalFor(endpoint);
    if (calls.empty())
        return -1;
    return calls.back().value("received", qint64(-1));
}

ShrinkWhenReceived::ShrinkWhenReceived(const StandinProcess &standin, const QString &endpoint,
                                       const QString &file, qint64 after, qint64 shrinkTo)
{
    m_thread = std::thread([this, &standin, endpoint, file, after, shrinkTo] {
        while (!m_stop) {
            if (bytesReceived(standin, endpoint) >= after) {
                m_done = QFile::resize(file, shrinkTo);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

ShrinkWhenReceived::~ShrinkWhenReceived()
{
    // Set before the join, or a thread whose threshold is not reached would loop forever.
    m_stop = true;
    m_thread.join();
}

} // namespace uploads
