#pragma once

#include "engine/wavetable/QUOXWavetableKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// The cross-fade weights from 0 of each voice's cycles, kept apart per voice. Voices of a chord
// play cycles of different lengths, so one shared ramp is written anew at every cycle of every
// voice; each voice's own ramp starts its next cycle alike (from 0 by the same step) and is read
// again as it stands. A ramp is known by the step (as bits) crossfadeWeights wrote it by and by
// how many weights it holds: its first weights are those of any shorter run from 0 by that step,
// however many were worked out at once. It is written over the whole fade at once, so that the
// shorter first piece of a cycle the host's block cut serves the whole cycles after it.
class VoiceCrossfadeRamps
{
public:
    static constexpr int kVoices = 16;
    // The longest run kept (a cycle at 40 Hz and 48 kHz is about 1200 samples), and the weights
    // written past a fade: a voice's next cycle may be a sample or two longer.
    static constexpr int kLongestRun = 2048;
    static constexpr int kSpare = 8;

    // Off the audio thread: the ramps' storage, once. Every ramp is left empty.
    void reserve()
    {
        if (storage.empty())
            storage.assign ((size_t) (kVoices * kStride), 0.0f);
        forgetAll();
    }

    // Every ramp is known to hold nothing (its storage stays).
    void forgetAll() noexcept
    {
        for (auto& k : keys)
            k.count = 0;
    }

    // The voice's first len weights from 0 by step, of a fade of fadeLength samples:
    // crossfadeWeights' values, written only where the voice's ramp does not hold them already.
    // Null where no ramp serves (storage not reserved, a voice out of range, a run longer than a
    // ramp or of no samples).
    const float* fromZero (int voice, float step, int len, int fadeLength) noexcept
    {
        if (storage.empty() || voice < 0 || voice >= kVoices || len < 1 || len > kLongestRun)
            return nullptr;
        uint32_t stepBits;
        std::memcpy (&stepBits, &step, sizeof (stepBits));
        float* ramp = storage.data() + (size_t) voice * (size_t) kStride;
        auto& key = keys[(size_t) voice];
        if (len <= key.count && stepBits == key.stepBits)
            return ramp;
        const int count = std::max (len, std::min (fadeLength, kLongestRun)) + kSpare;
        QUOXWavetableKernels::crossfadeWeights (ramp, count, 0.0f, step);
        key.stepBits = stepBits;
        key.count = count;
        return ramp;
    }

private:
    static constexpr int kStride = kLongestRun + kSpare;
    struct Key
    {
        uint32_t stepBits = 0;
        int count = 0;
    };
    std::vector<float> storage;
    Key keys[kVoices] {};
};
