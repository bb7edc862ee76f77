#include "engine/effects/CQUOXWaveshaper.h"

#include "engine/dsp/QUOXSimd.h"
#include "engine/effects/QUOXEffectSignal.h"
#include "engine/effects/UnlimitedStereoBiQuad.h"
#include "engine/effects/WaveshaperCurveTables.h"

#include <algorithm>
#include <cmath>


namespace
{
// Butterworth sections: K sqrt 2 in the denominator.
constexpr double kButterworthQ = 0.7071067811865476;
} // namespace

CQUOXWaveshaper::CQUOXWaveshaper (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
    WaveshaperCurveTables::sine(); // builds the tables here, not on the audio thread
}

void CQUOXWaveshaper::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kCompatibilityParameters5, parameterID, newValue);
}

void CQUOXWaveshaper::init (CQUOXSettings* settings)
{
    m_settings = settings;
    // Its parameters came with a later version and are made in the last creation phase.
    clearFilters();
    setLowCut (50.0f);
    setHighCut (18000.0f);
    restartFadeInIfOn();
}

void CQUOXWaveshaper::initCompatibilityParameters5()
{
    createEffectParameters (*this, kCompatibilityParameters5);
}

void CQUOXWaveshaper::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;

    // The filters start at the set corners: otherwise they would run at 50 Hz and 18 kHz after
    // every prepare until a corner moved.
    const float lowCut = m_fWaveshaperLowcut != nullptr ? rawValue (m_fWaveshaperLowcut) : 50.0f;
    const float highCut = m_fWaveshaperHighcut != nullptr ? rawValue (m_fWaveshaperHighcut) : 18000.0f;
    setLowCut (lowCut);
    setHighCut (highCut);

    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (dryWetRamp, ramp, rawValue (m_fWaveshaperDryWet));
    resetSmoother (driveRamp, ramp, rawValue (m_fWaveshaperDrive));
    resetSmoother (highCutRamp, ramp, highCut);
    resetSmoother (lowCutRamp, ramp, lowCut);
    resetSmoother (gainRamp, ramp, rawValue (m_fWaveshaperGain));
    resetSmoother (preGainRamp, ramp, rawValue (m_fWaveshaperPreGain));
    takeChangedParameters();

    clearFilters();
    restartFadeInIfOn();
}

void CQUOXWaveshaper::setLowCut (float frequency) noexcept
{
    for (auto& filter : lowCutFilters)
        filter.calculateCoefficients (CQUOXBiQuad::kHighPass, frequency, (double) m_iSampleRate, kButterworthQ, 0.0);
}

void CQUOXWaveshaper::setHighCut (float frequency) noexcept
{
    for (auto& filter : highCutFilters)
        filter.calculateCoefficients (CQUOXBiQuad::kLowPass, frequency, (double) m_iSampleRate, kButterworthQ, 0.0);
}

void CQUOXWaveshaper::clearFilters() noexcept
{
    for (auto& filter : lowCutFilters)
        filter.flushHistory();
    for (auto& filter : highCutFilters)
        filter.flushHistory();
}

float CQUOXWaveshaper::equalise (int channel, float x) noexcept
{
    const float highPassed = (float) runBiQuad (lowCutFilters[channel], (double) x);
    return (float) runBiQuad (highCutFilters[channel], (double) highPassed);
}

float CQUOXWaveshaper::shape (int type, float m) noexcept
{
    switch (std::clamp (type, (int) kHardClip, (int) kTanh))
    {
        case kAsym:
        {
            if (std::isnan (m))
                return m;
            const float* table = WaveshaperCurveTables::asymmetric();
            const float p = std::clamp (32.0f * m + 512.0f, -1.0e6f, 1.0e6f);
            const float r = std::nearbyint (p); // ties to even
            const int j = std::clamp ((int) r, 0, WaveshaperCurveTables::kSize - 2);
            return table[j] + (table[j + 1] - table[j]) * (p - r);
        }
        case kSinus:
        {
            if (! std::isfinite (m))
                return m - m; // NaN for NaN and infinity alike
            // The sine table is one period: reducing the position by whole periods first keeps
            // the curve sin (pi m / 2) for any m (an index saturated at 16 bits would not).
            const float* table = WaveshaperCurveTables::sine();
            float p = std::fmod (256.0f * m + 512.0f, (float) WaveshaperCurveTables::kSize);
            if (p < 0.0f)
                p += (float) WaveshaperCurveTables::kSize;
            const float r = std::nearbyint (p);
            const int j = (int) r & (WaveshaperCurveTables::kSize - 1);
            const int j1 = (j + 1) & (WaveshaperCurveTables::kSize - 1);
            return table[j] + (table[j1] - table[j]) * (p - r);
        }
        case kTanh:
        {
            // From |m| = 3 on the curve is held at +-1; deciding that before the rational keeps
            // m^2 from overflowing into inf / inf for huge samples (a NaN passes on to the guard).
            if (m >= 3.0f)
                return 1.0f;
            if (m <= -3.0f)
                return -1.0f;
            const float m2 = m * m;
            const float reciprocal = QUOXSimd (9.0f * m2 + 27.0f).reciprocalApprox().lane (0);
            return std::clamp (m * (m2 + 27.0f) * reciprocal, -1.0f, 1.0f);
        }
        case kHardClip:
        default:
            return std::clamp (m, -1.0f, 1.0f);
    }
}

