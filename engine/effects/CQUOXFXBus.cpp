#include "engine/effects/CQUOXFXBus.h"

#include "engine/dsp/QUOXNonFinite.h"
#include "engine/effects/QUOXEffectSignal.h"
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace
{
// The effects the bus runs at four times the sample rate: distortion, bitcrush, comb filter and
// waveshaper.
constexpr bool kOversampled[CQUOXFXBus::kNumEffects] = { false, false, false, false, false, true, true,
                                                         true, false, false, false, false, false, true };

int checkedBusIndex (int busIndex)
{
    if (busIndex < 0 || busIndex > 2)
        throw std::invalid_argument ("Quillmoth2: effect bus index " + std::to_string (busIndex) + " is outside 0..2");
    return busIndex;
}

std::vector<int> defaultOrder()
{
    std::vector<int> order ((size_t) CQUOXFXBus::kNumEffects);
    std::iota (order.begin(), order.end(), 0);
    return order;
}

// A whole number read from a stored tree. An absent value reads as 0, as older patches rely on;
// a value that is there but is not a whole number (a word, a fraction, a digit run too long to be
// an effect number) is reported as invalid, so the caller falls back to the default order
// instead of guessing.
struct StoredWholeNumber
{
    bool valid = true;
    juce::int64 value = 0;
};

StoredWholeNumber readStoredWholeNumber (const juce::var& stored)
{
    if (stored.isVoid() || stored.isUndefined())
        return {};
    if (stored.isInt() || stored.isInt64())
        return { true, (juce::int64) stored };
    if (stored.isDouble())
    {
        const double d = stored;
        if (std::isfinite (d) && d == std::floor (d) && std::abs (d) < 1.0e15)
            return { true, (juce::int64) d };
        return { false, 0 };
    }
    if (stored.isString())
    {
        // Patch files store every property as text, so "7" is the usual form.
        const auto text = stored.toString().trim();
        const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
        if (digits.isEmpty() || digits.length() > 15 || ! digits.containsOnly ("0123456789"))
            return { false, 0 };
        return { true, text.getLargeIntValue() };
    }
    return { false, 0 };
}
} // namespace

CQUOXFXBus::CQUOXFXBus (QUOXAudioProcessor* owner, int index)
    : processor (owner),
      busIndex (checkedBusIndex (index)),
      equalizer (owner, index),
      chorus (owner, index),
      distortion (owner, index),
      combFilter (owner, index),
      limiterGate (owner, index),
      multibandCompressor (owner, index),
      bitcrush (owner, index),
      formantFilter (owner, index),
      phaser (owner, index),
      flanger (owner, index),
      atomizer (owner, index),
      stereoDelay (owner, index),
      reverb (owner, index),
      waveshaper (owner, index),
      fxSequence (defaultOrder())
{
    CQUOXEffect* const byNumber[kNumEffects] = { &equalizer, &chorus,      &phaser,        &flanger,
                                                 &atomizer,  &distortion,  &bitcrush,      &combFilter,
                                                 &formantFilter, &multibandCompressor, &limiterGate,
                                                 &stereoDelay, &reverb,    &waveshaper };
    for (int n = 0; n < kNumEffects; ++n)
    {
        fxSlots[(size_t) n] = FXSlot { kOversampled[n], byNumber[n] };
        runSequence[(size_t) n] = n;
    }
}

CQUOXFXBus::~CQUOXFXBus() = default;

void CQUOXFXBus::init (CQUOXSettings* newSettings)
{
    settings = newSettings;
    for (auto& unit : decimators)
        unit.init (settings);
    decimatorForgotten.fill (false);
    oversampleBuffer.setSize (2, 16);
    monoBuffer.setSize (1, 16);

    std::vector<int> order;
    order.reserve ((size_t) kNumEffects);
    for (int n = 0; n < kNumEffects; ++n)
    {
        fxSlots[(size_t) n].effect->init (settings);
        order.push_back (n);
    }
    installFxSequence (std::move (order));
}

void CQUOXFXBus::initCompatibilityParameters()
{
    for (auto& slot : fxSlots)
        slot.effect->initCompatibilityParameters();
}

void CQUOXFXBus::initCompatibilityParameters5()
{
    for (auto& slot : fxSlots)
        slot.effect->initCompatibilityParameters5();
}

