#pragma once
// A piece of blocking work run once on a thread pool. It reports through its
// signals exactly one of result (the callable's value) and error (the text of
// what it threw); nothing escapes run().
#include "modules/workers/JsonVariant.h"
#include "modules/workers/WORKERSignals.h"

#include <QRunnable>
#include <QVariant>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QThreadPool;

class WORKER : public QRunnable
{
public:
    using Fn = std::function<QVariant()>;

    // The callable and the arguments to call it with. An ordered_json result
    // travels as such in the QVariant; a void callable gives an empty one.
    template <typename F, typename... Args>
    explicit WORKER(F fn, Args... args) : WORKER(Fn(bind(std::move(fn), std::move(args)...)), Tag{})
    {
    }

    ~WORKER() override;

    // The task's "signals" (a reserved word under Qt).
    WORKERSignals *workerSignals() const { return m_signals; }

    void run() override;

    // Connect to workerSignals() before this.
    void start(QThreadPool *pool);

private:
    struct Tag {
    };
    WORKER(Fn fn, Tag);

    template <typename F, typename... Args> static Fn bind(F fn, Args... args)
    {
        return [fn = std::move(fn), args = std::make_tuple(std::move(args)...)]() mutable -> QVariant {
            using R = decltype(std::apply(fn, args));
            if constexpr (std::is_void_v<R>) {
                std::apply(fn, args);
                return QVariant();
            } else if constexpr (std::is_same_v<std::decay_t<R>, QVariant>) {
                return std::apply(fn, args);
            } else {
                return QVariant::fromValue(std::apply(fn, args));
            }
        };
    }

    Fn m_fn;
    WORKERSignals *m_signals;
};
