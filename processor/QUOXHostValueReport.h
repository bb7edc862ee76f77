#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// The parameters whose values the processor changed itself off the message thread (a program load
// on a loader thread, a mapped MIDI controller on the audio thread) and that the host has not yet
// been told of from the message thread.
//
// A VST3 wrapper hears such a change only as a value for the end of its next audio callback, and
// a host that runs no callback meanwhile (transport stopped, a validator between its tests), or one
// that takes the callback's values as the processor's alone, keeps showing the old value: what the
// host then saves and what it shows disagree, and a state restored from that save brings back the
// saved value where the host expects the one it showed. When the host saves, the message thread
// takes the marks and tells the host the values the parameters hold at that moment.
//
// Marking neither locks nor allocates (the audio thread marks); only the message thread takes.
class QUOXHostValueReport
{
public:
    static constexpr int kMaxParameters = 768;

    // Any thread. Indexes outside 0 to kMaxParameters - 1 are ignored.
    void mark (int index) noexcept;
    void markAll() noexcept;
    bool isPending() const noexcept;

    // Message thread: clears the marks and calls report for every index marked below numParameters.
    void take (int numParameters, const std::function<void (int)>& report);

private:
    static constexpr int kBitsPerWord = 64;
    std::array<std::atomic<std::uint64_t>, kMaxParameters / kBitsPerWord> words {};
    // Raised after every mark, lowered by a take before it sweeps the words: whether a take may
    // find anything, in one look (the audio thread asks at every block). It may stay raised over
    // a mark the sweep took already; the next take then finds nothing and lowers it.
    std::atomic<bool> marked { false };
};