void CQUOXFXBus::prepareToPlay (int samplesPerBlock, double)
{
    // Nothing to prepare against before init, for an empty block or for a rate that is no rate.
    if (settings == nullptr || samplesPerBlock <= 0)
        return;
    const int rate = settings->m_iSampleRate;
    if (rate < 1 || rate > 10000000)
        return;

    const int n = std::min (samplesPerBlock, kMaxSamplesPerBlock);
    oversampleBuffer.setSize (2, 4 * n);
    monoBuffer.setSize (1, n);
    preparedSamplesPerBlock = n;

    monoSplitLeft.flushHistory();
    monoSplitRight.flushHistory();
    for (auto& unit : decimators)
    {
        unit.factor = 4;
        unit.decimator.clearFirHistory();
        unit.decimator.resetHalfBand();
    }

    for (auto& slot : fxSlots)
    {
        slot.effect->setOversampling (rate, slot.oversample);
        slot.effect->prepareToPlay ((double) rate, n);
    }
}

void CQUOXFXBus::resetFxSequence()
{
    installFxSequence (defaultOrder());
}

void CQUOXFXBus::swapEffects (int draggedEffect, int targetEffect)
{
    if (draggedEffect == targetEffect)
        return;

    const juce::SpinLock::ScopedLockType lock (fxSequenceLock);
    const auto dragged = std::find (fxSequence.begin(), fxSequence.end(), draggedEffect);
    const auto target = std::find (fxSequence.begin(), fxSequence.end(), targetEffect);
    if (dragged == fxSequence.end() || target == fxSequence.end())
        return;
    std::iter_swap (dragged, target);
    fxSequenceChanges.fetch_add (1, std::memory_order_release);
}

std::vector<int> CQUOXFXBus::getFxSequence() const
{
    const juce::SpinLock::ScopedLockType lock (fxSequenceLock);
    return fxSequence;
}

void CQUOXFXBus::writeFxSequence (juce::ValueTree& tree, juce::UndoManager* undoManager) const
{
    if (! tree.isValid())
        return;

    const auto order = getFxSequence();
    tree.removeAllChildren (undoManager);
    tree.removeAllProperties (undoManager);
    tree.setProperty ("numFX", (int) order.size(), undoManager);
    for (size_t p = 0; p < order.size(); ++p)
    {
        juce::ValueTree position ("fxSequence" + juce::String ((int) p));
        position.setProperty ("fxNo", order[p], undoManager);
        tree.appendChild (position, undoManager);
    }
}

void CQUOXFXBus::readFxSequence (const juce::ValueTree& tree)
{
    auto order = defaultOrder();
    const auto count = readStoredWholeNumber (tree.getProperty ("numFX"));
    bool valid = count.valid;

    if (valid && count.value > 0)
    {
        // Each stored position is one child tree; positions beyond the children present could only
        // read as effect 0 and are never run, so an absurd count is not allowed to grow the order.
        const auto limit = std::min<juce::int64> (count.value, std::max (kNumEffects, tree.getNumChildren()));
        for (int p = 0; p < (int) limit; ++p)
        {
            const auto position = tree.getChildWithName ("fxSequence" + juce::String (p));
            const auto entry = readStoredWholeNumber (position.isValid() ? position.getProperty ("fxNo") : juce::var());
            if (! entry.valid || entry.value < 0 || entry.value >= kNumEffects)
            {
                valid = false;
                break;
            }
            if (p < (int) order.size())
                order[(size_t) p] = (int) entry.value;
            else
                order.push_back ((int) entry.value);
        }
    }

    if (! valid || ! isCompleteEffectOrder (order))
        order = defaultOrder();
    installFxSequence (std::move (order));
}

bool CQUOXFXBus::isCompleteEffectOrder (const std::vector<int>& order)
{
    std::array<bool, kNumEffects> seen {};
    for (int entry : order)
    {
        if (entry < 0 || entry >= kNumEffects)
            return false;
        seen[(size_t) entry] = true;
    }
    return std::all_of (seen.begin(), seen.end(), [] (bool s) { return s; });
}

const std::array<int, CQUOXFXBus::kNumEffects>& CQUOXFXBus::takeRunSequence() noexcept
{
    // Nearly every block finds the order as it last took it: no lock is tried then.
    if (fxSequenceChanges.load (std::memory_order_acquire) == runSequenceChanges)
        return runSequence;
    const juce::SpinLock::ScopedTryLockType lock (fxSequenceLock);
    if (lock.isLocked())
    {
        std::copy_n (fxSequence.begin(), kNumEffects, runSequence.begin());
        runSequenceChanges = fxSequenceChanges.load (std::memory_order_relaxed);
    }
    return runSequence;
}

