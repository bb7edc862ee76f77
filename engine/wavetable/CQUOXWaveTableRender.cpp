// The voice renderer of CQUOXWaveTable: its own source file, because it is the engine's hottest
// path and shares nothing with the table's editing code but the data.

#include "engine/wavetable/CQUOXWaveTable.h"

#include "engine/wavetable/CQUOXOscillator.h"
#include "engine/wavetable/CQUOXWaveTransforms.h"
#include "engine/wavetable/QUOXWavetableKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using K = QUOXWavetableKernels;

constexpr int kGainRamp = 7;
constexpr int kRampSpare = 8;
constexpr int kFirstRender = 8;
constexpr int kFirstMix = 16;
constexpr float kCentreGain = 0.707f;
constexpr float kCacheValueTolerance = 0.05f;


// Relative tolerance of one unit in the last place; values below the smallest normal count as equal.
bool approximatelyEqual (float a, float b) noexcept
{
    if (std::abs (a) < std::numeric_limits<float>::min() && std::abs (b) < std::numeric_limits<float>::min())
        return true;
    return std::abs (a - b) <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// A try-lock held for a scope: the audio thread never waits for a table's lock.
struct ScopedTryLock
{
    explicit ScopedTryLock (const juce::CriticalSection& l) : lock (l), held (l.tryEnter()) {}
    ~ScopedTryLock()
    {
        if (held)
            lock.exit();
    }
    const juce::CriticalSection& lock;
    const bool held;
};
// The slots' reads of a silent copy, without reading it: every read is +0 (a + f (b - a) of
// zeros, whatever their signs), so a slot adds a zero signed as its gain. After the first such add
// into a channel the others change nothing, except a +0 after a first -0 (the inverted slot 0).
void addSilentSlots (int numOscillators, bool centreFirst, bool invert, float* left, float* right, int numSamples) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        bool any = false, firstNegative = false, laterPositive = false;
        for (int k = 0; k < numOscillators; ++k)
        {
            const bool intoThis = (k == 0 && centreFirst) || ((k % 2) == 1) == (ch == 1);
            if (! intoThis)
                continue;
            const bool negative = k == 0 && invert;
            if (! any)
                firstNegative = negative;
            else if (! negative)
                laterPositive = true;
            any = true;
        }
        float* d = ch == 0 ? left : right;
        if (any)
            K::addSignedZero (d, numSamples, firstNegative);
        if (firstNegative && laterPositive)
            K::addSignedZero (d, numSamples, false);
    }
}

// The copy a render of the position (count copies, at least one) takes at pitch f (finite, not
// negative): its search starts on the copy the table's last render took (hint) and walks towards
// the pitch over copies that are not free; where it ends on none that suits, the top copy.
inline int copyForPitch (const WaveTablePosition& position, int count, int hint, float f) noexcept
{
    const auto& freqs = position.waveTableFreqs;
    auto suits = [&freqs, f] (int i) { return freqs[(size_t) i].minFrequency < f && f <= freqs[(size_t) i].maxFrequency; };
    int t = hint;
    if (t < 0 || t >= count)
        t = count - 1;
    if (! suits (t))
    {
        if (f > freqs[(size_t) t].maxFrequency)
        {
            while (t + 1 < count && freqs[(size_t) t].maxFrequency < f && freqs[(size_t) (t + 1)].isFree.load() == 0)
                ++t;
        }
        else
        {
            while (t > 0 && ! (freqs[(size_t) (t - 1)].maxFrequency < f) && freqs[(size_t) (t - 1)].isFree.load() == 0)
                --t;
        }
        if (! suits (t))
            t = count - 1;
    }
    return t;
}

// Whether a render of an untransformed position at pitch f, whose last render chose copy t, would
// choose it again and write the same samples: a copy that is built, of no transform and suits the
// pitch is kept, and nothing is built or rebuilt for it.
bool rendersAgainAlike (int t, const WaveTablePosition& position, int transformType, float f) noexcept
{
    if (transformType != 0)
        return false;
    const int count = std::min (position.numWaveTableFreqs, (int) position.waveTableFreqs.size());
    if (t < 0 || t >= count)
        return false;
    f = QUOXWavetableKernels::isFinite (f) ? std::abs (f) : 0.0f;
    const auto& e = position.waveTableFreqs[(size_t) t];
    return e.minFrequency < f && f <= e.maxFrequency && e.needsBuild.load() == 0 && e.wtfxType == 0
           && e.samples.size() >= (size_t) CQUOXWaveTable::kCycleLength;
}

// The copy a render of the position at pitch f (finite, not negative) reads where it builds,
// transforms and archives nothing: the one copyForPitch finds from the search hint, which moves
// to it. Null, with the hint kept, where the render would have to do more (or has nothing).
// suits (where given) tells whether the copy suits the pitch, which with the rest makes it one
// rendersAgainAlike knows for a render of no transform.
const float* builtCopy (const WaveTablePosition& position, int& hint, float f, bool* suits = nullptr) noexcept
{
    const int count = std::min (position.numWaveTableFreqs, (int) position.waveTableFreqs.size());
    if (count <= 0)
        return nullptr;
    const int t = copyForPitch (position, count, hint, f);
    const auto& e = position.waveTableFreqs[(size_t) t];
    if (e.needsBuild.load() != 0 || e.wtfxType != 0 || e.samples.size() < (size_t) CQUOXWaveTable::kCycleLength)
        return nullptr;
    hint = t;
    if (suits != nullptr)
        *suits = e.minFrequency < f && f <= e.maxFrequency;
    return e.samples.data();
}

