#include "engine/effects/CQUOXBitcrush.h"

#include <cmath>

namespace
{
constexpr double kLowcutQ = (double) 0.707f;

enum Destination
{
    kDryWetDestination = 136,
    kLowcutDestination = 137,
    kBitDepthDestination = 138,
    kBitRateDestination = 139,
    kJitterDestination = 140,
    kGainDestination = 141
};

// x itself where a depth gives no steps to quantise to.
inline bool quantises (float steps) noexcept
{
    return steps != 0.0f && std::isfinite (steps);
}

// The span of the random part of a hold: draws lie in -(n - 1) .. n - 1.
inline juce::int64 jitterSpan (float fs, float jitter) noexcept
{
    const float span = std::ceil (fs * (jitter / 44100.0f + 1.0f / 44100.0f));
    return (juce::int64) juce::jlimit (1.0f, 1.0e9f, span);
}
} // namespace

CQUOXBitcrush::CQUOXBitcrush (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXBitcrush::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXBitcrush::resetHoldAndFilters() noexcept
{
    m_iHoldCounter = 0;
    m_iHoldLength = 0;
    m_lowcutL.flushHistory();
    m_lowcutR.flushHistory();
}

void CQUOXBitcrush::designLowcut (float frequency)
{
    m_lowcutL.calculateCoefficients (CQUOXBiQuad::kHighPass, (double) frequency, (double) m_iSampleRate, kLowcutQ, 0.0);
    m_lowcutR = m_lowcutL;
}

void CQUOXBitcrush::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    resetHoldAndFilters();
    restartFadeInIfOn();
    seedJitter();
}

void CQUOXBitcrush::seedJitter()
{
    // A fixed seed per bus, taken again at every prepare: a render repeats sample for sample, and
    // the three buses still jitter apart.
    m_random.setSeed ((juce::int64) 0x2545f491 + (juce::int64) m_iBusNr * 7919);
}

void CQUOXBitcrush::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    resetHoldAndFilters();
    restartFadeInIfOn();
    seedJitter();
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_dryWet, ramp, rawValue (m_fBitcrushDryWet));
    resetSmoother (m_lowcut, ramp, rawValue (m_fBitcrushLowcut));
    resetSmoother (m_bitDepth, ramp, rawValue (m_fBitcrushBitdepth));
    resetSmoother (m_jitter, ramp, rawValue (m_fBitcrushJitter));
    // Designed here for the current rate and value: a high-pass left at another rate's design (or
    // at 0 Hz, a double pole on the unit circle) would filter the wrong band until the value moves.
    designLowcut (m_lowcut.getCurrentValue());
    takeChangedParameters();
}

float CQUOXBitcrush::quantiserSteps (float bitDepth) noexcept
{
    const float levels = std::exp2 (bitDepth);
    return levels - 1.0f > 0.0f ? std::floor (levels - 0.5f) : std::ceil (levels - 1.5f);
}

QUOXSimd CQUOXBitcrush::quantiseLanes (QUOXSimd x, QUOXSimd n, QUOXSimd inverse) noexcept
{
    // Halves go away from zero: the value moved half a step away from zero, then truncated. The
    // conversion through integers truncates exactly below 2^23; from there on every float is whole
    // already (and NaN stays NaN).
    const QUOXSimd v = (x + QUOXSimd (1.0f)) * n;
    const QUOXSimd t = v + QUOXSimd::select (QUOXSimd::greaterThan (v, QUOXSimd()), QUOXSimd (0.5f), QUOXSimd (-0.5f));
    const QUOXSimd whole = QUOXSimd::select (QUOXSimd::lessThan (QUOXSimd::abs (t), QUOXSimd (8388608.0f)), t.truncated(), t);
    return whole * inverse - QUOXSimd (1.0f);
}

float CQUOXBitcrush::quantiseToSteps (float x, float n) noexcept
{
    if (! quantises (n))
        return x;
    return quantiseLanes (QUOXSimd (x), QUOXSimd (n), QUOXSimd (1.0f / n)).lane (0);
}

float CQUOXBitcrush::quantise (float x, float bitDepth) noexcept
{
    return quantiseToSteps (x, quantiserSteps (bitDepth));
}

int32_t CQUOXBitcrush::holdLengthFor (int sampleRate, float bitRate) noexcept
{
    const float h = (float) sampleRate * (bitRate * (-1.0f / 44100.0f) + 100.0f / 44100.0f);
    return std::isfinite (h) ? (int32_t) juce::jlimit (-1.0e9f, 1.0e9f, h) : 0;
}

