#include "engine/effects/CQUOXFlanger.h"

#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/effects/QUOXEffectSignal.h"

#include <cmath>


namespace
{
enum LocalIndex
{
    kOnOff = 0,
    kDryWet = 1,
    kDelay = 2,
    kWidth = 3,
    kFeedback = 4,
    kLFOWave = 5,
    kSynch = 6,
    kTimeBeats = 7,
    kLFOFreq = 8,
    kGain = 9
};

// Four-point cubic interpolation between y0 and y1 at fraction f.
inline float cubic (float ym1, float y0, float y1, float y2, float f) noexcept
{
    return y0 + f * (0.5f * y1 - 0.5f * ym1) + f * f * (ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2)
           + f * f * f * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1));
}

// The read position fmod (a, length) brought into 0 <= pos < length, without the library call in
// the usual case: a position that lies in 0..2 x length is itself or one length above it, and the
// difference is exact there. Anything else (negative, far out, NaN) takes fmod.
inline float wrapReadPosition (float a, float lengthF) noexcept
{
    float pos = 0.0f;
    if (a >= 0.0f && a < lengthF)
        pos = a;
    else if (a >= lengthF && a < 2.0f * lengthF)
        pos = a - lengthF;
    else
        pos = std::fmod (a, lengthF);
    if (pos < 0.0f)
        pos += lengthF;
    if (! (pos >= 0.0f && pos < lengthF)) // NaN, or a sum that rounded up to the length
        pos = 0.0f;
    return pos;
}

// The read position for LFO value lfo, delay D and width Wd (ms) at write position w: it trails
// the write position by D + Wd x lfo.
inline float readPosition (float lfo, float D, float Wd, int w, float lengthF, float rate) noexcept
{
    return wrapReadPosition (lengthF + (float) w + (Wd * lfo + D) * (-0.001f) * rate, lengthF);
}
} // namespace

CQUOXFlanger::CQUOXFlanger (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
    delayLine.setSize (2, delayLength);
    delayLine.clear();
}

void CQUOXFlanger::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXFlanger::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
    flangerLFO.init (settings);
    flangerLFO.bindParameters (m_uFlangerLFOWave, m_bFlangerSynch, m_uFlangerTimeBeats, m_fFlangerLFOFreq);
    flangerLFO.setUp (m_iSampleRate, CQUOXEffectLFO::kTriangle, rawValue (m_fFlangerLFOFreq));
}

void CQUOXFlanger::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    restartFadeInIfOn();

    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (delayRamp, ramp, rawValue (m_fFlangerDelay));
    resetSmoother (widthRamp, ramp, rawValue (m_fFlangerWidth));
    resetSmoother (feedbackRamp, ramp, rawValue (m_fFlangerFeedback));
    resetSmoother (dryWetRamp, ramp, rawValue (m_fFlangerDryWet));
    resetSmoother (gainRamp, ramp, rawValue (m_fFlangerGain));

    // 40 ms and one sample: the longest sweep (delay 20 ms + width 20 ms) plus the interpolation's
    // neighbour. The product is formed in single precision with the constant just above 0.04.
    const float length = (float) m_iSampleRate * 0.040000003f;
    delayLength = length > 0.0f ? (int) length + 1 : 1;
    delayLine.setSize (2, delayLength, false, false, false);
    quoxClearBuffer (delayLine);
    writePosition = 0;

    takeChangedParameters(); // everything is taken from the present values below
    flangerLFO.prepare (m_iSampleRate, ramp);
}

void CQUOXFlanger::updateTiming()
{
    flangerLFO.retime();
}

bool CQUOXFlanger::beginSettledBlock (Settled& values) noexcept
{
    return flangerLFO.rateSettledForBlock (120)
           && settledForBlock (delayRamp, m_settings, m_fFlangerDelay, 117, values.delay)
           && settledForBlock (widthRamp, m_settings, m_fFlangerWidth, 118, values.width)
           && settledForBlock (feedbackRamp, m_settings, m_fFlangerFeedback, 119, values.feedback)
           && settledForBlock (dryWetRamp, m_settings, m_fFlangerDryWet, 116, values.dryWet)
           && settledForBlock (gainRamp, m_settings, m_fFlangerGain, 121, values.gain)
           && beginSteadyBlock (*this);
}

