#include "engine/effects/CQUOXDistortion.h"

#include "engine/effects/DistortionShaperQuad.h"
#include "engine/effects/UnlimitedStereoBiQuad.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kButterworthQ = 0.7071067811865476;
constexpr double kPreShelfHz = 800.0;
constexpr double kPostShelfHz = 2000.0;
constexpr double kShelfCutDB = -20.0; // V = 10
constexpr float kDefaultLowcutHz = 50.0f;

enum Destination
{
    kDryWetDestination = 130,
    kPreGainDestination = 131,
    kLowcutDestination = 132,
    kDriveDestination = 133,
    kFuzzDestination = 134,
    kGainDestination = 135
};

// The sections of both channels, side by side for a run of samples.
struct Sections
{
    explicit Sections (CQUOXDistortion& d) noexcept
        : pre (d.m_preShelfL, d.m_preShelfR), lowcut (d.m_lowcutL, d.m_lowcutR), post (d.m_postShelfL, d.m_postShelfR)
    {
    }
    void store() noexcept
    {
        pre.store();
        lowcut.store();
        post.store();
    }
    StereoBiQuad pre, lowcut, post;
};

// The shaper on four driven samples, inlined into the loops that run it.
QUOX_EFFECT_STEP inline QUOXSimd shapeQuad (QUOXSimd d, float fuzz) noexcept
{
    const QUOXSimd k (1.0f + fuzz);
    const QUOXSimd magnitude = QUOXSimd (0.06f) * (QUOXSimd (1.0f) - QUOXSimd::exp (k * QUOXSimd::abs (d)));
    // The sign: positive only for positive samples; a sample of 0 gives 0.
    QUOXSimd s = QUOXSimd::select (QUOXSimd::greaterThan (d, QUOXSimd()), magnitude, -magnitude);
    s = QUOXSimd::select (QUOXSimd::equal (d, QUOXSimd()), QUOXSimd(), s);
    // Limited as std::clamp limits, so that a NaN passes on to the guard.
    s = QUOXSimd::select (QUOXSimd::lessThan (s, QUOXSimd (-1.0f)), QUOXSimd (-1.0f), s);
    return QUOXSimd::select (QUOXSimd::lessThan (QUOXSimd (1.0f), s), QUOXSimd (1.0f), s);
}

// Zeroes the lanes of the last quad past count, so that the vector passes read defined values.
void clearTail (float* samples, int count) noexcept
{
    for (int i = count; (i & (QUOXSimd::kLanes - 1)) != 0; ++i)
        samples[i] = 0.0f;
}
} // namespace

CQUOXDistortion::CQUOXDistortion (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXDistortion::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The continuous values are read by the audio thread on every sample; the marks are not needed.
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXDistortion::clearFilters() noexcept
{
    for (auto* section : { &m_preShelfL, &m_preShelfR, &m_postShelfL, &m_postShelfR, &m_lowcutL, &m_lowcutR })
        section->flushHistory();
}

void CQUOXDistortion::designLowcut (float frequency)
{
    m_lowcutL.calculateCoefficients (CQUOXBiQuad::kHighPass, (double) frequency, (double) m_iSampleRate, kButterworthQ, 0.0);
    m_lowcutR = m_lowcutL;
}

void CQUOXDistortion::designFilters()
{
    const double fs = (double) m_iSampleRate;
    m_preShelfL.calculateCoefficients (CQUOXBiQuad::kLowShelf, kPreShelfHz, fs, kButterworthQ, kShelfCutDB);
    m_postShelfL.calculateCoefficients (CQUOXBiQuad::kHighShelf, kPostShelfHz, fs, kButterworthQ, kShelfCutDB);
    m_preShelfR = m_preShelfL;
    m_postShelfR = m_postShelfL;
    designLowcut (kDefaultLowcutHz);
}

void CQUOXDistortion::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    designFilters();
    clearFilters();
    restartFadeInIfOn();
}

void CQUOXDistortion::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    designFilters();
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_dryWet, ramp, rawValue (m_fDistDryWet));
    resetSmoother (m_drive, ramp, rawValue (m_fDistDrive));
    resetSmoother (m_fuzz, ramp, rawValue (m_fDistFuzz));
    resetSmoother (m_lowcut, ramp, rawValue (m_fDistLowcut));
    resetSmoother (m_outputGain, ramp, rawValue (m_fDistGain));
    resetSmoother (m_preGain, ramp, rawValue (m_fDistPreGain));
    // The low cut is designed for the value it starts at, not left at the default until it moves.
    designLowcut (m_lowcut.getCurrentValue());
    clearFilters();
    takeChangedParameters();
    restartFadeInIfOn();
}

