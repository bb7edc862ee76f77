/*
 * Mixes a stereo signal with a copy sent through four first-order all-pass stages per channel; the
 * phase shift between the two cuts notches that an LFO sweeps. init creates the parameters and
 * hands the LFO its own, prepareToPlay resets ramps, stages and counters, and processBlock then
 * runs the audio. A block in which nothing moves goes through runSettledBlock, any other sample
 * through the per-sample loop. Both loops share the stage states, the feedback values, the LFO and
 * sampleCounter, so one can take over where the other stopped. Their arithmetic has to stay in
 * step, or switching between them would be audible.
 */
#include "engine/effects/CQUOXPhaser.h"

#include "engine/effects/QUOXEffectSignal.h"

#include <algorithm>
#include <cmath>


namespace
{
// processBlock passes four of these to applyMarks to pick the LFO's parameters out of the changed
// marks, so the numbers must agree with the numbering that takeChangedParameters uses.
enum LocalIndex
{
    kOnOff = 0,
    kDryWet = 1,
    kWidth = 2,
    kFeedback = 3,
    kMinFrequency = 4,
    kLFOWave = 5,
    kSynch = 6,
    kTimeBeats = 7,
    kLFOFreq = 8,
    kGain = 9
};

// 0.99 pi: keeps tan (theta / 2) finite however high the sweep reaches at a low sample rate.
constexpr double kMaxTheta = 3.1101767270538954;

// First-order all-pass with one state: the gain is 1 at every frequency and only the phase turns.
// With c = 0.5 and a cleared state, an input of 1 gives 0.5 and leaves 0.75, which comes out on
// the next sample if the input is then 0.
inline float runStage (float c, float& state, float x) noexcept
{
    float out = c * x + state;
    // The negated test also catches NaN, which fails both comparisons. The state is computed from
    // the snapped output.
    if (! (out < -1.0e-8f || out > 1.0e-8f))
        out = 0.0f;
    state = x - c * out;
    return out;
}
} // namespace

CQUOXPhaser::CQUOXPhaser (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXPhaser::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

// The parameters are created first, because the LFO calls below hand on the phaser's parameter
// pointers and read the rate through one of them.
void CQUOXPhaser::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
    phaserLFO.init (settings);
    phaserLFO.bindParameters (m_uPhaserLFOWave, m_bPhaserSynch, m_uPhaserTimeBeats, m_fPhaserLFOFreq);
    phaserLFO.setUp (m_iSampleRate, CQUOXEffectLFO::kTriangle, rawValue (m_fPhaserLFOFreq));
}

// The sample rate argument is ignored in favour of m_iSampleRate, which must therefore be current
// before this call.
void CQUOXPhaser::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;

    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (widthRamp, ramp, rawValue (m_fPhaserWidth));
    resetSmoother (feedbackRamp, ramp, rawValue (m_fPhaserFeedback));
    resetSmoother (minFrequencyRamp, ramp, rawValue (m_fPhaserMinFrequency));
    resetSmoother (dryWetRamp, ramp, rawValue (m_fPhaserDryWet));
    resetSmoother (gainRamp, ramp, rawValue (m_fPhaserGain));

    // New stages start with all coefficients 0; the counter at 0 makes the first sample set them.
    stages = {};
    feedbackValues[0] = feedbackValues[1] = 0.0f;
    sampleCounter = 0;
    // A rate of 0 gives 0 here instead of a division by zero; setCoefficients then falls back to
    // its smallest angle.
    reciprocalSampleRate = m_iSampleRate > 0 ? 1.0f / (float) m_iSampleRate : 0.0f;

    takeChangedParameters(); // everything is taken from the present values below
    phaserLFO.prepare (m_iSampleRate, ramp);
    restartFadeInIfOn();
}

void CQUOXPhaser::updateTiming()
{
    phaserLFO.retime();
}

// The coefficients stay, so the chain goes on with the present break frequency until the counter
// next reaches 0.
void CQUOXPhaser::clearStages() noexcept
{
    for (auto& stage : stages)
        stage.s = 0.0f;
    feedbackValues[0] = feedbackValues[1] = 0.0f;
}

