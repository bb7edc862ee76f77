#pragma once

#include "engine/dsp/CDDLModule.h"
#include "engine/dsp/CModDelayLFO.h"

class CQUOXSettings;

// One channel of the chorus: a delay line whose delay is swept by a triangle LFO between a minimum
// and a maximum, with feedback into the line and the wet signal added to the full dry input
// (output = input + wet x delayed). The owner writes depth, rate, feedback and type directly and
// calls update() from its prepare and reset; update() re-sizes and empties the line.
//
// Types: 2 sweeps 5..30 ms (plus the offset) at 50 % wet with feedback; 1 sweeps 0..7 ms at 100 %
// wet without feedback; 0 sweeps 0.1 (or 0 with the zero-minimum flag) ..7 ms at 50 % wet with
// feedback.
class CModDelayModule
{
public:
    enum ModType
    {
        kFlanger = 0,
        kVibrato = 1,
        kChorus = 2
    };

    CModDelayModule();
    virtual ~CModDelayModule();

    // Binds the settings (whose engine rate sizes the line) and sets the LFO up as an effect LFO:
    // unipolar triangle at m_fModFrequency_Hz.
    void init (CQUOXSettings* settings);

    // Re-prepares for the rate the owner runs at (the LFO's rate): empties the line (as long as
    // its owner's maximum delay needs at the engine's rate; allocates), applies the type and
    // restarts the LFO set-up.
    void update (int sampleRate);

    // One sample in, one out. Never allocates. A NaN or infinite input is taken as silence so it
    // can reach neither the line nor the output.
    void processSample (const float* in, float* out) noexcept;

    // numSamples samples from in to out (which may be the same), as that many processSample calls
    // give them, with the LFO values formed ahead. The owner does not change the fields meanwhile.
    void processBlock (const float* in, float* out, int numSamples) noexcept;

    CModDelayLFO m_LFO;
    CDDLModule m_DDLModule;
    float m_fMinDelay_mSec = 0.0f;
    float m_fMaxDelay_mSec = 0.0f;
    float m_fLastOutput = 0.0f;     // the delayed sample of the last processSample
    float m_fModDepth_pct = 0.0f;   // 0..100, written by the owner
    float m_fModFrequency_Hz = 1.0f; // LFO rate, written by the owner
    float m_fFeedback_pct = 0.0f;   // written by the owner, applied by update (types 0 and 2)
    float m_fChorusOffset_ms = 0.0f; // added to the minimum in type 2
    int m_uModType = kChorus;
    int m_nLFOZeroMinimum = 0;      // type 0 only: 1 gives a minimum of 0 ms, else 0.1 ms
    CQUOXSettings* m_settings = nullptr;
    int m_nSampleRate = 44100;

private:
    void setUpLFO() noexcept;
    // The delay in ms for an LFO value, by the type's sweep.
    float delayFor (float lfo) const noexcept;

    // The rate the line was sized for, taken when it was (init, update), not looked up per sample.
    double m_dLineSampleRate = (double) CDDLModule::kFallbackSampleRate;

    JUCE_DECLARE_NON_COPYABLE (CModDelayModule)
};