namespace
{
// The curves on four driven samples at once, each lane bit for bit what shape gives (for the
// finite samples a regular piece carries; a NaN sample always trips the guard through the dry part).
// The sine's table position fmod (256 m + 512, 1024), brought into 0..1024, for positions below
// 2^23 in magnitude. The whole periods are taken off with a truncation, exactly as fmod takes
// them off (both results are exact).
inline QUOXSimd periodPosition (QUOXSimd m) noexcept
{
    const QUOXSimd q = QUOXSimd (256.0f) * m + QUOXSimd (512.0f);
    const float size = (float) WaveshaperCurveTables::kSize;
    const QUOXSimd periods = (q * QUOXSimd (1.0f / size)).truncated();
    const QUOXSimd p = q - periods * QUOXSimd (size);
    return QUOXSimd::select (QUOXSimd::lessThan (p, QUOXSimd()), p + QUOXSimd (size), p);
}

// table: the curve's table (asymmetric or sine), unused by the other two.
template <int Type>
QUOX_EFFECT_STEP inline QUOXSimd shapeQuad (QUOXSimd m, [[maybe_unused]] const float* table) noexcept
{
    if constexpr (Type == CQUOXWaveshaper::kTanh)
    {
        const QUOXSimd m2 = m * m;
        const QUOXSimd reciprocal = (QUOXSimd (9.0f) * m2 + QUOXSimd (27.0f)).reciprocalApprox();
        const QUOXSimd y = QUOXSimd::min (QUOXSimd::max (m * (m2 + QUOXSimd (27.0f)) * reciprocal, QUOXSimd (-1.0f)), QUOXSimd (1.0f));
        return QUOXSimd::select (QUOXSimd::greaterOrEqual (m, QUOXSimd (3.0f)), QUOXSimd (1.0f),
                                 QUOXSimd::select (QUOXSimd::lessOrEqual (m, QUOXSimd (-3.0f)), QUOXSimd (-1.0f), y));
    }
    else if constexpr (Type == CQUOXWaveshaper::kHardClip)
    {
        return QUOXSimd::min (QUOXSimd::max (m, QUOXSimd (-1.0f)), QUOXSimd (1.0f));
    }
    else
    {
        const bool sine = Type == CQUOXWaveshaper::kSinus;
        const QUOXSimd p = sine ? periodPosition (m) : QUOXSimd::min (QUOXSimd::max (QUOXSimd (32.0f) * m + QUOXSimd (512.0f), QUOXSimd (-1.0e6f)), QUOXSimd (1.0e6f));
        // A NaN (and for the sine a position beyond 2^23, where a float has no fraction left)
        // takes the one-sample curve.
        if (! (sine ? QUOXSimd::lessThan (QUOXSimd::abs (QUOXSimd (256.0f) * m + QUOXSimd (512.0f)), QUOXSimd (8388608.0f))
                    : QUOXSimd::equal (m, m))
                  .allLanes())
        {
            for (int lane = 0; lane < QUOXSimd::kLanes; ++lane)
                m.laneRef (lane) = CQUOXWaveshaper::shape (Type, m.laneRef (lane));
            return m;
        }
        const QUOXSimd r = p.roundNearest(); // ties to even, as std::nearbyint rounds
        alignas (16) int32_t index[QUOXSimd::kLanes];
        r.roundToInts (index);
        alignas (16) float at[QUOXSimd::kLanes], next[QUOXSimd::kLanes];
        constexpr int mask = WaveshaperCurveTables::kSize - 1;
        for (int lane = 0; lane < QUOXSimd::kLanes; ++lane)
        {
            const int j = sine ? index[lane] & mask : std::clamp (index[lane], 0, WaveshaperCurveTables::kSize - 2);
            at[lane] = table[j];
            next[lane] = table[sine ? (j + 1) & mask : j + 1];
        }
        const QUOXSimd a = QUOXSimd::load (at);
        return a + (QUOXSimd::load (next) - a) * (p - r);
    }
}

// Both channels of a piece (interleaved pairs) through the low cut and then the high cut, without
// the limits.
void equaliseUnlimited (UnlimitedStereoBiQuad& low, UnlimitedStereoBiQuad& high, float* pairs, int count,
                        SectionWatch& watch) noexcept
{
    // Local copies: the stores to the samples cannot reach them, so they stay in registers.
    UnlimitedStereoBiQuad l = low, h = high;
    SectionWatch w = watch;
    for (int i = 0; i < count; ++i)
        h.run (l.run (QUOXSimdPair::loadFloats (pairs + 2 * i), w).roundedToFloat(), w).storeFloats (pairs + 2 * i);
    low = l;
    high = h;
    watch = w;
}
} // namespace

