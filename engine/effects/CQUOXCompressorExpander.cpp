#include "engine/effects/CQUOXCompressorExpander.h"

#include "engine/effects/DetectorWideMath.h"

#include <algorithm>
#include <cmath>

namespace
{
enum Destination
{
    kDryWetDestination = 163,
    kThresholdDestination = 164,
    kRatioDestination = 165,
    kMakeupDestination = 166
};

constexpr int kGateMode = 1;
constexpr float kFloorDb = -60.0f;
constexpr float kFloorPower = 1.0e-6f;
// The gate's power detector: 0.9999 per sample at 44.1 kHz, a time constant of about 0.23 s.
constexpr double kGateDetectorReferenceRate = 44100.0;
constexpr double kGateDetectorReferenceCoefficient = (double) 0.9999f;
} // namespace

CQUOXCompressorExpander::CQUOXCompressorExpander (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXCompressorExpander::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

void CQUOXCompressorExpander::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    restartFadeInIfOn();
}

void CQUOXCompressorExpander::resetDetectors() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        m_fDetectorPower[c] = 0.0f;
        m_fPreviousReductionDb[c] = 0.0f;
    }
}

void CQUOXCompressorExpander::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    const int ramp = smootherRampSamples (m_iSampleRate, 0.02);
    resetSmoother (m_dryWet, ramp, rawValue (m_fLimiterDryWet));
    resetSmoother (m_threshold, ramp, rawValue (m_fLimiterThreshold));
    resetSmoother (m_makeupGain, ramp, rawValue (m_fLimiterMakeupGain));
    resetSmoother (m_ratio, ramp, rawValue (m_fLimiterRatio));
    resetDetectors();
    const int rate = m_iSampleRate > 0 ? m_iSampleRate : 44100;
    m_fSampleTime = 1.0f / (float) rate;
    m_fInverseE = 0.36787945f;
    // Scaled so the gate opens and closes in the same time at every rate, not four times faster
    // at 176.4 kHz than at 44.1 kHz.
    m_fGateDetectorCoefficient = (float) std::pow (kGateDetectorReferenceCoefficient, kGateDetectorReferenceRate / (double) rate);
    takeChangedParameters();
}

float CQUOXCompressorExpander::timeCoefficient (float milliseconds) const noexcept
{
    const float seconds = milliseconds * 0.001f;
    if (! (seconds > 0.0f))
        return 0.0f;
    return std::pow (m_fInverseE, m_fSampleTime / seconds);
}

