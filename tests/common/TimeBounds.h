#pragma once
// Bounds on elapsed time in tests. A test bounds time only to catch a hang or
// a call that goes on long past where it must stop; a slow or loaded machine
// must never reach a bound. A quick call is held to ten times or more what a
// quiet machine takes; a call that must stop at a deadline keeps any lower
// bound, and its upper bound is the deadline with the margin below. Where a
// fault would only show past such a bound, the stand-in's delay or trickle is
// made long enough that it still shows.
#include <QtGlobal>

namespace testsupport
{

// The latest a call that must stop at `deadlineMs` may end: the deadline
// again, and five seconds at least, on top of it.
constexpr qint64 endedBy(qint64 deadlineMs)
{
    return deadlineMs + (deadlineMs > 5000 ? deadlineMs : 5000);
}

// The latest a call that must stop at once on a request (a raised cancel
// flag, a closed window) may end after it: a quiet machine takes well under a
// second.
constexpr qint64 kStopWithinMs = 10000;

} // namespace testsupport