bool CQUOXWaveshaper::runPieceUnlimited (int type, float* left, float* right, int count, const SteadyValues& values) noexcept
{
    switch (std::clamp (type, (int) kHardClip, (int) kTanh))
    {
        case kAsym: return runPieceUnlimited<kAsym> (left, right, count, values);
        case kSinus: return runPieceUnlimited<kSinus> (left, right, count, values);
        case kTanh: return runPieceUnlimited<kTanh> (left, right, count, values);
        case kHardClip:
        default: return runPieceUnlimited<kHardClip> (left, right, count, values);
    }
}

template <int Type>
bool CQUOXWaveshaper::runPieceUnlimited (float* left, float* right, int count, const SteadyValues& v) noexcept
{
    // The steps of the sample-by-sample path pass by pass over the piece, the stereo pairs
    // interleaved: the pre-gain, the curve and the mix four values at a time, the equaliser for
    // both channels side by side.
    const int quads = (count + QUOXSimd::kLanes - 1) / QUOXSimd::kLanes;
    alignas (16) float pairs[2 * kPiece];
    const QUOXSimd preGain (v.preGain), hundred (100.0f), factor (v.driveFactor);
    for (int q = 0; q < quads; ++q)
    {
        const int i = q * QUOXSimd::kLanes;
        QUOXSimd::interleave (loadQuad (left, i, count) * preGain / hundred, loadQuad (right, i, count) * preGain / hundred,
                              pairs + 2 * i);
    }
    UnlimitedStereoBiQuad low (lowCutFilters[0], lowCutFilters[1]), high (highCutFilters[0], highCutFilters[1]);
    SectionWatch watch;
    if (v.eqBefore)
        equaliseUnlimited (low, high, pairs, count, watch);
    const float* table = Type == kSinus ? WaveshaperCurveTables::sine() : WaveshaperCurveTables::asymmetric();
    for (int i = 0; i < 2 * quads * QUOXSimd::kLanes; i += QUOXSimd::kLanes)
        shapeQuad<Type> (factor * QUOXSimd::load (pairs + i), table).store (pairs + i);
    if (v.eqAfter)
        equaliseUnlimited (low, high, pairs, count, watch);
    const bool equalised = v.eqBefore || v.eqAfter;
    if (equalised && ! (watch.regular() && low.historyFinite() && high.historyFinite()))
        return false;

    if (! mixPieceGuarded<kPiece> (pairs, left, right, count, v.wet, v.gain))
        return false;
    if (equalised)
    {
        low.store (lowCutFilters[0], lowCutFilters[1]);
        high.store (highCutFilters[0], highCutFilters[1]);
    }
    return true;
}

