#pragma once
// A stop request shared between whoever may give up on calls (a window that
// closes, a screen that goes away during a read) and the calls themselves.
// Set from any thread; a call that carries it (RequestOptions::cancel) fails
// as HttpErrorKind::Aborted within about a second, or at once when it is
// already set before the call starts.
#include <atomic>
#include <memory>

namespace net
{

class CancelFlag
{
public:
    static std::shared_ptr<CancelFlag> make() { return std::make_shared<CancelFlag>(); }

    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    // For an owner that starts over (a screen that reads again after a close
    // was refused).
    void reset() { m_cancelled.store(false, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_cancelled{false};
};

using CancelToken = std::shared_ptr<const CancelFlag>;

// True when `token` names a flag that is set.
inline bool isCancelled(const CancelToken &token)
{
    return token && token->isCancelled();
}

} // namespace net