namespace
{
// The block is worked through in pieces of this many samples, each held in arrays on the stack:
// the level, the gain computer and the gain run four samples at a time over a piece, and only the
// detector of the gate and the smoothing of the reduction go sample by sample.
constexpr int kPiece = 64;

// Power to dB: 10 log10 p as ln p x 10 / ln 10.
constexpr float kDecibelsPerNeperOfPower = 4.34294481903251828f;
// dB to the exponent of the gain: 10^(dB / 20) as e^(dB ln 10 / 20).
constexpr float kDecibelsToNepers = 0.05f * 2.30258509f;

// Lane by lane: x where it is finite, 0 elsewhere (x - x is 0 only for a finite x).
inline QUOXSimd finiteOrZero (QUOXSimd x) noexcept
{
    return QUOXSimd::select (QUOXSimd::equal (x - x, QUOXSimd()), x, QUOXSimd());
}

// Per channel and piece: the values of the samples, four lanes at a time. The pieces' ends are
// padded to whole vectors; the padding lanes are computed and never written out.
struct alignas (16) LimiterPiece
{
    float input[2][kPiece];
    float power[2][kPiece];
    float level[2][kPiece];
    float computed[2][kPiece];
    float reduction[2][kPiece];
    float smoothed[2][kPiece];
    float gain[2][kPiece];
    float mix[kPiece], threshold[kPiece], ratio[kPiece], makeup[kPiece];
};

// The gain computer over a piece: the limiter lowers the part of the level at or above the
// threshold by the ratio, the gate pushes the part at or below it down by the ratio.
template <bool Gate>
void computeLevels (LimiterPiece& piece, int c, int vectors) noexcept
{
    const QUOXSimd floorPower (kFloorPower), floorDb (kFloorDb), decibels (kDecibelsPerNeperOfPower);
    // Only powers above the floor are taken to the log; the rest (and NaN) read as the floor. The
    // logs go eight at a time where the processor can, in level[] ahead of the loop.
    const int padded = vectors * QUOXSimd::kLanes;
    for (int k = 0; k < padded; k += QUOXSimd::kLanes)
        QUOXSimd::max (QUOXSimd::load (piece.power[c] + k), floorPower).store (piece.level[c] + k);
    const int wide = DetectorWideMath::logInPlace (piece.level[c], padded);
    for (int k = 0; k < padded; k += QUOXSimd::kLanes)
    {
        const QUOXSimd p = QUOXSimd::load (piece.power[c] + k);
        const QUOXSimd logP = k < wide ? QUOXSimd::load (piece.level[c] + k) : QUOXSimd::log (QUOXSimd::max (p, floorPower));
        const QUOXSimd level = QUOXSimd::select (QUOXSimd::greaterThan (p, floorPower), logP * decibels, floorDb);
        const QUOXSimd threshold = QUOXSimd::load (piece.threshold + k);
        const QUOXSimd ratio = QUOXSimd::load (piece.ratio + k);
        QUOXSimd computed;
        if constexpr (Gate)
            computed = QUOXSimd::select (QUOXSimd::greaterThan (level, threshold), level,
                                         threshold + (level - threshold) * ratio);
        else
            computed = QUOXSimd::select (QUOXSimd::greaterOrEqual (level, threshold),
                                         threshold + (level - threshold) / ratio, level);
        level.store (piece.level[c] + k);
        computed.store (piece.computed[c] + k);
        (level - computed).store (piece.reduction[c] + k);
    }
}

// The smoothing of the reduction, both channels side by side: the attack coefficient while the
// reduction grows (limiter) or shrinks (gate, the gate opening), else the release coefficient.
// Each step's result becomes the exponent of the channel's gain.
template <bool Gate>
void smoothReductions (LimiterPiece& piece, float (&previous)[2], float attack, float release, int count) noexcept
{
    // The two channels in lanes 0 and 1, four samples at a time turned from per channel into per
    // sample and back. Both candidates are worked out before the choice, so that the comparison
    // does not wait in the chain from one sample to the next.
    const QUOXSimd attacks (attack), releases (release), nepersPerDecibel (kDecibelsToNepers), zero;
    QUOXSimd s (previous[0], previous[1], 0.0f, 0.0f);
    auto step = [&] (QUOXSimd r) noexcept {
        const QUOXSimd difference = s - r;
        const QUOXSimd attacked = attacks * difference + r;
        const QUOXSimd released = releases * difference + r;
        s = QUOXSimd::select (Gate ? QUOXSimd::lessThan (r, s) : QUOXSimd::greaterThan (r, s), attacked, released);
        // A smoothed value that is not a number restarts from 0.
        if (! s.allFinite()) [[unlikely]]
            s = QUOXSimd::select (QUOXSimd::equal (s - s, zero), s, zero);
        return s;
    };
    for (int k = 0; k < count; k += QUOXSimd::kLanes)
    {
        QUOXSimd r0 = QUOXSimd::load (piece.reduction[0] + k), r1 = QUOXSimd::load (piece.reduction[1] + k), r2, r3;
        QUOXSimd::transpose4 (r0, r1, r2, r3);
        const int steps = std::min (QUOXSimd::kLanes, count - k);
        QUOXSimd smoothed[QUOXSimd::kLanes] = { r0, r1, r2, r3 };
        for (int j = 0; j < steps; ++j)
            smoothed[j] = step (smoothed[j]);
        for (int j = steps; j < QUOXSimd::kLanes; ++j)
            smoothed[j] = s; // padding: the last value, never written out
        QUOXSimd::transpose4 (smoothed[0], smoothed[1], smoothed[2], smoothed[3]);
        const QUOXSimd makeup = QUOXSimd::load (piece.makeup + k);
        smoothed[0].store (piece.smoothed[0] + k);
        smoothed[1].store (piece.smoothed[1] + k);
        ((makeup - smoothed[0]) * nepersPerDecibel).store (piece.gain[0] + k);
        ((makeup - smoothed[1]) * nepersPerDecibel).store (piece.gain[1] + k);
    }
    previous[0] = s.lane (0);
    previous[1] = s.lane (1);
}
} // namespace