// Whether a render of the slots over [startSample, startSample + numSamples) works a held pitch's
// few phases out where it reads them, leaving the phase buffers unwritten. With anyLength, also a
// run of fewer than kHeldReadBelow samples within one span whose phases every form of the fill
// makes alike: addSlots reads those. (It reads longer runs, span by span as well, but from a few
// groups of eight on the rows' loads keep the reads waiting less than the phases worked out in
// the loop do, which outweighs the pass per slot that writes them.)
bool readsHeldRunUnwritten (const CQUOXOscillator& oscillator, int numOscillators, int startSample, int numSamples,
                            bool anyLength = false) noexcept
{
    constexpr int kHeldReadBelow = 32;
    const auto& run = oscillator.heldPhases;
    if (run.numSamples > run.span || run.numSamples >= kHeldReadBelow || ! run.active || run.written || numOscillators > run.numSlots || startSample < run.startSample
        || startSample + numSamples > run.startSample + run.numSamples)
        return false;
    return run.numSamples < K::kHeldPhasesWorkedOutBelow
           || (anyLength && K::heldPhasesAlikeInEveryForm (run.increment, numOscillators, run.span));
}

// The slots of a render whose reads repay a wrapped copy of the cycle (readsRepayWrappedCycle).
[[gnu::noinline]] void addWrappedSlots (const float* cycle, CQUOXOscillator& oscillator, int numOscillators, int startSample,
                                        int numSamples, bool centreFirst, bool invert, float* left, float* right) noexcept
{
    K::WrappedCycle wrappedCycle;
    const bool wrapped = K::wrapCycleForReads (cycle, numOscillators * numSamples, wrappedCycle);
    const float* source = wrapped ? wrappedCycle.samples : cycle;
    if (wrapped && wrappedCycle.silent)
    {
        addSilentSlots (numOscillators, centreFirst, invert, left, right, numSamples);
        return;
    }
    // A held pitch's phases are written only now that a copy that sounds reads them.
    oscillator.writeHeldPhases();
    auto phases = [&] (int k) { return oscillator.phaseBufferData[k] + startSample; };
    auto signOf = [invert] (int k) { return k == 0 && invert ? -1.0f : 1.0f; };
    const int firstPlaced = centreFirst ? 1 : 0;
    if (centreFirst)
        K::addInterpolatedToBoth (source, phases (0), numSamples, signOf (0) * kCentreGain, left, right, wrapped);
    // Each channel sums its slots in their order (odd ones right, even ones left), two per pass.
    for (int ch = 0; ch < 2; ++ch)
    {
        float* channel = ch == 0 ? left : right;
        for (int k = firstPlaced + ((firstPlaced % 2) != ch ? 1 : 0); k < numOscillators; k += 4)
        {
            if (k + 2 < numOscillators)
                K::addInterpolatedTwo (source, phases (k), signOf (k), phases (k + 2), 1.0f, numSamples, channel, wrapped);
            else
                K::addInterpolated (source, phases (k), numSamples, signOf (k), channel, wrapped);
        }
    }
}
// A render's morph and transform value as every render takes them: a value that is not finite
// plays 0, and the morph is held to [0, 1].
inline float playedMorph (float morph) noexcept
{
    return QUOXWavetableKernels::isFinite (morph) ? std::clamp (morph, 0.0f, 1.0f) : 0.0f;
}

inline float playedTransformValue (float value) noexcept
{
    return QUOXWavetableKernels::isFinite (value) ? value : 0.0f;
}
} // namespace

bool CQUOXWaveTable::rendersLastCopyAgain (int neighbour, int position, int transformType, float increment) const
{
    if (position < 0 || position >= std::min (numPositions.load(), (int) positions.size()))
        return false;
    const auto& p = positions[(size_t) position];
    return ! p.needsRegeneration.load()
           && rendersAgainAlike (lastTableIndex[neighbour != 0 ? 1 : 0].load (std::memory_order_relaxed), p, transformType, increment);
}

bool CQUOXWaveTable::rendersOneCopy (int neighbour, int position, int transformType, float firstIncrement,
                                     float laterIncrement) const
{
    if (position < 0 || position >= std::min (numPositions.load(), (int) positions.size()))
        return false;
    const auto& p = positions[(size_t) position];
    const int count = std::min (p.numWaveTableFreqs, (int) p.waveTableFreqs.size());
    if (count <= 0 || p.needsRegeneration.load())
        return false;
    if (transformType != 0)
        return false;
    const float f = QUOXWavetableKernels::isFinite (firstIncrement) ? std::abs (firstIncrement) : 0.0f;
    const float later = QUOXWavetableKernels::isFinite (laterIncrement) ? std::abs (laterIncrement) : 0.0f;
    const int t = copyForPitch (p, count, lastTableIndex[neighbour != 0 ? 1 : 0].load (std::memory_order_relaxed), f);
    // rendersAgainAlike of the copy at both pitches, its checks of the copy made once.
    const auto& e = p.waveTableFreqs[(size_t) t];
    return e.minFrequency < f && f <= e.maxFrequency && e.minFrequency < later && later <= e.maxFrequency && e.needsBuild.load() == 0
           && e.wtfxType == 0 && e.samples.size() >= (size_t) kCycleLength;
}

int CQUOXWaveTable::getRenderCapacity() const noexcept
{
    return m_renderCapacity.load (std::memory_order_acquire);
}