// Places the frequency at which each stage turns the phase by 90 degrees. A minimum of 200, a
// width of 1000 and v = 0.5 give 700 Hz. At 48000 Hz, a break frequency of 12000 Hz gives theta =
// pi / 2, t = 1 and c = 0, a plain one-sample delay.
void CQUOXPhaser::setCoefficients (float fmin, float width, float v) noexcept
{
    breakFrequency = fmin + width * v;
    double theta = std::min (2.0 * juce::MathConstants<double>::pi * (double) breakFrequency * (double) reciprocalSampleRate,
                             kMaxTheta);
    // Catches zero, negative and NaN angles. With theta kept above 0 and below pi, t is positive
    // and c lies strictly between -1 and 1, which keeps the recursion in runStage stable.
    if (! (theta > 0.0))
        theta = 1.0e-6;
    const double t = std::tan (theta * 0.5);
    const float c = (float) ((t - 1.0) / (t + 1.0));
    for (auto& stage : stages)
        stage.c = c;
}

// The checks stop at the first value that still moves, so values is complete only when the result
// is true. The numbers match those processBlock gives to modulatedValue; the minimum frequency,
// read there without modulation, gets -1.
bool CQUOXPhaser::beginSettledBlock (Settled& values) noexcept
{
    return phaserLFO.rateSettledForBlock (114)
           && settledForBlock (dryWetRamp, m_settings, m_fPhaserDryWet, 111, values.dryWet)
           && settledForBlock (gainRamp, m_settings, m_fPhaserGain, 115, values.gain)
           && settledForBlock (widthRamp, m_settings, m_fPhaserWidth, 112, values.width)
           && settledForBlock (feedbackRamp, m_settings, m_fPhaserFeedback, 113, values.feedback)
           && settledForBlock (minFrequencyRamp, m_settings, m_fPhaserMinFrequency, -1, values.minFrequency)
           && beginSteadyBlock (*this);
}

// Returns how many samples were written: n normally, or i + 1 when the guard trips at sample i, so
// that processBlock resumes right after it.
int CQUOXPhaser::runSettledBlock (float* left, float* right, int n, const Settled& values) noexcept
{
    // One weight serves the whole loop, since softFadeStep is not called in it. A dry/wet of 100
    // with a fade counter of 2000 gives 1, fully wet; a counter of 0 leaves only the dry signal.
    const float w = values.dryWet * 5.0000003e-6f * (float) m_iSoftFadeCounter;
    const float g = values.gain * 0.01f;
    const float feedback = values.feedback;

    // The chains work in named locals (kept in registers), stored once at the end or when the
    // guard trips.
    static_assert (kNumStages == 4, "the settled loop names its four stages");
    // One local is enough, as setCoefficients writes the same value to all eight stages.
    float c = stages[0].c;
    float l0 = stages[0].s, l1 = stages[1].s, l2 = stages[2].s, l3 = stages[3].s;
    float r0 = stages[4].s, r1 = stages[5].s, r2 = stages[6].s, r3 = stages[7].s;
    float fbL = feedbackValues[0];
    float fbR = feedbackValues[1];
    int counter = sampleCounter;
    const auto store = [&] {
        stages[0].s = l0, stages[1].s = l1, stages[2].s = l2, stages[3].s = l3;
        stages[4].s = r0, stages[5].s = r1, stages[6].s = r2, stages[7].s = r3;
        feedbackValues[0] = fbL;
        feedbackValues[1] = fbR;
        sampleCounter = counter;
    };

    for (int i = 0; i < n; ++i)
    {
        if (counter == 0)
        {
            setCoefficients (values.minFrequency, values.width, phaserLFO.getLFOValue());
            c = stages[0].c;
        }
        else
        {
            // The LFO gets exactly one call per sample, getLFOValue or skip, in both loops.
            phaserLFO.skip();
        }

        const float xL = left[i];
        const float xR = right[i];
        const float oL = runStage (c, l3, runStage (c, l2, runStage (c, l1, runStage (c, l0, xL + feedback * fbL))));
        const float oR = runStage (c, r3, runStage (c, r2, runStage (c, r1, runStage (c, r0, xR + feedback * fbR))));
        fbL = oL;
        fbR = oR;

        const float outL = ((1.0f - w) * xL + w * oL) * g;
        const float outR = ((1.0f - w) * xR + w * oR) * g;
        if (++counter >= kCoefficientInterval)
            counter = 0;

        // The order of the per-sample path's sum, so that an overflow trips it alike.
        const float stateSum = oL + oR + l0 + l1 + l2 + l3 + r0 + r1 + r2 + r3;
        if (! std::isfinite (stateSum) || ! std::isfinite (outL) || ! std::isfinite (outR)) [[unlikely]]
        {
            // Storing comes before clearing: it keeps the advanced counter, while the other order
            // would write the non-finite states back.
            store();
            clearStages();
            restartFadeInIfOn();
            left[i] = quoxSafeFallback (xL * g);
            right[i] = quoxSafeFallback (xR * g);
            return i + 1;
        }
        left[i] = outL;
        right[i] = outR;
    }
    store();
    return n;
}