void CQUOXFXBus::installFxSequence (std::vector<int> order)
{
    jassert (isCompleteEffectOrder (order));
    {
        const juce::SpinLock::ScopedLockType lock (fxSequenceLock);
        fxSequence.swap (order);
        fxSequenceChanges.fetch_add (1, std::memory_order_release);
    }
    // The old order is freed here, outside the lock.
}

// ---------------------------------------------------------------------------------------------
// One block

namespace
{
constexpr int kFirstMonoFrequencyDestination = 180;
// The routing lists count the buses from 4: "FXBus1", "FXBus2", "FXBus3".
constexpr int kFirstBusRouting = 4;
// The mono low band's split: a high shelf that leaves 0 Hz alone and takes the highs down by
// 18 dB, its corner 50 Hz above the set frequency. Subtracting its output from the signal leaves
// the highs (at 1 - 1/8 of their level) for the effects; the low band goes around them in mono.
constexpr double kMonoSplitShelfDB = -18.0;
constexpr float kMonoSplitCornerOffsetHz = 50.0f;

// Runs of fewer samples than this are added here one sample at a time: at host blocks of a few
// samples the framework's vector calls cost more than the samples.
constexpr int kShortRun = 8;

// 1 for a NaN or an infinity (every exponent bit set), else 0.
uint32_t nonFiniteBit (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
}

void addSource (juce::AudioBuffer<float>& bus, const juce::AudioBuffer<float>* source, int n) noexcept
{
    // A source marked clear adds nothing on either path (addFrom skips it too); most routed
    // sources are silent ones (banks, noise and sampler that play nothing), so they are passed by
    // before anything else is looked at.
    if (source == nullptr || source->hasBeenCleared() || n <= 0)
        return;
    const int channels = std::min (bus.getNumChannels(), 2);
    const int length = std::min ({ n, bus.getNumSamples(), source->getNumSamples() });
    if (source->getNumChannels() <= 0 || length <= 0)
        return;
    // AudioBuffer::addFrom copies into a buffer marked clear and adds into one that is not, and
    // skips a source marked clear: the routing buffers' convention.
    if (length >= kShortRun)
    {
        for (int ch = 0; ch < channels; ++ch)
            bus.addFrom (ch, 0, *source, std::min (ch, source->getNumChannels() - 1), 0, length);
        return;
    }
    // The same, sample by sample: the flag is looked at for each channel as addFrom does, so the
    // first channel copies into a clear bus and the second then adds. One sample (the smallest
    // host block) is written out, without the loop's set-up.
    if (length == 1)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const bool copy = bus.hasBeenCleared();
            float* d = bus.getWritePointer (ch);
            const float x = *source->getReadPointer (std::min (ch, source->getNumChannels() - 1));
            d[0] = copy ? x : d[0] + x;
        }
        return;
    }
    for (int ch = 0; ch < channels; ++ch)
    {
        const bool copy = bus.hasBeenCleared();
        float* d = bus.getWritePointer (ch);
        const float* x = source->getReadPointer (std::min (ch, source->getNumChannels() - 1));
        for (int i = 0; i < length; ++i)
            d[i] = copy ? x[i] : d[i] + x[i];
    }
}

} // namespace

bool CQUOXFXBus::isFullyOff (const CQUOXEffect& effect) noexcept
{
    return effect.m_bIsOff.load (std::memory_order_relaxed) && effect.m_bShallBeOff.load (std::memory_order_relaxed);
}