inline float CQUOXWaveTable::followedMorph (float morph, int n, bool followSelection) const noexcept
{
    if (! followSelection)
        return morph;
    const float p = multiSelect.load() ? (float) multiSelectBegin.load() + (float) (multiSelectEnd.load() - multiSelectBegin.load()) * morph
                                       : (float) selectedWTPos.load();
    return n < 2 ? 0.0f : std::clamp (p / (float) (n - 1), 0.0f, 1.0f);
}

inline void CQUOXWaveTable::moveVoiceStateTo (int voice, float morph, float transformValue, int transformType) noexcept
{
    morphStart[voice] = morphEnd[voice];
    transformValueStart[voice] = transformValueEnd[voice];
    transformTypeStart[voice] = transformTypeEnd[voice];
    morphEnd[voice] = morph;
    transformValueEnd[voice] = transformValue;
    transformTypeEnd[voice] = transformType;
}

bool CQUOXWaveTable::isVoiceStateSteady (int voice, float morph, float transformValue, int transformType, bool updateState,
                                         bool followSelection) const
{
    if (voice < 0 || voice >= kNumVoices)
        return false;
    if (morphStart[voice] != morphEnd[voice] || transformValueStart[voice] != transformValueEnd[voice]
        || transformTypeStart[voice] != transformTypeEnd[voice])
        return false;
    if (! updateState)
        return true;
    // The morph the render would store, worked out as renderForVoice does.
    const int n = std::min (numPositions.load(), (int) positions.size());
    const float m = followedMorph (playedMorph (morph), n, followSelection);
    const float tv = playedTransformValue (transformValue);
    return m == morphEnd[voice] && tv == transformValueEnd[voice] && transformType == transformTypeEnd[voice];
}

bool CQUOXWaveTable::prepareCopy (WaveTablePosition& position, int t, bool needsBuild, int type, float transformValue, float f,
                                  int frequencyMode, bool archive, bool* changed)
{
    const int index = position.wtPos;
    auto& freqs = position.waveTableFreqs;
    if (needsBuild)
    {
        ScopedTryLock lock (tableLock);
        if (! lock.held)
            return false;
        auto& e = freqs[(size_t) t];
        buildBandLimitedTable (index, e.length > 0 ? e.length : kCycleLength, e.harmonics, true, t, e.baseMinFrequency,
                               e.baseMaxFrequency, transformValue, f, frequencyMode, type);
        if (changed != nullptr)
            *changed = true;
        if (! hasPosition (index) || &positions[(size_t) index] != &position)
            return false;
    }
    else
    {
        // A copy of another wave transform. The work needs the table's lock; when an editor holds
        // it, the copy plays as it is for this render and the change is made on a later one.
        ScopedTryLock lock (tableLock);
        if (lock.held)
        {
            if (changed != nullptr)
                *changed = true;
            rebuildingTable.exchange (1);
            auto& e = freqs[(size_t) t];

            if (e.wtfxType != type)
            {
                position.tablesTransformed = 0;
                emptyTransformCache (position);
                for (auto& played : freqs)
                {
                    played.maxFrequency = played.baseMaxFrequency;
                    played.minFrequency = played.baseMinFrequency;
                }
            }

            bool fromCache = false;
            if (type != 0 && type == e.wtfxType)
            {
                for (int c = (int) position.cachedWaveTableFreqs.size() - 1; c >= 0; --c)
                {
                    auto& entry = position.cachedWaveTableFreqs[(size_t) c];
                    // The played copy takes the entry within its own storage, so a hit never allocates.
                    if (entry.isFree.load() == 0 && entry.minFrequency < f && f < entry.maxFrequency && entry.wtfxType == type
                        && std::abs (entry.wtfxValue - transformValue) < kCacheValueTolerance
                        && entry.samples.size() >= (size_t) kCycleLength && entry.samples.size() <= e.samples.capacity())
                    {
                        e.minFrequency = entry.minFrequency;
                        e.maxFrequency = entry.maxFrequency;
                        e.length = entry.length;
                        e.harmonics = entry.harmonics;
                        e.wtfxValue = entry.wtfxValue;
                        e.wtfxType = entry.wtfxType;
                        e.samples.assign (entry.samples.begin(), entry.samples.end());
                        e.needsBuild = 0;
                        e.isFree = 0;
                        if (entry.sourceCycle.size() <= e.sourceCycle.capacity())
                            e.sourceCycle.assign (entry.sourceCycle.begin(), entry.sourceCycle.end());
                        else
                            e.sourceCycle.clear();
                        if (archive && entry.sourceCycle.size() == (size_t) kCycleLength
                            && position.transformedCycle.capacity() >= (size_t) kCycleLength)
                        {
                            position.transformedCycle.assign (entry.sourceCycle.begin(), entry.sourceCycle.end());
                            position.transformedCycleValid = 1;
                        }
                        entry.cacheStamp = ++m_cacheClock;
                        fromCache = true;
                        break;
                    }
                }
            }

            if (! fromCache)
            {
                // The played copy is archived into the cache (an entry reserved ahead; a full cache
                // gives up its least recently used one), then rebuilt for the new value. A copy of
                // another type is not archived: the type change has just emptied the cache, and only
                // a copy of the current type can ever be found in it, so it would only take a place.
                if (type != 0 && e.wtfxType == type)
                    archiveIntoCache (position, e);
                auto& played = freqs[(size_t) t];
                buildBandLimitedTable (index, played.length > 0 ? played.length : kCycleLength, played.harmonics, true, t,
                                       played.baseMinFrequency, played.baseMaxFrequency, transformValue, f, frequencyMode, type);
                if (type == 0)
                {
                    emptyTransformCache (position);
                    position.tablesTransformed = 0;
                }
            }
            rebuildingTable.exchange (0);
        }
    }

    return true;
}