float CQUOXDistortion::shape (float driven, float fuzz) noexcept
{
    if (driven == 0.0f)
        return 0.0f;
    const float k = 1.0f + fuzz;
    const float sign = driven > 0.0f ? 1.0f : -1.0f;
    const float s = 0.06f * sign * (1.0f - std::exp (k * std::abs (driven)));
    return std::clamp (s, -1.0f, 1.0f);
}

QUOXSimd CQUOXDistortion::shapePair (float drivenL, float drivenR, float fuzz) noexcept
{
    return shapeFour (QUOXSimd (drivenL, drivenR, 0.0f, 0.0f), fuzz);
}

QUOXSimd CQUOXDistortion::shapeFour (QUOXSimd d, float fuzz) noexcept
{
    return shapeQuad (d, fuzz);
}

int CQUOXDistortion::runPieceLimited (float* left, float* right, int count, const SteadyValues& v, bool& tripped) noexcept
{
    // In three passes: the emphasis and low cut (whose recursion sets the pace), the shaper four
    // samples at a time, then the de-emphasis and the mix. The same operations in the same order
    // on every sample as the sample-by-sample path.
    alignas (16) float drivenL[kPiece];
    alignas (16) float drivenR[kPiece];
    Sections f (*this);
    for (int i = 0; i < count; ++i)
    {
        const float xL = left[i] * v.preGain * 0.01f;
        const float xR = right[i] * v.preGain * 0.01f;
        const auto h = f.lowcut.run (f.pre.run (QUOXSimdPair::fromFloats (xL, xR)).roundedToFloat());
        drivenL[i] = std::min (v.drive * h.floatLane0(), 1.0f);
        drivenR[i] = std::min (v.drive * h.floatLane1(), 1.0f);
    }
    clearTail (drivenL, count);
    clearTail (drivenR, count);
    for (int i = 0; i < count; i += QUOXSimd::kLanes)
    {
        shapeQuad (QUOXSimd::load (drivenL + i), v.fuzz).store (drivenL + i);
        shapeQuad (QUOXSimd::load (drivenR + i), v.fuzz).store (drivenR + i);
    }
    int done = count;
    tripped = false;
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];
        const auto w = f.post.run (QUOXSimdPair::fromFloats (drivenL[i], drivenR[i]));
        const float mixedL = v.mix * w.floatLane0() + (1.0f - v.mix) * inL;
        const float mixedR = v.mix * w.floatLane1() + (1.0f - v.mix) * inR;
        // After a trip the filters start afresh, and the samples after it are run sample by
        // sample.
        if (writeGuardedPair (left[i], right[i], mixedL, mixedR, inL, inR, v.gain))
        {
            tripped = true;
            done = i + 1;
            break;
        }
    }
    f.store();
    return done;
}

bool CQUOXDistortion::runPieceUnlimited (float* left, float* right, int count, const SteadyValues& v) noexcept
{
    // The passes of runPieceLimited with the sections' limits left out, the stereo pairs
    // interleaved, and the pre-gain, the shaper and the mix four values at a time; nothing is
    // written until the piece has run regularly.
    if (! (v.fuzz >= 0.0f && v.fuzz <= 1.0e6f))
        return false; // outside the steady shaper's range (never from the fuzz control)
    const int quads = (count + QUOXSimd::kLanes - 1) / QUOXSimd::kLanes;
    alignas (16) float pairs[2 * kPiece];
    const QUOXSimd preGain (v.preGain), percent (0.01f);
    for (int q = 0; q < quads; ++q)
    {
        const int i = q * QUOXSimd::kLanes;
        QUOXSimd::interleave (loadQuad (left, i, count) * preGain * percent, loadQuad (right, i, count) * preGain * percent,
                              pairs + 2 * i);
    }
    UnlimitedStereoBiQuad pre (m_preShelfL, m_preShelfR), lowcut (m_lowcutL, m_lowcutR), post (m_postShelfL, m_postShelfR);
    SectionWatch watch;
    for (int i = 0; i < count; ++i)
        lowcut.run (pre.run (QUOXSimdPair::loadFloats (pairs + 2 * i), watch).roundedToFloat(), watch).storeFloats (pairs + 2 * i);
    // The drive's cap as std::min caps (the values are never NaN here), then the shaper.
    const QUOXSimd drive (v.drive), one (1.0f), k (1.0f + v.fuzz);
    for (int i = 0; i < 2 * quads * QUOXSimd::kLanes; i += QUOXSimd::kLanes)
        distortionshaper::shapeSteady (QUOXSimd::min (drive * QUOXSimd::load (pairs + i), one), k).store (pairs + i);
    for (int i = 0; i < count; ++i)
        post.run (QUOXSimdPair::loadFloats (pairs + 2 * i), watch).storeFloats (pairs + 2 * i);
    if (! (watch.regular() && pre.historyFinite() && lowcut.historyFinite() && post.historyFinite()))
        return false;

    if (! mixPieceGuarded<kPiece> (pairs, left, right, count, v.mix, v.gain))
        return false; // the guard trips in this piece: the limited run finds where
    pre.store (m_preShelfL, m_preShelfR);
    lowcut.store (m_lowcutL, m_lowcutR);
    post.store (m_postShelfL, m_postShelfR);
    return true;
}