namespace
{
// One sample of both channels as {left, right, 0, 0}.
inline QUOXSimd loadSample (const float* left, const float* right) noexcept
{
    return QUOXSimd::interleaveLow (QUOXSimd::loadLane (left), QUOXSimd::loadLane (right));
}

// Lanes that are not strictly inside -10 .. 10 (NaN included), as a bit mask.
inline int runawayLanes (QUOXSimd mixed) noexcept
{
    return QUOXSimd::lessThan (QUOXSimd::abs (mixed), QUOXSimd (10.0f)).laneMask() ^ 0xF;
}
} // namespace

template <bool holding>
int CQUOXBitcrush::runSteady (float* left, float* right, int n, float mix, float steps, float jitter,
                              int32_t holdLength, float gain, bool& tripped) noexcept
{
    // The steps of the sample-by-sample path with every value read once, in two passes over
    // pieces of the block: the high-pass alone (a recursion, both channels side by side), then
    // the quantiser, the hold, the mix and the guard. A guard that trips stops the second pass
    // there; the high-pass may have run on beyond that sample, but tripping clears its history.
    constexpr int kPiece = 256;
    alignas (16) float highPassed[2 * kPiece];
    const bool quantising = quantises (steps);
    const QUOXSimd n4 (steps), inverse (quantising ? 1.0f / steps : 0.0f);
    const QUOXSimd wet (mix), dry (1.0f - mix), outputGain (gain);
    const juce::int64 span = jitter > 0.0f ? jitterSpan ((float) m_iSampleRate, jitter) : 1;
    const auto crush = [&] (QUOXSimd x) noexcept { return quantising ? quantiseLanes (x, n4, inverse) : x; };

    int32_t counter = m_iHoldCounter, length = m_iHoldLength;
    QUOXSimd held (m_fHeldL, m_fHeldR, 0.0f, 0.0f);
    tripped = false;
    // One sample through the mix and the guard; true when it tripped.
    const auto finishOne = [&] (int i, QUOXSimd in, QUOXSimd wetSide) noexcept {
        const QUOXSimd mixed = dry * in + wet * wetSide;
        if ((runawayLanes (mixed) & 3) != 0) [[unlikely]]
        {
            left[i] = gain * quoxSafeFallback (in.lane (0));
            right[i] = gain * quoxSafeFallback (in.lane (1));
            return true;
        }
        const QUOXSimd out = outputGain * mixed;
        out.storeLane<0> (left + i);
        out.storeLane<1> (right + i);
        return false;
    };

    int done = 0;
    {
        // The filter's own copy for the loop, so its history stays in registers.
        StereoBiQuad lowcut (m_lowcutL, m_lowcutR);
        while (done < n && ! tripped)
        {
            const int count = std::min (kPiece, n - done);
            float* l = left + done;
            float* r = right + done;
            for (int j = 0; j < count; ++j)
            {
                const QUOXSimd in = loadSample (l + j, r + j);
                lowcut.run (QUOXSimdPair::fromLowLanes (in)).storeFloats (highPassed + 2 * j);
            }

            int j = 0;
            if constexpr (holding)
            {
                for (; j < count && ! tripped; ++j)
                {
                    if (counter == 0)
                    {
                        held = crush (QUOXSimd::loadPair (highPassed + 2 * j));
                        length = holdLength;
                        if (jitter > 0.0f)
                            length += (int32_t) (m_random.nextInt64() % span);
                    }
                    counter = counter >= length ? 0 : counter + 1;
                    const QUOXSimd in = loadSample (l + j, r + j);
                    tripped = finishOne (done + j, in, held);
                }
            }
            else
            {
                // Two samples of both channels per vector: {left j, right j, left j + 1, right j + 1}.
                for (; j + 2 <= count; j += 2)
                {
                    const QUOXSimd in = QUOXSimd::loadChannelPairs (l + j, r + j);
                    const QUOXSimd mixed = dry * in + wet * crush (QUOXSimd::load (highPassed + 2 * j));
                    if (runawayLanes (mixed) != 0) [[unlikely]]
                        break;
                    (outputGain * mixed).storeChannelPairs (l + j, r + j);
                }
                // The rest of the piece, and a pair with a runaway sample, one sample at a time.
                for (; j < count && ! tripped; ++j)
                {
                    const QUOXSimd in = loadSample (l + j, r + j);
                    tripped = finishOne (done + j, in, crush (QUOXSimd::loadPair (highPassed + 2 * j)));
                }
                held = crush (QUOXSimd::loadPair (highPassed + 2 * (j - 1)));
                length = holdLength;
            }
            done += j;
        }
        lowcut.store();
    }
    m_iHoldCounter = counter;
    m_iHoldLength = length;
    m_fHeldL = held.lane (0);
    m_fHeldR = held.lane (1);
    return done;
}