std::array<uint32_t, 3> CQUOXFXBus::routingOf (const CQUOXParamState& p) noexcept
{
    // The bus a routing names as bit 16 b for bus b + 1 (none for a missing parameter), so that
    // the three buses' masks are gathered side by side in one word, bus b's in bits 16 b and up.
    //
    // The choice is compared by its bits: 4, 5 and 6 have one pattern each (as a float, only zero
    // has two), and no pattern of a NaN is one of them, so this is the float comparison without
    // its unordered cases, which made most of the cost of a block of one sample here.
    static_assert (kFirstBusRouting == 4);
    auto bus = [] (const std::atomic<float>* routing) -> uint64_t {
        if (routing == nullptr)
            return 0;
        // 4.0f, 5.0f and 6.0f are 0x40800000, 0x40a00000 and 0x40c00000.
        const float k = routing->load (std::memory_order_relaxed);
        uint32_t bits;
        std::memcpy (&bits, &k, sizeof bits);
        // 0, 0x200000 or 0x400000 for bus 1, 2 or 3, whose bit is then d >> 17 (0, 16 or 32); of
        // the patterns with only those two bits, 0x600000 is 7.0f.
        const uint32_t d = bits - 0x40800000u;
        return (d & ~0x600000u) == 0 && d != 0x600000u ? uint64_t { 1 } << (d >> 17) : 0;
    };
    // An oscillator, the noise or the sampler enters once even when both of its routings name the
    // bus; a filter enters once per routing that names it, so twice when both do. Written out
    // routing by routing: through a table of members each one cost a table load and a turn of a
    // loop besides its own few instructions, on every call.
    uint64_t all = (bus (p.m_uOscRouting1_OscA) | bus (p.m_uOscRouting2_OscA)) << 0;
    all |= (bus (p.m_uOscRouting1_OscB) | bus (p.m_uOscRouting2_OscB)) << 1;
    all |= (bus (p.m_uOscRouting1_OscC) | bus (p.m_uOscRouting2_OscC)) << 2;
    all |= (bus (p.m_uOscRouting1_OscD) | bus (p.m_uOscRouting2_OscD)) << 3;
    all |= (bus (p.m_uNoiseRouting1) | bus (p.m_uNoiseRouting2)) << 4;
    all |= (bus (p.m_uSamplerRouting1) | bus (p.m_uSamplerRouting2)) << 5;
    all |= bus (p.m_uFilterRouting_Filter1) << 6;
    all |= bus (p.m_uFilterRouting2_Filter1) << 7;
    all |= bus (p.m_uFilterRouting_Filter2) << 8;
    all |= bus (p.m_uFilterRouting2_Filter2) << 9;
    all |= bus (p.m_uFilterRouting_Filter3) << 10;
    all |= bus (p.m_uFilterRouting2_Filter3) << 11;
    // Earlier buses, already finished: the bus output routings list "---", "FXBus2", "FXBus3",
    // "Master".
    const float bus1 = p.m_uFxBusRouting != nullptr ? p.m_uFxBusRouting->load (std::memory_order_relaxed) : 0.0f;
    if (bus1 == 1.0f)
        all |= uint64_t { 1 } << (16 + 12);
    if (bus1 == 2.0f)
        all |= uint64_t { 1 } << (32 + 12);
    if (p.m_uFxBusRouting_Bus2 != nullptr && p.m_uFxBusRouting_Bus2->load (std::memory_order_relaxed) == 2.0f)
        all |= uint64_t { 1 } << (32 + 13);
    return { (uint32_t) (all & 0xffff), (uint32_t) (all >> 16 & 0xffff), (uint32_t) (all >> 32 & 0xffff) };
}

void CQUOXFXBus::gather (const Sources& buffers, uint32_t routed, juce::AudioBuffer<float>& bus) noexcept
{
    // The source of each bit (see routingOf), looked up only for the bits that are set: a table
    // of all fourteen cost more to fill than the few routed sources cost to add.
    auto sourceOfBit = [&buffers] (int bit) -> const juce::AudioBuffer<float>* {
        if (bit < 4)
            return buffers.oscBuffers[(size_t) bit];
        if (bit == 4)
            return buffers.noiseBuffer;
        if (bit == 5)
            return buffers.samplerBuffer;
        if (bit < 12)
            return buffers.filterBuffers[(size_t) (bit - 6) / 2];
        return buffers.fxBusBuffers[(size_t) (bit - 12)];
    };
    // Bits 0 to 13 are all that routingOf gives; no other bit names a source. Most routed sources
    // are silent ones, marked clear: they are passed by before anything else is looked at.
    const int n = buffers.numSamples;
    if (n <= 0)
        return;
    for (uint32_t bits = routed & 0x3fffu; bits != 0; bits &= bits - 1)
    {
        const auto* source = sourceOfBit (__builtin_ctz (bits));
        if (source != nullptr && ! source->hasBeenCleared())
            addSource (bus, source, n);
    }
}