bool CQUOXWaveTable::renderPosition (int neighbour, WaveTablePosition& position, float transformValue, CQUOXOscillator& oscillator,
                                     int numOscillators, int startSample, int numSamples, juce::AudioBuffer<float>& out,
                                     bool invert, int frequencyMode, int transformType, bool archive, bool* changed,
                                     bool addIntoOut, int outStart)
{
    if (numOscillators < 1)
        return true;
    neighbour = neighbour != 0 ? 1 : 0;

    const int count = std::min (position.numWaveTableFreqs, (int) position.waveTableFreqs.size());
    if (count <= 0)
        return false;

    // The pitch that picks the copy: slot 0's first increment. Backwards playback is band-limited
    // like forwards; a value that is not finite plays the top copy.
    float f = oscillator.incrementBufferData[0][startSample];
    f = QUOXWavetableKernels::isFinite (f) ? std::abs (f) : 0.0f;

    auto& freqs = position.waveTableFreqs;
    const int t = copyForPitch (position, count, lastTableIndex[neighbour].load (std::memory_order_relaxed), f);
    lastTableIndex[neighbour].store (t, std::memory_order_release);

    const int type = transformType == CQUOXWaveTransforms::kFmFromNext ? 0 : std::clamp (transformType, 0, 28);
    // A copy that waits for a build, or was made for another transform, is seen to out of line.
    const bool needsBuild = freqs[(size_t) t].needsBuild.load() != 0;
    if ((needsBuild || freqs[(size_t) t].wtfxType != type
         || (type != 0 && ! approximatelyEqual (freqs[(size_t) t].wtfxValue, transformValue)))
        && ! prepareCopy (position, t, needsBuild, type, transformValue, f, frequencyMode, archive, changed))
        return false;

    const auto& played = freqs[(size_t) t];
    if (played.samples.size() < (size_t) kCycleLength || played.needsBuild.load() != 0)
        return false;
    const float* cycle = played.samples.data();

    if (out.getNumChannels() < 2 || outStart < 0 || outStart + numSamples > out.getNumSamples())
        return false;
    float* left = out.getWritePointer (0, outStart);
    float* right = out.getWritePointer (1, outStart);
    if (! addIntoOut)
    {
        K::clear (left, numSamples);
        K::clear (right, numSamples);
    }

    // Placement: a single slot, and the first slot of an odd count, sit in the centre at -3 dB;
    // the others alternate left (even) and right (odd) at full level. Only the first slot inverts.
    const bool centreFirst = numOscillators == 1 || (numOscillators % 2) == 1;
    // Many reads of one copy (unison, long renders) read it wrapped, from a copy on the stack: out
    // of line, so that the renders of a few reads do not set up the copy's room.
    if (K::readsRepayWrappedCycle (numOscillators * numSamples))
    {
        addWrappedSlots (cycle, oscillator, numOscillators, startSample, numSamples, centreFirst, invert, left, right);
        return true;
    }
    // A few reads of each slot go in one call for all the slots: the calls per slot would cost
    // more than the reads. A held pitch within a span has its phases worked out where they are
    // read (a pass per slot to write them first costs more than the few operations a read adds);
    // a longer run, or a pitch too high for every form of the fill to agree, has them written first.
    K::SlotPhases slotPhases;
    const auto& run = oscillator.heldPhases;
    if (readsHeldRunUnwritten (oscillator, numOscillators, startSample, numSamples, true))
    {
        slotPhases.start = run.start;
        slotPhases.increment = run.increment;
        slotPhases.first = startSample - run.startSample;
        slotPhases.span = run.span;
    }
    else
    {
        oscillator.writeHeldPhases();
        slotPhases.buffers = oscillator.phaseBufferData;
        slotPhases.offset = startSample;
    }
    K::addSlots (cycle, slotPhases, numOscillators, centreFirst, invert, kCentreGain, numSamples, left, right);
    return true;
}

WaveTablePosition* CQUOXWaveTable::heldStatePosition (const CQUOXOscillator& oscillator, int numOscillators,
                                                      const juce::AudioBuffer<float>& target, int startSample, int numSamples,
                                                      int voice)
{
    // Whatever renderForVoice would clamp, regenerate or fade is left to it.
    if (voice < 0 || voice >= kNumVoices || numOscillators < 1 || numOscillators > CQUOXOscillator::kNumSlots || startSample < 0
        || numSamples <= 0 || target.getNumChannels() < 2 || numSamples > target.getNumSamples() - startSample
        || numSamples > oscillator.getSlotBufferSize() - startSample)
        return nullptr;
    if (! (morphStart[voice] == morphEnd[voice]) || transformValueStart[voice] != transformValueEnd[voice]
        || transformTypeStart[voice] != transformTypeEnd[voice])
        return nullptr;
    const int n = std::min (numPositions.load(), (int) positions.size());
    if (n <= 0 || numSamples > getRenderCapacity())
        return nullptr;
    // The position as renderForVoice finds it; a start on it exactly weighs no neighbour in.
    const float last = (float) (n - 1);
    const float s = std::clamp (morphStart[voice] * last, 0.0f, last);
    const int i0 = (int) s;
    if ((i0 < n - 1 && s > (float) i0) || positions[(size_t) i0].needsRegeneration.load()
        || (i0 + 1 < n && positions[(size_t) i0 + 1].needsRegeneration.load()))
        return nullptr;
    return &positions[(size_t) i0];
}

