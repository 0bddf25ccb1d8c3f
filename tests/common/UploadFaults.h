#pragma once
// Helpers for uploads of any size against the stand-in's counted bodies
// ("discard_body"): sparse files that take no disk space, the process's
// peak memory, and a file that shrinks while it is being sent.
//
//     QVERIFY(uploads::sparseFile(path, (qint64(2) << 30) + 4097));
//     uploads::resetPeakMemory();
//     ... post it ...
//     QVERIFY(uploads::peakMemory() - before < 64 << 20);
//
//     uploads::ShrinkWhenReceived shrink(standin, endpoint, path, 8 << 20, 1 << 20);
//     ... post it: once the stand-in counted 8 MiB, the file is cut to 1 MiB ...
//     QVERIFY(shrink.done());
#include <QString>

#include <atomic>
#include <thread>

class StandinProcess;

namespace uploads
{

// A file of `size` bytes, all zeros, with no block written.
bool sparseFile(const QString &path, qint64 size);

// Resident memory of this process: now, and at its peak since the last
// resetPeakMemory() (or the start). -1 when it cannot be read.
qint64 residentMemory();
qint64 peakMemory();
void resetPeakMemory();

// Bytes the stand-in counted so far for the newest request to `endpoint`.
qint64 bytesReceived(const StandinProcess &standin, const QString &endpoint);

// Watches the stand-in from a thread of its own and cuts `file` to
// `shrinkTo` bytes once `after` bytes of a post to `endpoint` arrived.
class ShrinkWhenReceived
{
public:
    ShrinkWhenReceived(const StandinProcess &standin, const QString &endpoint, const QString &file,
                       qint64 after, qint64 shrinkTo);
    ~ShrinkWhenReceived();
    ShrinkWhenReceived(const ShrinkWhenReceived &) = delete;
    ShrinkWhenReceived &operator=(const ShrinkWhenReceived &) = delete;

    // True once the file was cut.
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace uploads