uint32_t CQUOXFXBus::effectsOn() const noexcept
{
    // At small host blocks this runs for each of the three buses on every call; unrolled, each
    // effect is two well-predicted tests.
    uint32_t on = 0;
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 14
#endif
    for (int e = 0; e < kNumEffects; ++e)
        if (! isFullyOff (*fxSlots[(size_t) e].effect))
            on |= 1u << e;
    return on;
}

uint32_t CQUOXFXBus::keptEffectsOn() noexcept
{
    // The revision is read before the flags: a switch written meanwhile moves it again, and the
    // next block reads the flags anew.
    const uint32_t revision = CQUOXEffect::stateRevision();
    if (revision != onRevision)
    {
        keptOn = effectsOn();
        onRevision = revision;
    }
    return keptOn;
}

#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((noinline))
#endif
void CQUOXFXBus::setEffectRates (int rate, uint32_t revision) noexcept
{
    // A change of rate prepares the effect again, which never switches it fully off, so the mask
    // stands. The rate is looked up rather than selected: each effect is then two compares.
    const int rateOf[2] = { rate, 4 * rate };
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 14
#endif
    for (const auto& slot : fxSlots)
    {
        auto& effect = *slot.effect;
        if (effect.m_bOversampling != slot.oversample || effect.m_iSampleRate != rateOf[slot.oversample ? 1 : 0])
            effect.setOversampling (rate, slot.oversample);
    }
    // What the loop set moved the revision again: the next block looks once more and finds it so.
    ratesRevision = revision;
    ratesHostRate = rate;
}

void CQUOXFXBus::processBlock (Sources& buffers, juce::MidiBuffer& midi, int oldestVoiceNumber)
{
    auto* busBuffer = buffers.fxBusBuffers[(size_t) busIndex];
    lastBlockNumRuns = 0;
    takeRunSequence();
    if (settings == nullptr || settings->m_paramState == nullptr || busBuffer == nullptr
        || busBuffer->getNumChannels() < 2 || preparedSamplesPerBlock <= 0)
        return;

    const int n = std::clamp (buffers.numSamples, 0, busBuffer->getNumSamples());
    ModMatrixPosition position;
    position.voiceNo = oldestVoiceNumber >= 0 && oldestVoiceNumber < CQUOXSettings::kNumVoices ? oldestVoiceNumber : 0;
    position.sampleNo = 0;
    // The effects read the modulation voice from here (see fxModulationPosition).
    settings->storeModMatrixPosition (position);

    const auto& params = *settings->m_paramState;
    auto* monoFrequencyValue = busIndex == 0 ? params.m_fMBMonoFrequency
                                             : (busIndex == 1 ? params.m_fMBMonoFrequency_Bus2 : params.m_fMBMonoFrequency_Bus3);
    // The raw value unless a matrix slot aims at it (0 for a missing parameter), as the matrix gives it.
    const float monoFrequency = modulatedValue (settings, monoFrequencyValue, kFirstMonoFrequencyDestination + busIndex, position);

    const uint32_t routed = buffers.routingRead ? buffers.routing[(size_t) busIndex] : routingOf (params)[(size_t) busIndex];
    if (routed != 0)
        gather (buffers, routed, *busBuffer);

    // Which effects run is read once here for the block; an effect switched off from another
    // thread meanwhile returns from its block at once, as it did when the bus asked it again.
    const uint32_t on = keptEffectsOn();
    if (on == 0 && monoFrequency <= 0.0f && busBuffer->hasBeenCleared())
    {
        // An idle bus (nothing routed to it, every effect off, no low band): it stays silent, and
        // clear, so the next block's resize and the master mix pass it by. Taking its pieces' write
        // pointers would have marked it as holding sound at every block.
        monoSplitActive = false;
        forgetDecimatorsFrom (0);
        return;
    }
    runBusBuffer (*busBuffer, midi, n, monoFrequency, on);
}