namespace
{
// What holdPhases leaves besides the phases, after a held render of a few samples: slot 0's
// increments, and no run once rendered. At most three samples: stored one by one, as a fill's
// set-up for a run would cost more.
inline void leaveHeldFewSteps (CQUOXOscillator& oscillator, int startSample, int numSamples) noexcept
{
    static_assert (QUOXWavetableKernels::kHeldPhasesWorkedOutBelow <= 4);
    float* increments = oscillator.incrementBufferData[0] + startSample;
    const float increment = oscillator.phaseIncrement[0];
    if (numSamples > 0)
        increments[0] = increment;
    if (numSamples > 1)
        increments[1] = increment;
    if (numSamples > 2)
        increments[2] = increment;
    oscillator.heldPhases.active = oscillator.heldPhases.written = false;
}
} // namespace

bool CQUOXWaveTable::renderHeldFew (WaveTablePosition& position, CQUOXOscillator& oscillator, int numOscillators,
                                    juce::AudioBuffer<float>& target, int startSample, int numSamples, bool invert, int voice)
{
    // What renderPosition sees to before its kernel, for the held run of a held position (its
    // range checked by heldStatePosition): the copy for slot 0's held increment, built for no
    // transform, so nothing is built or transformed.
    const int transformType = voice >= 0 && voice < kNumVoices ? transformTypeStart[voice] : 0;
    const int type = transformType == CQUOXWaveTransforms::kFmFromNext ? 0 : std::clamp (transformType, 0, 28);
    const int count = std::min (position.numWaveTableFreqs, (int) position.waveTableFreqs.size());
    if (voice < 0 || voice >= kNumVoices || type != 0 || count <= 0 || numSamples >= K::kHeldPhasesWorkedOutBelow || numOscillators > K::kHoldAndAddSlotsAtMost)
        return false;
    float f = oscillator.phaseIncrement[0];
    f = QUOXWavetableKernels::isFinite (f) ? std::abs (f) : 0.0f;
    const int t = copyForPitch (position, count, lastTableIndex[0].load (std::memory_order_relaxed), f);
    const auto& played = position.waveTableFreqs[(size_t) t];
    if (played.needsBuild.load() != 0 || played.wtfxType != 0 || played.samples.size() < (size_t) kCycleLength)
        return false;
    // A few reads never repay a wrapped copy: renderPosition adds them as addSlots does.
    static_assert (! K::readsRepayWrappedCycle (K::kHoldAndAddSlotsAtMost * (K::kHeldPhasesWorkedOutBelow - 1)));
    const bool centreFirst = numOscillators == 1 || (numOscillators % 2) == 1;
    if (! K::holdAndAddSlots (oscillator.phase, oscillator.phaseIncrement, numOscillators, numSamples, played.samples.data(),
                              centreFirst, invert, kCentreGain, target.getWritePointer (0, startSample),
                              target.getWritePointer (1, startSample)))
        return false;
    lastTableIndex[0].store (t, std::memory_order_release);
    leaveHeldFewSteps (oscillator, startSample, numSamples);
    return true;
}

// Flattened: heldStatePosition's body in this one, then renderHeldFew's steps with the checks
// the position's already made left out, and the kernel called without its dispatch and checks.
[[gnu::flatten]] WaveTablePosition* CQUOXWaveTable::renderHeldStateFew (CQUOXOscillator& oscillator, int numOscillators,
                                                       juce::AudioBuffer<float>& target, int startSample, int numSamples,
                                                       bool invert, int voice, bool& rendered)
{
    // The two steps in one call: a steady bank of every voice passes here at every call.
    rendered = false;
    auto* position = heldStatePosition (oscillator, numOscillators, target, startSample, numSamples, voice);
    // A position holds for a voice in range, 1 to kNumSlots slots and at least one sample in the
    // target: of renderHeldFew's checks, those left are the sub-block's length, the slots, the
    // processor, the transform and the copy.
    if (position == nullptr || numSamples >= K::kHeldPhasesWorkedOutBelow || numOscillators > K::kHoldAndAddSlotsAtMost)
        return position;
    static const K::HoldAndAddSlotsPass pass = K::holdAndAddSlotsPass();
    const int transformType = transformTypeStart[voice];
    const int count = std::min (position->numWaveTableFreqs, (int) position->waveTableFreqs.size());
    if (pass == nullptr || (transformType != CQUOXWaveTransforms::kFmFromNext && std::clamp (transformType, 0, 28) != 0) || count <= 0)
        return position;
    float f = oscillator.phaseIncrement[0];
    f = QUOXWavetableKernels::isFinite (f) ? std::abs (f) : 0.0f;
    const int t = copyForPitch (*position, count, lastTableIndex[0].load (std::memory_order_relaxed), f);
    const auto& played = position->waveTableFreqs[(size_t) t];
    if (played.needsBuild.load() != 0 || played.wtfxType != 0 || played.samples.size() < (size_t) kCycleLength)
        return position;
    const bool centreFirst = numOscillators == 1 || (numOscillators % 2) == 1;
    pass (oscillator.phase, oscillator.phaseIncrement, numOscillators, numSamples, played.samples.data(), centreFirst, invert,
          kCentreGain, target.getWritePointer (0, startSample), target.getWritePointer (1, startSample));
    lastTableIndex[0].store (t, std::memory_order_release);
    leaveHeldFewSteps (oscillator, startSample, numSamples);
    rendered = true;
    return position;
}

