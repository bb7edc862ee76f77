#include "engine/effects/CQUOXFXBus.h"

#include "engine/modulation/CQUOXSettings.h"

#include <algorithm>
#include <cmath>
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
    const juce::SpinLock::ScopedTryLockType lock (fxSequenceLock);
    if (lock.isLocked())
        std::copy_n (fxSequence.begin(), kNumEffects, runSequence.begin());
    return runSequence;
}

void CQUOXFXBus::installFxSequence (std::vector<int> order)
{
    jassert (isCompleteEffectOrder (order));
    {
        const juce::SpinLock::ScopedLockType lock (fxSequenceLock);
        fxSequence.swap (order);
    }
    // The old order is freed here, outside the lock.
}