void CQUOXCompressorExpander::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { resetDetectors(); }))
        return;
    juce::ScopedNoDenormals noDenormals;
    takeChangedParameters(); // every value is read below
    const float modeValue = rawValue (m_uLimiterMode);
    const bool gate = std::isfinite (modeValue) && (int) modeValue == kGateMode;
    const float attack = timeCoefficient (rawValue (m_fLimiterAttack));
    const float release = timeCoefficient (rawValue (m_fLimiterRelease));
    // In a block where no value moves, the values are read once here instead of on every sample.
    float dryWet = 0.0f, threshold = 0.0f, ratio = 0.0f, makeup = 0.0f;
    const bool settled = settledForBlock (m_dryWet, m_settings, m_fLimiterDryWet, kDryWetDestination, dryWet)
                         && settledForBlock (m_threshold, m_settings, m_fLimiterThreshold, kThresholdDestination, threshold)
                         && settledForBlock (m_ratio, m_settings, m_fLimiterRatio, kRatioDestination, ratio)
                         && settledForBlock (m_makeupGain, m_settings, m_fLimiterMakeupGain, kMakeupDestination, makeup);
    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;
    const int n = juce::jmin (numSamples, buffer.getNumSamples());
    // Fully on and not switching: the fade stands at its full length on every sample.
    const bool steady = beginSteadyBlock (*this);

    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    LimiterPiece piece;
    for (int start = 0; start < n; start += kPiece)
    {
        const int count = juce::jmin (kPiece, n - start);
        const int vectors = (count + QUOXSimd::kLanes - 1) / QUOXSimd::kLanes;
        const int padded = vectors * QUOXSimd::kLanes;

        // The soft fade and the values of every sample, in the order the sample loop takes them;
        // the same on every sample when nothing moves.
        if (settled && steady)
        {
            std::fill (piece.mix, piece.mix + count, dryWet * 5.0e-6f * (float) kSoftFadeLength);
            std::fill (piece.threshold, piece.threshold + count, threshold);
            std::fill (piece.ratio, piece.ratio + count, ratio);
            std::fill (piece.makeup, piece.makeup + count, makeup);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const int counter = steady ? kSoftFadeLength : softFadeStep();
                if (! settled)
                {
                    const auto position = effectModPosition (*this, start + i);
                    dryWet = nextModulatedValue (m_dryWet, m_settings, m_fLimiterDryWet, kDryWetDestination, position);
                    threshold = nextModulatedValue (m_threshold, m_settings, m_fLimiterThreshold, kThresholdDestination, position);
                    ratio = nextModulatedValue (m_ratio, m_settings, m_fLimiterRatio, kRatioDestination, position);
                    makeup = nextModulatedValue (m_makeupGain, m_settings, m_fLimiterMakeupGain, kMakeupDestination, position);
                }
                piece.mix[i] = dryWet * 5.0e-6f * (float) counter;
                piece.threshold[i] = threshold;
                piece.ratio[i] = ratio;
                piece.makeup[i] = makeup;
            }
        }
        for (int i = count; i < padded; ++i)
        {
            piece.mix[i] = piece.mix[count - 1];
            piece.threshold[i] = piece.threshold[count - 1];
            piece.ratio[i] = piece.ratio[count - 1];
            piece.makeup[i] = piece.makeup[count - 1];
        }

        for (int c = 0; c < 2; ++c)
        {
            float* x = piece.input[c];
            std::copy (channels[c] + start, channels[c] + start + count, x);
            std::fill (x + count, x + padded, 0.0f);
            // The detector: the squared signal, smoothed in the gate. A NaN or infinity must not
            // stay in it, or the gate would stay shut for good.
            float* power = piece.power[c];
            if (gate)
            {
                const float detector = m_fGateDetectorCoefficient;
                float p = m_fDetectorPower[c];
                for (int i = 0; i < count; ++i)
                {
                    p = detector * p + (1.0f - detector) * x[i] * x[i];
                    if (! std::isfinite (p))
                        p = 0.0f;
                    power[i] = p;
                }
                for (int i = count; i < padded; ++i)
                    power[i] = 0.0f;
            }
            else
            {
                for (int k = 0; k < padded; k += QUOXSimd::kLanes)
                {
                    const QUOXSimd v = QUOXSimd::load (x + k);
                    finiteOrZero (v * v).store (power + k);
                }
            }
            m_fDetectorPower[c] = power[count - 1];
            if (gate)
                computeLevels<true> (piece, c, vectors);
            else
                computeLevels<false> (piece, c, vectors);
            m_fLevelDb[c] = piece.level[c][count - 1];
            m_fComputedLevelDb[c] = piece.computed[c][count - 1];
            m_fReductionDb[c] = piece.reduction[c][count - 1];
        }

        if (gate)
            smoothReductions<true> (piece, m_fPreviousReductionDb, attack, release, count);
        else
            smoothReductions<false> (piece, m_fPreviousReductionDb, attack, release, count);

        for (int c = 0; c < 2; ++c)
        {
            m_fSmoothedReductionDb[c] = piece.smoothed[c][count - 1];
            const QUOXSimd one (1.0f);
            const int wide = DetectorWideMath::expInPlace (piece.gain[c], padded);
            for (int k = 0; k < padded; k += QUOXSimd::kLanes)
            {
                const QUOXSimd exponent = QUOXSimd::load (piece.gain[c] + k);
                const QUOXSimd g = k < wide ? exponent : QUOXSimd::exp (exponent);
                g.store (piece.gain[c] + k);
                const QUOXSimd m = QUOXSimd::load (piece.mix + k);
                // The reduction is never negative, so the wet gain is at most the makeup gain:
                // only a non-finite input can make a non-finite output, and that is not passed on.
                finiteOrZero (QUOXSimd::load (piece.input[c] + k) * ((one - m) + m * g)).store (piece.input[c] + k);
            }
            m_fGain[c] = piece.gain[c][count - 1];
            std::copy (piece.input[c], piece.input[c] + count, channels[c] + start);
        }
    }
}
