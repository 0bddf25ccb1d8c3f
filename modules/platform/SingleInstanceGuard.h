#pragma once
// Lets one copy of the program run per user: a one-byte shared-memory segment
// whose mere existence says that a copy runs. The segment goes away with the
// process, or earlier through release() (restart).
#include <QSharedMemory>
#include <QString>

class SingleInstanceGuard
{
public:
    static constexpr const char *kDefaultKey = "com.tamvero.zyv.mutex";

    explicit SingleInstanceGuard(const QString &key = QString::fromLatin1(kDefaultKey));
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when this process now holds the segment; false when another copy
    // holds it or it cannot be made.
    bool acquire();
    // Detaches, so that a new copy can take the segment.
    void release();
    bool isHeld() const;

private:
    QSharedMemory m_segment;
};