bool CQUOXWaveTable::renderHeldState (CQUOXOscillator& oscillator, int numOscillators, juce::AudioBuffer<float>& target,
                                      int startSample, int numSamples, bool invert, int frequencyMode, int voice, bool* changed)
{
    auto* position = heldStatePosition (oscillator, numOscillators, target, startSample, numSamples, voice);
    if (position == nullptr)
        return false;
    renderHeldPosition (*position, oscillator, numOscillators, target, startSample, numSamples, invert, frequencyMode, voice,
                        changed);
    return true;
}

const float* CQUOXWaveTable::pieceWeights (int crossfadeLength, int countAtEnd, int len, int voice) noexcept
{
    float* g = scratchBuffers[kGainRamp]->getWritePointer (0);
    if (crossfadeLength <= 0)
    {
        K::fill (g, 1.0f, len);
        m_rampCount = 0;
        return g;
    }
    const float step = 1.0f / (float) crossfadeLength;
    const float start = (float) (countAtEnd - len) * step;
    // A piece that starts a cycle's fade takes the voice's own ramp; a piece that goes on with a
    // fade (one the host's block cut) starts from a weight no other piece starts from.
    if (countAtEnd == len)
        if (const float* own = m_voiceRamps.fromZero (voice, step, len, crossfadeLength))
            return own;
    uint32_t startBits, stepBits;
    std::memcpy (&startBits, &start, sizeof (startBits));
    std::memcpy (&stepBits, &step, sizeof (stepBits));
    // The weights of a run are the first ones of a longer run from the same start by the same step.
    if (len <= m_rampCount && startBits == m_rampStartBits && stepBits == m_rampStepBits)
        return g;
    // A few more than asked for: the next cycle of a voice, which starts its fade alike, may be a
    // sample or two longer than this one.
    const int count = std::max (len, std::min (len + kRampSpare, scratchBuffers[kGainRamp]->getNumSamples()));
    K::crossfadeWeights (g, count, start, step);
    m_rampStartBits = startBits;
    m_rampStepBits = stepBits;
    m_rampCount = count;
    return g;
}

bool CQUOXWaveTable::moveVoiceStateOn (int voice, int numOscillators, const juce::AudioBuffer<float>& target, float morph,
                                       float transformValue, int transformType, bool followSelection)
{
    if (voice < 0 || voice >= kNumVoices || target.getNumChannels() < 2)
        return false;
    if (std::min (numOscillators, (int) CQUOXOscillator::kNumSlots) < 1)
        return true;
    const int n = std::min (numPositions.load(), (int) positions.size());
    if (n <= 0)
        return false;
    morph = playedMorph (morph);
    transformValue = playedTransformValue (transformValue);
    moveVoiceStateTo (voice, followedMorph (morph, n, followSelection), transformValue, transformType);
    return true;
}

