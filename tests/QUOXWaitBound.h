#pragma once

// How long a test waits for a state before it calls the wait a hang. It is no guess at how fast
// the machine is: a wait ends as soon as its state holds, and only a wait that never ends fails,
// however loaded the machine (parallel suites, sanitizer builds) is.
namespace QUOXWaitBound
{
constexpr int kHangMs = 120000;
} // namespace QUOXWaitBound