void CQUOXWaveshaper::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! shouldProcessEffect (*this, buffer))
        return;

    juce::ScopedNoDenormals noDenormals;
    // Every ramp follows its value on every sample, and the type and the EQ position are read per
    // sample: the marks carry nothing more for this effect.
    takeChangedParameters();

    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };

    // The low cut and the high cut of both channels, side by side for a run of samples.
    struct Sections
    {
        explicit Sections (CQUOXWaveshaper& w) noexcept
            : low (w.lowCutFilters[0], w.lowCutFilters[1]), high (w.highCutFilters[0], w.highCutFilters[1])
        {
        }
        void store() noexcept
        {
            low.store();
            high.store();
        }
        // Both channels through the low cut and then the high cut.
        QUOX_EFFECT_STEP void equalise (float& a, float& b) noexcept
        {
            const auto y = high.run (low.run (QUOXSimdPair::fromFloats (a, b)).roundedToFloat());
            a = y.floatLane0();
            b = y.floatLane1();
        }
        StereoBiQuad low, high;
    };

    // One sample with its values; true when the guard tripped (the caller then clears the filters
    // and restarts the fade).
    const auto step = [&channels] (Sections& f, int i, float dryWet, float preGain, float eqPosition, int type,
                                   float factor, float gain, int fadeCounter) noexcept QUOX_EFFECT_STEP {
        const float X = (float) fadeCounter / 2000.0f * dryWet / 100.0f;
        const float g = gain / 100.0f;
        const float x[2] = { channels[0][i], channels[1][i] };
        float s[2] = { x[0] * preGain / 100.0f, x[1] * preGain / 100.0f };
        if (eqPosition == 0.0f)
            f.equalise (s[0], s[1]);
        float y[2] = { shape (type, factor * s[0]), shape (type, factor * s[1]) };
        if (eqPosition == 1.0f)
            f.equalise (y[0], y[1]);
        // The dry part is the untouched input, before the pre-gain.
        const float z[2] = { (1.0f - X) * x[0] + X * y[0], (1.0f - X) * x[1] + X * y[1] };

        // Runaway guard: the tripping sample goes out as the dry path, not as the runaway value.
        if (quoxOutputRunaway (z[0]) || quoxOutputRunaway (z[1]))
        {
            for (int c = 0; c < 2; ++c)
                channels[c][i] = quoxSafeFallback (g * x[c]);
            return true;
        }
        channels[0][i] = g * z[0];
        channels[1][i] = g * z[1];
        return false;
    };
    // The filters start afresh and the wet part fades in again.
    const auto trip = [this] {
        clearFilters();
        restartFadeInIfOn();
    };

    int first = 0;
    float dryWet, drive, preGain, lowCut, highCut, gain;
    const bool settled = settledForBlock (dryWetRamp, m_settings, m_fWaveshaperDryWet, 206, dryWet)
                         && settledForBlock (driveRamp, m_settings, m_fWaveshaperDrive, 210, drive)
                         && settledForBlock (preGainRamp, m_settings, m_fWaveshaperPreGain, 207, preGain)
                         && settledForBlock (lowCutRamp, m_settings, m_fWaveshaperLowcut, 208, lowCut)
                         && settledForBlock (highCutRamp, m_settings, m_fWaveshaperHighcut, 209, highCut)
                         && settledForBlock (gainRamp, m_settings, m_fWaveshaperGain, 211, gain);
    const bool paired = StereoBiQuad::canPair (lowCutFilters[0], lowCutFilters[1])
                        && StereoBiQuad::canPair (highCutFilters[0], highCutFilters[1]);
    if (settled && paired && beginSteadyBlock (*this))
    {
        if (drive != driveForFactor)
        {
            driveForFactor = drive;
            driveFactor = std::pow (10.0f, 0.012f * drive);
        }
        const float eqPosition = rawValue (m_uWaveshaperPrePostEq);
        const int type = rawIndex (m_uWaveshaperType);
        const SteadyValues values { preGain, driveFactor, (float) kSoftFadeLength / 2000.0f * dryWet / 100.0f,
                                    gain / 100.0f, eqPosition == 0.0f, eqPosition == 1.0f };
        bool tripped = false;
        while (first < n && ! tripped)
        {
            const int count = juce::jmin (kPiece, n - first);
            if (runPieceUnlimited (type, channels[0] + first, channels[1] + first, count, values))
            {
                first += count;
                continue;
            }
            const int start = first;
            Sections f (*this);
            first += runUntilTripped (count, tripped, [&] (int i) {
                return step (f, start + i, dryWet, preGain, eqPosition, type, driveFactor, gain, kSoftFadeLength);
            });
            f.store();
        }
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    for (int i = first; i < n; ++i)
    {
        softFadeStep();
        const ModMatrixPosition position = effectModPosition (*this, i);

        const float dryWetNow = followTarget (dryWetRamp, modulatedValue (m_settings, m_fWaveshaperDryWet, 206, position));
        const float driveNow = followTarget (driveRamp, modulatedValue (m_settings, m_fWaveshaperDrive, 210, position));
        const float preGainNow = followTarget (preGainRamp, modulatedValue (m_settings, m_fWaveshaperPreGain, 207, position));

        const float lowBefore = lowCutRamp.getCurrentValue();
        const float lowCutNow = followTarget (lowCutRamp, modulatedValue (m_settings, m_fWaveshaperLowcut, 208, position));
        if (lowCutNow != lowBefore)
            setLowCut (lowCutNow);
        const float highBefore = highCutRamp.getCurrentValue();
        const float highCutNow = followTarget (highCutRamp, modulatedValue (m_settings, m_fWaveshaperHighcut, 209, position));
        if (highCutNow != highBefore)
            setHighCut (highCutNow);

        if (driveNow != driveForFactor)
        {
            driveForFactor = driveNow;
            driveFactor = std::pow (10.0f, 0.012f * driveNow);
        }

        const float eqPosition = rawValue (m_uWaveshaperPrePostEq);
        const int type = rawIndex (m_uWaveshaperType);
        const float gainNow = followTarget (gainRamp, modulatedValue (m_settings, m_fWaveshaperGain, 211, position));
        bool tripped;
        {
            Sections f (*this);
            tripped = step (f, i, dryWetNow, preGainNow, eqPosition, type, driveFactor, gainNow, m_iSoftFadeCounter);
            f.store();
        }
        if (tripped)
            trip();
    }
}