void CQUOXBitcrush::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { resetHoldAndFilters(); }))
        return;
    takeChangedParameters(); // every value is read per sample below
    const float fs = (float) m_iSampleRate;

    // One sample with its values; true when the guard tripped (the caller then resets the hold
    // and the filter and restarts the fade).
    const auto step = [this, fs] (StereoBiQuad& lowcut, float& left, float& right, float dryWet, float steps,
                                  float jitter, int32_t holdLength, float gain, int counter) noexcept QUOX_EFFECT_STEP {
        const float inL = left;
        const float inR = right;
        const auto high = lowcut.run (QUOXSimdPair::fromFloats (inL, inR));
        const float qL = quantiseToSteps (high.floatLane0(), steps);
        const float qR = quantiseToSteps (high.floatLane1(), steps);

        // Sample-and-hold over cycles of H + 1 samples: the first sample of a cycle is taken and
        // held for the whole cycle. H of 0 or less passes every sample.
        if (m_iHoldCounter == 0)
        {
            m_fHeldL = qL;
            m_fHeldR = qR;
            int32_t h = holdLength;
            if (jitter > 0.0f)
                h += (int32_t) (m_random.nextInt64() % jitterSpan (fs, jitter));
            m_iHoldLength = h;
        }
        const float outL = m_fHeldL;
        const float outR = m_fHeldR;
        m_iHoldCounter = m_iHoldCounter >= m_iHoldLength ? 0 : m_iHoldCounter + 1;

        const float m = dryWet * 5.0e-6f * (float) counter;
        const float mixedL = (1.0f - m) * inL + m * outL;
        const float mixedR = (1.0f - m) * inR + m * outR;
        return writeGuardedPair (left, right, mixedL, mixedR, inL, inR, gain);
    };
    const auto trip = [this] {
        resetHoldAndFilters();
        restartFadeInIfOn();
    };

    int first = 0;
    float dryWet, bitDepth, jitter, lowcut, bitRate, gain;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fBitcrushDryWet, kDryWetDestination, dryWet)
                         && settledForBlock (m_bitDepth, m_settings, m_fBitcrushBitdepth, kBitDepthDestination, bitDepth)
                         && settledForBlock (m_jitter, m_settings, m_fBitcrushJitter, kJitterDestination, jitter)
                         && settledForBlock (m_lowcut, m_settings, m_fBitcrushLowcut, kLowcutDestination, lowcut)
                         && unmodulatedForBlock (m_settings, m_fBitcrushBitrate, kBitRateDestination, bitRate)
                         && unmodulatedForBlock (m_settings, m_fBitcrushGain, kGainDestination, gain);
    if (settled && StereoBiQuad::canPair (m_lowcutL, m_lowcutR) && buffer.getNumChannels() >= 2 && beginSteadyBlock (*this))
    {
        const int n = juce::jmin (numSamples, buffer.getNumSamples());
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        const float steps = quantiserSteps (bitDepth);
        const int32_t holdLength = holdLengthFor (m_iSampleRate, bitRate);
        const float mix = dryWet * 5.0e-6f * (float) kSoftFadeLength;
        bool tripped;
        if (m_iHoldCounter == 0 && holdLength <= 0 && ! (jitter > 0.0f))
            first = runSteady<false> (left, right, n, mix, steps, jitter, holdLength, gain * 0.01f, tripped);
        else
            first = runSteady<true> (left, right, n, mix, steps, jitter, holdLength, gain * 0.01f, tripped);
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        const float dryWetNow = nextModulatedValue (m_dryWet, m_settings, m_fBitcrushDryWet, kDryWetDestination, position);
        const float bitDepthNow = nextModulatedValue (m_bitDepth, m_settings, m_fBitcrushBitdepth, kBitDepthDestination, position);
        const float jitterNow = nextModulatedValue (m_jitter, m_settings, m_fBitcrushJitter, kJitterDestination, position);
        const bool lowcutWasMoving = m_lowcut.isSmoothing();
        const float lowcutNow = nextModulatedValue (m_lowcut, m_settings, m_fBitcrushLowcut, kLowcutDestination, position);
        if (lowcutWasMoving || m_lowcut.isSmoothing())
            designLowcut (lowcutNow);
        const float bitRateNow = modulatedValue (m_settings, m_fBitcrushBitrate, kBitRateDestination, position);
        const float gainNow = modulatedValue (m_settings, m_fBitcrushGain, kGainDestination, position) * 0.01f;
        bool tripped;
        {
            StereoBiQuad section (m_lowcutL, m_lowcutR);
            tripped = step (section, left, right, dryWetNow, quantiserSteps (bitDepthNow), jitterNow,
                            holdLengthFor (m_iSampleRate, bitRateNow), gainNow, counter);
            section.store();
        }
        if (tripped)
            trip();
    }, first);
}