bool CQUOXWaveTable::renderForVoice (CQUOXOscillator& oscillator, int numOscillators, juce::AudioBuffer<float>& target,
                                     int startSample, int numSamples, float morph, float transformValue, bool invert,
                                     int frequencyMode, int voice, bool jumpToNewState, bool updateState, int transformType,
                                     int crossfadeLength, int crossfadeCount, CQUOXWaveTable* stateSource, bool* changed,
                                     bool followSelection)
{
    if (voice < 0 || voice >= kNumVoices || target.getNumChannels() < 2)
        return false;
    const bool stateOnly = numSamples == 0 && updateState && stateSource == nullptr;
    numOscillators = std::min (numOscillators, (int) CQUOXOscillator::kNumSlots);
    startSample = std::max (0, startSample);
    numSamples = std::min ({ numSamples, target.getNumSamples() - startSample, oscillator.getSlotBufferSize() - startSample });
    if ((numSamples <= 0 && ! stateOnly) || numOscillators < 1)
        return true;

    const int n = std::min (numPositions.load(), (int) positions.size());
    if (n <= 0)
        return false;

    morph = playedMorph (morph);
    transformValue = playedTransformValue (transformValue);

    // 1. State.
    if (stateSource != nullptr && stateSource != this)
    {
        morphStart[voice] = stateSource->morphStart[voice];
        transformValueStart[voice] = stateSource->transformValueStart[voice];
        transformTypeStart[voice] = stateSource->transformTypeStart[voice];
        morphEnd[voice] = stateSource->morphEnd[voice];
        transformValueEnd[voice] = stateSource->transformValueEnd[voice];
        transformTypeEnd[voice] = stateSource->transformTypeEnd[voice];
    }
    else if (updateState || jumpToNewState)
    {
        const float m = followedMorph (morph, n, followSelection);
        if (jumpToNewState)
        {
            morphEnd[voice] = m;
            transformValueEnd[voice] = transformValue;
            transformTypeEnd[voice] = transformType;
        }
        moveVoiceStateTo (voice, m, transformValue, transformType);
    }
    if (stateOnly)
        return true;

    // 2. Positions; a state taken over from a table of another size is held inside this one.
    const float last = (float) (n - 1);
    const float s = std::clamp (morphStart[voice] * last, 0.0f, last);
    const float e = std::clamp (morphEnd[voice] * last, 0.0f, last);
    const int i0 = (int) s;
    const int i1 = (int) e;
    const bool transformChanged = transformValueStart[voice] != transformValueEnd[voice] || transformTypeStart[voice] != transformTypeEnd[voice];
    const bool morphChanged = std::abs (e - s) > 1e-8f;
    // A neighbour whose weight is exactly 0 adds nothing (x * 1 + 0 * y is x), so it is not rendered:
    // the steady state on a position is one render.
    const bool hasNextStart = i0 < n - 1 && s > (float) i0;
    const bool hasNextEnd = i1 < n - 1 && e > (float) i1;

    // 4. Regeneration of positions a copy left without band-limited copies. Only with the lock at
    // hand: otherwise the position stays silent for this render and is regenerated on a later one.
    for (const int i : { i0, i1, i0 + 1, i1 + 1 })
    {
        if (i >= n || positions[(size_t) i].needsRegeneration.load() == false)
            continue;
        ScopedTryLock lock (tableLock);
        if (lock.held && positions[(size_t) i].needsRegeneration.load())
        {
            auto& p = positions[(size_t) i];
            regenerateBandLimitedTables (i, p.naiveTable, false, frequencyMode);
            p.needsRegeneration = false;
            p.isInitial = false;
        }
    }

    const float fStart = s - (float) i0;
    const float fEnd = e - (float) i1;
    const float tvStart = transformValueStart[voice], tvEnd = transformValueEnd[voice];
    const int ttStart = transformTypeStart[voice], ttEnd = transformTypeEnd[voice];

    // 3. Work buffers are prepared ahead; a longer render runs in pieces instead of allocating.
    const int capacity = getRenderCapacity();
    auto buffer = [this] (int first, int i) -> juce::AudioBuffer<float>& { return *scratchBuffers[first + i]; };

    // One slot of no transform whose copies are all built for it: its renders and their mixing
    // in one pass straight into the target, each sample the floats of the steps below. False
    // (nothing written, no hint moved) where a copy is not ready or the reads take another form.
    auto addOneSlotMorph = [&] (int offset, int len) __attribute__ ((always_inline)) -> bool {
        const int from = startSample + offset;
        if (K::readsRepayWrappedCycle (len) || readsHeldRunUnwritten (oscillator, numOscillators, from, len))
            return false;
        const float increment = oscillator.incrementBufferData[0][from];
        const float f = K::isFinite (increment) ? std::abs (increment) : 0.0f;
        // The search hints as the renders below move them, stored only once every copy is found.
        int hint[2] = { lastTableIndex[0].load (std::memory_order_relaxed), lastTableIndex[1].load (std::memory_order_relaxed) };
        K::MorphCopies copies;
        // Whether the start's copies suit the pitch: with what builtCopy checks, what
        // rendersAgainAlike asks of them below.
        bool startSuits = false, startNextSuits = false;
        copies.start = builtCopy (positions[(size_t) i0], hint[0], f, &startSuits);
        bool ready = copies.start != nullptr;
        if (ready && hasNextStart)
        {
            copies.startNext = builtCopy (positions[(size_t) i0 + 1], hint[1], f, &startNextSuits);
            copies.startFraction = fStart;
            ready = copies.startNext != nullptr;
        }
        if (ready && morphChanged)
        {
            const bool endOnStartPair = i1 == i0;
            const bool endRepeatsStart = endOnStartPair && startSuits;
            const bool endNextRepeatsStart = endOnStartPair && hasNextStart && hasNextEnd && startNextSuits;
            copies.end = endRepeatsStart ? copies.start : builtCopy (positions[(size_t) i1], hint[0], f);
            ready = copies.end != nullptr;
            if (ready && hasNextEnd)
            {
                copies.endNext = endNextRepeatsStart ? copies.startNext : builtCopy (positions[(size_t) i1 + 1], hint[1], f);
                copies.endFraction = fEnd;
                ready = copies.endNext != nullptr;
            }
        }
        if (! ready)
            return false;
        lastTableIndex[0].store (hint[0], std::memory_order_release);
        lastTableIndex[1].store (hint[1], std::memory_order_release);
        oscillator.writeHeldPhases();
        // 8a as below; a morph that stands weighs no end morph in and needs no weights.
        const float* g = morphChanged ? pieceWeights (crossfadeLength, crossfadeCount - (numSamples - (offset + len)), len, voice) : nullptr;
        K::addMorphedSlot (copies, oscillator.phaseBufferData[0] + from, (invert ? -1.0f : 1.0f) * kCentreGain, g, len,
                           target.getWritePointer (0, from), target.getWritePointer (1, from));
        return true;
    };
    const bool oneSlotMorph = numOscillators == 1 && ! transformChanged && ttStart == 0;
    // A render of one piece (a voice's cycle, a host's block) takes the pass ahead of the pieces'
    // loop, without the set-up of the loop's other steps.
    if (oneSlotMorph && numSamples <= capacity && (hasNextStart || morphChanged) && addOneSlotMorph (0, numSamples))
        return true;

    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const int len = std::min (capacity, numSamples - offset);
        const int from = startSample + offset;

        // 7. The steady state (no fade, no neighbour): one render, straight into the target.
        if (! transformChanged && ! hasNextStart && ! morphChanged)
        {
            if (! renderPosition (0, positions[(size_t) i0], tvStart, oscillator, numOscillators, from, len, target,
                                  invert, frequencyMode, ttStart, true, changed, true, from))
                return false;
            continue;
        }

        if (oneSlotMorph && addOneSlotMorph (offset, len))
            continue;

        // 5. Renders.
        bool ok = renderPosition (0, positions[(size_t) i0], tvStart, oscillator, numOscillators, from, len, buffer (kFirstRender, 0),
                                  invert, frequencyMode, ttStart, true, changed);
        if (ok && transformChanged)
            ok = renderPosition (0, positions[(size_t) i0], tvEnd, oscillator, numOscillators, from, len, buffer (kFirstRender, 1),
                                 invert, frequencyMode, ttEnd, true, changed);
        if (ok && hasNextStart)
            ok = renderPosition (1, positions[(size_t) i0 + 1], tvStart, oscillator, numOscillators, from, len, buffer (kFirstRender, 2),
                                 invert, frequencyMode, ttStart, false, changed);
        if (ok && hasNextStart && transformChanged)
            ok = renderPosition (1, positions[(size_t) i0 + 1], tvEnd, oscillator, numOscillators, from, len, buffer (kFirstRender, 3),
                                 invert, frequencyMode, ttEnd, false, changed);
        // A morph that moves within the pair of positions it started in renders those positions
        // again: where that render would take the very copy the first one took, without building
        // or transforming anything, it would write the same samples, and the first one's are read.
        const bool endOnStartPair = morphChanged && ! transformChanged && i1 == i0 && ok;
        const bool endRepeatsStart = endOnStartPair && rendersAgainAlike (lastTableIndex[0].load (std::memory_order_relaxed), positions[(size_t) i0], ttStart,
                                                                         oscillator.incrementBufferData[0][from]);
        const bool endNextRepeatsStart = endOnStartPair && hasNextStart && hasNextEnd
                                         && rendersAgainAlike (lastTableIndex[1].load (std::memory_order_relaxed), positions[(size_t) i0 + 1],
                                                              ttStart, oscillator.incrementBufferData[0][from]);
        if (ok && morphChanged && ! endRepeatsStart)
            ok = renderPosition (0, positions[(size_t) i1], tvStart, oscillator, numOscillators, from, len, buffer (kFirstRender, 4),
                                 invert, frequencyMode, ttStart, true, changed);
        if (ok && morphChanged && transformChanged)
            ok = renderPosition (0, positions[(size_t) i1], tvEnd, oscillator, numOscillators, from, len, buffer (kFirstRender, 5),
                                 invert, frequencyMode, ttEnd, true, changed);
        if (ok && morphChanged && hasNextEnd && ! endNextRepeatsStart)
            ok = renderPosition (1, positions[(size_t) i1 + 1], tvStart, oscillator, numOscillators, from, len, buffer (kFirstRender, 6),
                                 invert, frequencyMode, ttStart, false, changed);
        if (ok && morphChanged && hasNextEnd && transformChanged)
            ok = renderPosition (1, positions[(size_t) i1 + 1], tvEnd, oscillator, numOscillators, from, len, buffer (kFirstRender, 7),
                                 invert, frequencyMode, ttEnd, false, changed);

        // 6. A position without anything to play silences this bank: nothing is added.
        if (! ok)
            return false;

        float* out[2] = { target.getWritePointer (0, from), target.getWritePointer (1, from) };

        // 8a. The weight of the new state per sample: (count - numSamples + i) / length, held in
        // 0 .. 1, where count is the cross-fade position reached at the end of this render.
        const float* g = pieceWeights (morphChanged || transformChanged ? crossfadeLength : 0,
                                       crossfadeCount - (numSamples - (offset + len)), len, voice);

        auto mixPair = [&] (int lower, int lowerNext, bool hasNext, float fraction, int mixIndex, int mixNextIndex)
        {
            auto& m = buffer (kFirstMix, mixIndex);
            for (int ch = 0; ch < 2; ++ch)
            {
                float* d = m.getWritePointer (ch);
                K::copy (d, buffer (kFirstRender, lower).getReadPointer (ch), len);
                if (transformChanged)
                    K::crossfade (d, buffer (kFirstRender, lower + 1).getReadPointer (ch), g, len);
                if (hasNext)
                {
                    float* dn = buffer (kFirstMix, mixNextIndex).getWritePointer (ch);
                    K::copy (dn, buffer (kFirstRender, lowerNext).getReadPointer (ch), len);
                    if (transformChanged)
                        K::crossfade (dn, buffer (kFirstRender, lowerNext + 1).getReadPointer (ch), g, len);
                    K::mix (d, 1.0f - fraction, dn, fraction, len);
                }
            }
        };

        // Without a transform fade the mixing steps run as one pass into the target.
        if (! transformChanged)
        {
            auto read = [&] (int i, int ch) { return buffer (kFirstRender, i).getReadPointer (ch); };
            const int endIndex = endRepeatsStart ? 0 : 4;
            const int endNextIndex = endNextRepeatsStart ? 2 : 6;
            for (int ch = 0; ch < 2; ++ch)
                K::addMorphs (out[ch], read (0, ch), hasNextStart ? read (2, ch) : nullptr, fStart,
                              morphChanged ? read (endIndex, ch) : nullptr, morphChanged && hasNextEnd ? read (endNextIndex, ch) : nullptr,
                              fEnd, g, len);
            continue;
        }

        // 8b, c: the start morph; 8d: the end morph, faded in over the old one.
        mixPair (0, 2, hasNextStart, fStart, 0, 1);
        if (morphChanged)
        {
            mixPair (4, 6, hasNextEnd, fEnd, 2, 3);
            for (int ch = 0; ch < 2; ++ch)
                K::crossfade (buffer (kFirstMix, 0).getWritePointer (ch), buffer (kFirstMix, 2).getReadPointer (ch), g, len);
        }
        // 8e. Added into the target: the voice's other banks may already be in it.
        for (int ch = 0; ch < 2; ++ch)
            K::add (out[ch], buffer (kFirstMix, 0).getReadPointer (ch), len);
    }
    return true;
}