#if defined(__GNUC__) || defined(__clang__)
// Out of line: an idle bus, the usual case for two of the three, then costs only the short path above.
__attribute__ ((noinline))
#endif
void CQUOXFXBus::runBusBuffer (juce::AudioBuffer<float>& bus, juce::MidiBuffer& midi, int n, float monoFrequency, uint32_t on) noexcept
{
    // The effects and the low band write through views of the bus buffer, which its clear flag
    // does not see; a tail that an effect adds to a silent bus must still reach the master.
    if (on != 0 || monoFrequency > 0.0f)
        bus.getWritePointer (0);

    if (n == 0)
    {
        juce::AudioBuffer<float> empty (bus.getArrayOfWritePointers(), 2, 0, 0);
        processPiece (empty, midi, 0, monoFrequency, on);
        return;
    }
    if (n <= preparedSamplesPerBlock && n == bus.getNumSamples() && bus.getNumChannels() == 2)
    {
        // The usual block is one piece that is the whole bus buffer, already marked as holding
        // sound where the effects or the low band write it: the effects run on it directly.
        processPiece (bus, midi, n, monoFrequency, on);
        return;
    }
    for (int start = 0; start < n; start += preparedSamplesPerBlock)
    {
        const int length = std::min (preparedSamplesPerBlock, n - start);
        juce::AudioBuffer<float> piece (bus.getArrayOfWritePointers(), 2, start, length);
        // An effect whose fade-out ended in the piece before is passed by in the next one.
        if (start > 0)
            on = keptEffectsOn();
        processPiece (piece, midi, length, monoFrequency, on);
    }
}

void CQUOXFXBus::processPiece (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi, int n, float monoFrequency, uint32_t on) noexcept
{
    if (monoFrequency > 0.0f)
        splitMonoLowBand (piece, n, monoFrequency);
    else
        monoSplitActive = false;

    runEffects (piece, midi, n, on);

    if (monoFrequency > 0.0f)
    {
        const float* mono = monoBuffer.getReadPointer (0);
        juce::FloatVectorOperations::add (piece.getWritePointer (0), mono, n);
        juce::FloatVectorOperations::add (piece.getWritePointer (1), mono, n);
    }

    // Nothing that is not a number leaves the bus, whatever produced it.
    replaceNonFiniteStereo (piece, n);
}

void CQUOXFXBus::splitMonoLowBand (juce::AudioBuffer<float>& piece, int n, float monoFrequency) noexcept
{
    if (! monoSplitActive)
    {
        monoSplitLeft.flushHistory();
        monoSplitRight.flushHistory();
    }
    monoSplitActive = true;

    // The shelf's corner is held below the Nyquist frequency by the coefficient design.
    const double corner = (double) (monoFrequency + kMonoSplitCornerOffsetHz);
    const double rate = (double) settings->m_iSampleRate;
    for (auto* split : { &monoSplitLeft, &monoSplitRight })
        split->calculateCoefficients (CQUOXBiQuad::kHighShelf, corner, rate, 1.0, kMonoSplitShelfDB);

    monoBuffer.setSize (1, n, false, false, true);
    float* mono = monoBuffer.getWritePointer (0);
    float* left = piece.getWritePointer (0);
    float* right = piece.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const double xL = left[i];
        const double xR = right[i];
        const double yL = runBiQuad (monoSplitLeft, xL);
        const double yR = runBiQuad (monoSplitRight, xR);
        left[i] = (float) (xL - yL);
        right[i] = (float) (xR - yR);
        mono[i] = (float) ((yL + yR) * 0.5);
    }
}