QUOX_EFFECT_STEP inline void CQUOXFlanger::step (float& left, float& right, float pos, float F, float wet, float g,
                                                 int w) noexcept
{
    float* lineL = delayLine.getWritePointer (0);
    float* lineR = delayLine.getWritePointer (1);
    const int L = delayLength;
    const float xL = left;
    const float xR = right;

    const int k = juce::jlimit (0, L - 1, (int) pos);
    const float f = pos - (float) k;
    const int km1 = quoxWrapIndex (k - 1, L);
    const int k1 = quoxWrapIndex (k + 1, L);
    const int k2 = quoxWrapIndex (k + 2, L);

    const float vL = cubic (lineL[km1], lineL[k], lineL[k1], lineL[k2], f);
    const float vR = cubic (lineR[km1], lineR[k], lineR[k1], lineR[k2], f);

    float outL = ((vL + xL) * wet + (1.0f - wet) * xL) * g;
    float outR = ((vR + xR) * wet + (1.0f - wet) * xR) * g;

    // The memory takes the dry input plus the fed-back delayed signal. A stored value outside
    // -10..10 (or NaN from the input) would circulate for ever: the memory is cleared instead.
    float inL = vL * F + xL;
    float inR = vR * F + xR;
    if (quoxIsBlownUp (inL) || quoxIsBlownUp (inR)) [[unlikely]]
    {
        quoxClearBuffer (delayLine);
        inL = inR = 0.0f;
    }
    lineL[w] = inL;
    lineR[w] = inR;

    if (! std::isfinite (outL)) [[unlikely]]
        outL = quoxSafeFallback (xL * g);
    if (! std::isfinite (outR)) [[unlikely]]
        outR = quoxSafeFallback (xR * g);
    left = outL;
    right = outR;
}

void CQUOXFlanger::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! shouldProcessEffect (*this, buffer))
        return;

    juce::ScopedNoDenormals noDenormals;
    // The delay, width, feedback, dry/wet and gain ramps follow their values on every sample; only
    // the LFO reacts to marks.
    flangerLFO.applyMarks (takeChangedParameters(), kLFOWave, kSynch, kTimeBeats, kLFOFreq);

    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const int L = delayLength;
    const bool free = flangerLFO.isFree();
    int w = writePosition;

    Settled settled;
    if (n > 0 && beginSettledBlock (settled))
    {
        // Nothing moves: the values are read once and the LFO runs ahead a stretch at a time.
        const float wet = settled.dryWet * 5.0000003e-6f * (float) m_iSoftFadeCounter;
        const float g = settled.gain * 0.01f;
        constexpr int kStretch = 128;
        float positions[kStretch];
        const float lengthF = (float) L;
        const float rate = (float) m_iSampleRate;
        for (int start = 0; start < n; start += kStretch)
        {
            const int count = juce::jmin (kStretch, n - start);
            flangerLFO.fillValues (positions, count);
            // The read positions first (they do not depend on the memory), then the memory.
            int at = w;
            for (int j = 0; j < count; ++j)
            {
                positions[j] = readPosition (positions[j], settled.delay, settled.width, at, lengthF, rate);
                if (++at >= L)
                    at = 0;
            }
            for (int j = 0; j < count; ++j)
            {
                step (left[start + j], right[start + j], positions[j], settled.feedback, wet, g, w);
                if (++w >= L)
                    w = 0;
            }
        }
        writePosition = w;
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);

        if (free)
            flangerLFO.followFreeRate (modulatedValue (m_settings, m_fFlangerLFOFreq, 120, position));
        flangerLFO.stepRate();

        const float D = followTarget (delayRamp, modulatedValue (m_settings, m_fFlangerDelay, 117, position));
        const float Wd = followTarget (widthRamp, modulatedValue (m_settings, m_fFlangerWidth, 118, position));
        const float F = followTarget (feedbackRamp, modulatedValue (m_settings, m_fFlangerFeedback, 119, position));
        const float M = followTarget (dryWetRamp, modulatedValue (m_settings, m_fFlangerDryWet, 116, position));
        const float G = followTarget (gainRamp, modulatedValue (m_settings, m_fFlangerGain, 121, position));

        const float lfo = flangerLFO.getLFOValue();
        const float wet = M * 5.0000003e-6f * (float) m_iSoftFadeCounter;
        step (left[i], right[i], readPosition (lfo, D, Wd, w, (float) L, (float) m_iSampleRate), F, wet, G * 0.01f, w);
        if (++w >= L)
            w = 0;
    }

    writePosition = w;
}
