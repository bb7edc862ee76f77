#pragma once

namespace juce
{
// The framework's own step of its message loop (what runDispatchLoopUntil runs, which this build
// does not offer): dispatches one pending message, false when there was none, or waits for one.
// The test programs run no loop of their own; the plug-in's editor gets its events and timers
// through this.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