void CQUOXFXBus::runEffects (juce::AudioBuffer<float>& piece, juce::MidiBuffer& midi, int n, uint32_t on) noexcept
{
    const int rate = settings->m_iSampleRate;
    const int factor = 4;

    // Every effect, on or off, is left at the rate it runs at; nearly every block finds it so, with
    // the revision and the host rate where it last looked.
    const uint32_t revision = CQUOXEffect::stateRevision();
    if (revision != ratesRevision || rate != ratesHostRate)
        setEffectRates (rate, revision);

    if (! planned || on != plannedOn || runSequenceChanges != plannedSequence)
    {
        // The slots' oversampling is fixed when the bus is made; only the order and the mask move.
        onPositions = oversampledOnPositions = 0;
        for (int p = 0; p < kNumEffects; ++p)
        {
            const int number = runSequence[(size_t) p];
            if ((on >> number & 1u) == 0)
                continue;
            onPositions |= 1u << p;
            if (fxSlots[(size_t) number].oversample)
                oversampledOnPositions |= 1u << p;
        }
        plannedOn = on;
        plannedSequence = runSequenceChanges;
        planned = true;
    }

    // The oversampled runs' buffer and views, set up only for a block that has one (the piece is
    // marked as holding sound already, by the block or by its own construction).
    BlockView baseView, oversampledView;
    if (oversampledOnPositions != 0)
    {
        oversampleBuffer.setSize (2, factor * n, false, false, true);
        baseView = BlockView { piece.getArrayOfWritePointers(), 2, 0, n };
        oversampledView = BlockView { oversampleBuffer.getArrayOfWritePointers(), 2, 0, factor * n };
    }

    bool open = false;
    int closedRuns = 0;
    // A block run in pieces records its last piece; there are at most four runs per piece.
    lastBlockNumRuns = 0;
    // A fully-off effect returns at once from its block; most of the fourteen are off, and at small
    // host blocks the calls alone were a good part of the bus's cost, so only the effects that are
    // on are visited.
    for (uint32_t positions = onPositions; positions != 0; positions &= positions - 1)
    {
        const int p = __builtin_ctz (positions);
        auto& effect = *fxSlots[(size_t) runSequence[(size_t) p]].effect;
        if ((oversampledOnPositions >> p & 1u) == 0)
        {
            effect.processBlock (piece, midi, n);
            catchNonFinite (effect, piece, n);
            continue;
        }

        if (! open)
        {
            // Upsampling by repetition; the decimator's low-pass removes the images.
            for (int ch = 0; ch < 2; ++ch)
            {
                const float* in = piece.getReadPointer (ch);
                float* out = oversampleBuffer.getWritePointer (ch);
                for (int i = 0; i < n; ++i)
                    out[factor * i] = out[factor * i + 1] = out[factor * i + 2] = out[factor * i + 3] = in[i];
            }
            open = true;
            lastBlockRuns[(size_t) lastBlockNumRuns].firstPosition = p;
        }

        effect.processBlock (oversampleBuffer, midi, factor * n);
        catchNonFinite (effect, oversampleBuffer, factor * n);

        // The run goes on while the next position holds an oversampled effect that is on.
        if ((oversampledOnPositions >> (p + 1) & 1u) != 0)
            continue;

        // A fourth run in one block shares the third unit.
        const int unit = std::min (closedRuns, (int) decimators.size() - 1);
        decimators[(size_t) unit].process (oversampledView, factor * n, baseView);
        decimatorForgotten[(size_t) unit] = false;
        auto& record = lastBlockRuns[(size_t) lastBlockNumRuns];
        record.lastPosition = p;
        record.decimatorUnit = unit;
        ++lastBlockNumRuns;
        ++closedRuns;
        open = false;
    }

    forgetDecimatorsFrom (closedRuns);
}

void CQUOXFXBus::forgetDecimatorsFrom (int firstUnused) noexcept
{
    // A unit no run used this block forgets what it heard, so a run that opens on it later does
    // not play the end of an older one. Nearly every block of a bus without oversampled effects
    // finds all three so.
    if (firstUnused <= 0 && decimatorForgotten[0] && decimatorForgotten[1] && decimatorForgotten[2])
        return;
    for (int unit = std::max (firstUnused, 0); unit < (int) decimators.size(); ++unit)
    {
        if (decimatorForgotten[(size_t) unit])
            continue;
        decimators[(size_t) unit].decimator.clearFirHistory();
        decimators[(size_t) unit].decimator.resetHalfBand();
        decimatorForgotten[(size_t) unit] = true;
    }
}

namespace
{
// Each channel looked at and mended in full; kept out of line, so that the short check of the
// bus's usual block stays a few instructions.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((noinline))
#endif
bool replaceNonFiniteEachChannel (float* const* x, int channels, int n) noexcept
{
    bool caught = false;
    for (int ch = 0; ch < channels; ++ch)
        caught = quoxReplaceNonFinite (x[ch], n) || caught;
    return caught;
}
} // namespace

bool CQUOXFXBus::replaceNonFiniteStereo (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    float* const* x = buffer.getArrayOfWritePointers();
    if (n == 1 && channels == 2)
    {
        // One sample (the smallest host block) is looked at here: the vector loop's set-up costs
        // more than it does. Only a sample that is bad goes on to be mended.
        if ((nonFiniteBit (x[0][0]) | nonFiniteBit (x[1][0])) == 0)
            return false;
    }
    return replaceNonFiniteEachChannel (x, channels, n);
}

void CQUOXFXBus::catchNonFinite (CQUOXEffect& effect, juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const bool caught = replaceNonFiniteStereo (buffer, n);
    if (caught && ! effect.m_bShallBeOff.load (std::memory_order_relaxed))
    {
        effect.m_iSoftFadeCounter = 0;
        effect.m_bIsOff.store (true, std::memory_order_relaxed);
    }
}