void CQUOXDistortion::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { clearFilters(); }))
        return;
    takeChangedParameters();

    // One sample with its values; true when the guard tripped (the caller then clears the
    // filters and restarts the fade).
    const auto step = [] (Sections& f, float& left, float& right, float dryWet, float drive, float fuzz, float preGain,
                          float gain, int counter) noexcept QUOX_EFFECT_STEP {
        const float inL = left;
        const float inR = right;
        const float xL = inL * preGain * 0.01f;
        const float xR = inR * preGain * 0.01f;
        const auto h = f.lowcut.run (f.pre.run (QUOXSimdPair::fromFloats (xL, xR)).roundedToFloat());

        // The drive is capped from above only; the shaper's own limit bounds the negative side.
        const float g = 1.0f + 0.1f * drive;
        auto shaped = shapePair (std::min (g * h.floatLane0(), 1.0f), std::min (g * h.floatLane1(), 1.0f), fuzz);

        const auto w = f.post.run (QUOXSimdPair::fromFloats (shaped.laneRef (0), shaped.laneRef (1)));
        const float m = dryWet * 5.0e-6f * (float) counter;
        const float mixedL = m * w.floatLane0() + (1.0f - m) * inL;
        const float mixedR = m * w.floatLane1() + (1.0f - m) * inR;
        return writeGuardedPair (left, right, mixedL, mixedR, inL, inR, gain * 0.01f);
    };
    const auto trip = [this] {
        clearFilters();
        restartFadeInIfOn();
    };
    const bool paired = StereoBiQuad::canPair (m_preShelfL, m_preShelfR) && StereoBiQuad::canPair (m_lowcutL, m_lowcutR)
                        && StereoBiQuad::canPair (m_postShelfL, m_postShelfR);

    int first = 0;
    float dryWet, drive, fuzz, preGain, lowcut, gain;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fDistDryWet, kDryWetDestination, dryWet)
                         && settledForBlock (m_drive, m_settings, m_fDistDrive, kDriveDestination, drive)
                         && settledForBlock (m_fuzz, m_settings, m_fDistFuzz, kFuzzDestination, fuzz)
                         && settledForBlock (m_preGain, m_settings, m_fDistPreGain, kPreGainDestination, preGain)
                         && settledForBlock (m_lowcut, m_settings, m_fDistLowcut, kLowcutDestination, lowcut)
                         && settledForBlock (m_outputGain, m_settings, m_fDistGain, kGainDestination, gain);
    if (settled && paired && buffer.getNumChannels() >= 2 && beginSteadyBlock (*this))
    {
        const int n = juce::jmin (numSamples, buffer.getNumSamples());
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        const SteadyValues values { preGain, 1.0f + 0.1f * drive, fuzz, dryWet * 5.0e-6f * (float) kSoftFadeLength,
                                    gain * 0.01f };
        bool tripped = false;
        while (first < n && ! tripped)
        {
            const int count = juce::jmin (kPiece, n - first);
            if (runPieceUnlimited (left + first, right + first, count, values))
                first += count;
            else
                first += runPieceLimited (left + first, right + first, count, values, tripped);
        }
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        const float dryWetNow = nextModulatedValue (m_dryWet, m_settings, m_fDistDryWet, kDryWetDestination, position);
        const float driveNow = nextModulatedValue (m_drive, m_settings, m_fDistDrive, kDriveDestination, position);
        const float fuzzNow = nextModulatedValue (m_fuzz, m_settings, m_fDistFuzz, kFuzzDestination, position);
        const float preGainNow = nextModulatedValue (m_preGain, m_settings, m_fDistPreGain, kPreGainDestination, position);
        const bool lowcutWasMoving = m_lowcut.isSmoothing();
        m_lowcut.setTargetValue (modulatedValue (m_settings, m_fDistLowcut, kLowcutDestination, position));
        if (lowcutWasMoving || m_lowcut.isSmoothing())
            designLowcut (m_lowcut.getNextValue());
        else
            m_lowcut.getNextValue();
        const float gainNow = nextModulatedValue (m_outputGain, m_settings, m_fDistGain, kGainDestination, position);
        bool tripped;
        {
            Sections f (*this);
            tripped = step (f, left, right, dryWetNow, driveNow, fuzzNow, preGainNow, gainNow, counter);
            f.store();
        }
        if (tripped)
            trip();
    }, first);
}
