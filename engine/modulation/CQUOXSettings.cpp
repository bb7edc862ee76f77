/*
 * Puts the engine-wide state into its idle form, moves finished pattern edits to the playing
 * copies and unpacks the rendering position. The edited and the playing patterns start from the
 * same defaults, and takeOverEditedPatterns() then copies a pattern only when its edited copy
 * raises a request. The matrix slots stay unbound here; bindModMatrixSlots() connects them once
 * the parameter state is set.
 */
#include "engine/modulation/CQUOXSettings.h"

#include "engine/modulation/CQUOXPatternHandover.h"
#include "engine/modulation/VoiceEvaluationCache.h"
#include "engine/parameters/CQUOXParamState.h"

#include <cmath>

CQUOXSettings::CQUOXSettings (QUOXAudioProcessor* processor)
    : m_processor (processor)
{
    for (int v = 0; v < kNumVoices; ++v)
    {
        // No MIDI note has number -1, so these entries match no sounding note until a message
        // fills them.
        m_iMPETimbre[(size_t) v] = -1;
        m_iMPETimbreNote[(size_t) v] = -1;
        m_iAftertouch[(size_t) v] = -1;
        m_iAftertouchNote[(size_t) v] = -1;
    }
    for (auto& f : m_bDestinationModulated)
        f = false;
    for (auto& f : m_bSourceInUse)
        f = false;
    for (auto& f : m_bSlotInUse)
        f = false;
    for (auto& d : m_iSlotDestination)
        d = 0;

    m_masterGain.setCurrentAndTargetValue (0.0f);

    // An empty arpeggiator pattern would leave the arpeggiator nothing to step through.
    m_ARPData.loadPattern (0);
    m_ARPData_changed.loadPattern (0);
    for (int n = 0; n < 3; ++n)
    {
        for (auto* record : { &m_StepSeqData[n], &m_StepSeqData_changed[n] })
        {
            record->initStepSeqDefaultPattern();
            record->stepSeqIndex = n;
        }
    }

    m_sharedVoiceEvaluations = std::make_unique<VoiceEvaluationCache>();

    // Powers of two for the oscillators' per-sample pitch, so they never call exp2 there.
    for (int i = 0; i < 22; ++i)
        m_fPow2Int[i] = std::ldexp (1.0f, i - 11);
    // Entry k holds 2^(k/1000); with m_fPow2Int, whose entry 11 is 1, a pitch splits into whole
    // and fractional octaves.
    for (int k = 0; k < 1000; ++k)
        m_fPow2Frac[k] = exp2f ((float) k * 0.001f);
}

// Defined here because the header only forward-declares VoiceEvaluationCache, and unique_ptr needs
// the complete type to delete it.
CQUOXSettings::~CQUOXSettings() = default;

int64_t CQUOXSettings::systemClockMs()
{
    return (int64_t) juce::Time::currentTimeMillis();
}

void CQUOXSettings::takeOverEditedPatterns()
{
    // Twice at every block, nearly always with nothing handed over: the looks are written out.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 5
#endif
    for (int i = 0; i < 5; ++i)
        CQUOXPatternHandover::takeOver (m_MSEGData[i], m_MSEGData_changed[i]);
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 3
#endif
    for (int i = 0; i < 3; ++i)
        CQUOXPatternHandover::takeOver (m_StepSeqData[i], m_StepSeqData_changed[i]);
    CQUOXPatternHandover::takeOver (m_ARPData, m_ARPData_changed);
}

ModMatrixPosition CQUOXSettings::loadModMatrixPosition() const
{
    // Each half passes through int32_t to get its sign back: a stored sample of -1 is 0xffffffff
    // in the low word and returns as -1.
    const auto packed = (uint64_t) m_modMatrixPosition.load (std::memory_order_relaxed);
    return { (int64_t) (int32_t) (uint32_t) (packed >> 32), (int64_t) (int32_t) (uint32_t) (packed & 0xffffffffu) };
}