void CQUOXPhaser::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! shouldProcessEffect (*this, buffer))
        return;

    juce::ScopedNoDenormals noDenormals;
    // The continuous ramps follow their values on every sample; only the LFO reacts to marks.
    phaserLFO.applyMarks (takeChangedParameters(), kLFOWave, kSynch, kTimeBeats, kLFOFreq);

    // Never runs past the buffer, even if the caller asks for more samples than it holds.
    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const bool free = phaserLFO.isFree();

    // A block in which nothing moves reads every value once; after a tripped guard (which
    // restarts the fade) the rest of the block goes sample by sample.
    int first = 0;
    Settled settled;
    if (n > 0 && beginSettledBlock (settled))
        first = runSettledBlock (left, right, n, settled);

    for (int i = first; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);

        // Only a free-running LFO follows the modulated rate parameter.
        if (free)
            phaserLFO.followFreeRate (modulatedValue (m_settings, m_fPhaserLFOFreq, 114, position));
        phaserLFO.stepRate();

        const float dryWet = followTarget (dryWetRamp, modulatedValue (m_settings, m_fPhaserDryWet, 111, position));
        const float gain = followTarget (gainRamp, modulatedValue (m_settings, m_fPhaserGain, 115, position));
        const float width = followTarget (widthRamp, modulatedValue (m_settings, m_fPhaserWidth, 112, position));
        const float feedback = followTarget (feedbackRamp, modulatedValue (m_settings, m_fPhaserFeedback, 113, position));
        const float fmin = followTarget (minFrequencyRamp, rawValue (m_fPhaserMinFrequency));

        // The LFO value only enters on the samples that set the coefficients.
        if (sampleCounter == 0)
            setCoefficients (fmin, width, phaserLFO.getLFOValue());
        else
            phaserLFO.skip();

        const float xL = left[i];
        const float xR = right[i];
        // The feedback uses the chain's output of the previous sample, because the present one is
        // not known until all four stages have run.
        float oL = xL + feedback * feedbackValues[0];
        float oR = xR + feedback * feedbackValues[1];
        for (int s = 0; s < kNumStages; ++s)
        {
            auto& stageL = stages[(size_t) s];
            auto& stageR = stages[(size_t) (s + kNumStages)];
            oL = runStage (stageL.c, stageL.s, oL);
            oR = runStage (stageR.c, stageR.s, oR);
        }
        feedbackValues[0] = oL;
        feedbackValues[1] = oR;

        const float w = dryWet * 5.0000003e-6f * (float) m_iSoftFadeCounter;
        const float g = gain * 0.01f;
        float outL = ((1.0f - w) * xL + w * oL) * g;
        float outR = ((1.0f - w) * xR + w * oR) * g;

        // The stages snap their outputs to 0 below 1e-8, which also hides a NaN in the output while
        // it stays in the state: test the states themselves, and start the chain afresh.
        float stateSum = oL + oR;
        // A single sum tests everything at once, since one NaN or infinity among the states makes
        // the total non-finite.
        for (const auto& stage : stages)
            stateSum += stage.s;
        if (! std::isfinite (stateSum) || ! std::isfinite (outL) || ! std::isfinite (outR))
        {
            clearStages();
            restartFadeInIfOn();
            // This sample falls back to the dry signal with gain, and the restarted fade brings
            // the wet part in again from the cleared chain.
            outL = quoxSafeFallback (xL * g);
            outR = quoxSafeFallback (xR * g);
        }

        left[i] = outL;
        right[i] = outR;
        // The counter carries on across blocks, so the spacing of coefficient updates does not
        // depend on the block size.
        if (++sampleCounter >= kCoefficientInterval)
            sampleCounter = 0;
    }
}
