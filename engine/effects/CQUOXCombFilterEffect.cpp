#include "engine/effects/CQUOXCombFilterEffect.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
enum Destination
{
    kDryWetDestination = 142,
    kFrequencyDestination = 143,
    kLevelDestination = 144,
    kDriveDestination = 145,
    kGainDestination = 146
};

// A line is at most one period of the lowest frequency long (20 ms); a little headroom keeps the
// interpolation's second tap inside the buffer.
constexpr double kLongestDelaySeconds = 1.0 / (double) CQUOXCombFilterEffect::kLowestFrequencyHz;
constexpr int kLineHeadroomSamples = 8;

void resetLine (CQUOXDelay& line) noexcept
{
    quoxClearBuffer (*line.m_pBuffer);
    line.m_nReadIndex = 0;
    line.m_nWriteIndex = 0;
    line.m_fOutputAttenuation = std::pow (10.0f, line.m_fOutputAttenuation_dB * 0.05f);
    if (line.m_fDelayInSamples == 0.0f)
        line.m_fDelayInSamples = (float) quoxClampDelaySamples ((double) line.m_fDelay_ms * 0.001 * (double) line.m_nSampleRate,
                                                                line.getBufferLength());
}
// Reads one line. A line whose delay has reached its target reads the same way on every sample:
// as readDelay does, with the glide step (which would leave the delay as it is) left out. A line
// still gliding, or one that found a blown-up sample, is read through readDelay itself.
struct LineReader
{
    LineReader (CQUOXDelay& l, bool mayShortCut) noexcept : line (l)
    {
        // Reached as the line's glide step sees it: the stored delay is the target as stored (the
        // step would store the same value again), and the target is a number.
        const int length = line.getBufferLength();
        const double target = quoxClampDelaySamples ((double) line.m_fDelay_ms * 0.001 * (double) line.m_nSampleRate, length);
        settled = mayShortCut && line.m_fDelayInSamples == (float) target && line.m_fDelay_ms == line.m_fDelay_ms;
        const double delay = (double) line.m_fDelayInSamples;
        whole = (int) delay;
        fraction = (float) (delay - std::trunc (delay));
    }

    float read() noexcept
    {
        if (! settled)
            return line.readDelay();
        const int length = line.getBufferLength();
        if (line.m_nWriteIndex < 0 || line.m_nWriteIndex >= length)
            line.m_nWriteIndex = 0;
        line.m_nReadIndex = quoxWrapIndex (line.m_nWriteIndex - whole, length);
        const float* data = line.m_pBuffer->getReadPointer (0);
        const float y0 = data[line.m_nReadIndex];
        const float y1 = data[line.m_nReadIndex == 0 ? length - 1 : line.m_nReadIndex - 1];
        if (quoxIsBlownUp (y0) || quoxIsBlownUp (y1)) [[unlikely]]
        {
            settled = false;
            return line.readDelay(); // finds the same samples and starts the line afresh
        }
        return y0 + (y1 - y0) * fraction;
    }

    CQUOXDelay& line;
    bool settled = false;
    int whole = 0;
    float fraction = 0.0f;
};

// A steady block with both lines settled and at least four samples long runs four samples at a
// time: the four reads of a group then all lie behind the four writes, so a group reads nothing it
// writes. Every sample takes the steps of the sample-by-sample path (the same rounding, lane by
// lane), and a group is written only once it is known to be clean: a group that reads a blown-up
// sample or whose output runs away is left to that path, which handles it sample by sample.
class FourSampleCombs
{
public:
    static constexpr int kShortestDelay = 4;

    static bool canRun (const LineReader& l, const LineReader& r) noexcept
    {
        return l.settled && r.settled && l.whole >= kShortestDelay && r.whole >= kShortestDelay;
    }

    // Runs whole groups from the start of the block until one needs the careful path; returns the
    // number of samples done. d is the drive factor, g the feedback, w the wet share.
    static int run (LineReader& readerL, LineReader& readerR, float* left, float* right, int n, double d, float g,
                    float w, float gain) noexcept
    {
        const Mix mix { QUOXSimdPair (d), QUOXSimd (g), QUOXSimd (w), QUOXSimd (1.0f - w) };
        const QUOXSimd outputGain (gain);
        Lane laneL (readerL), laneR (readerR);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            QUOXSimd valueL, valueR, outL, outR;
            const bool clean = laneL.computeFour (QUOXSimd::loadUnaligned (left + i), mix, valueL, outL)
                               & laneR.computeFour (QUOXSimd::loadUnaligned (right + i), mix, valueR, outR);
            if (! clean)
                break;
            laneL.writeFour (valueL);
            laneR.writeFour (valueR);
            (outputGain * outL).storeUnaligned (left + i);
            (outputGain * outR).storeUnaligned (right + i);
        }
        laneL.finish (readerL);
        laneR.finish (readerR);
        return i;
    }

private:
    struct Mix
    {
        QUOXSimdPair drive;
        QUOXSimd feedback, wet, dry;
    };

    // (float) (d x (double) x) in each lane.
    static QUOXSimd drivenFour (QUOXSimd x, QUOXSimdPair d) noexcept
    {
        return QUOXSimd::fromPairs (QUOXSimdPair::fromLowLanes (x) * d, QUOXSimdPair::fromHighLanes (x) * d);
    }

    // True when every lane is strictly inside -10 .. 10 (quoxOutputRunaway in no lane).
    static bool inRange (QUOXSimd x) noexcept
    {
        const QUOXSimd inside = QUOXSimd::greaterThan (x, QUOXSimd (-10.0f)) & QUOXSimd::lessThan (x, QUOXSimd (10.0f));
        return inside.allLanes();
    }

    // One line's state, held in locals for the loop.
    struct Lane
    {
        explicit Lane (const LineReader& r) noexcept
            : data (r.line.m_pBuffer->getWritePointer (0)), length (r.line.getBufferLength()), whole (r.whole),
              writeIndex (r.line.m_nWriteIndex >= 0 && r.line.m_nWriteIndex < length ? r.line.m_nWriteIndex : 0),
              fraction (r.fraction)
        {
        }

        // The four samples of one channel: the values to store and the mixed outputs; false when a
        // sample read has blown up or an output runs away.
        QUOX_EFFECT_STEP bool computeFour (QUOXSimd in, const Mix& mix, QUOXSimd& value, QUOXSimd& out) const noexcept
        {
            const int r = quoxWrapIndex (writeIndex - whole, length);
            QUOXSimd y0, y1;
            if (r >= 1 && r + 4 <= length) [[likely]]
            {
                y0 = QUOXSimd::loadUnaligned (data + r);
                y1 = QUOXSimd::loadUnaligned (data + r - 1);
            }
            else
            {
                for (int j = 0; j < 4; ++j)
                {
                    const int at = r + j < length ? r + j : r + j - length;
                    y0.laneRef (j) = data[at];
                    y1.laneRef (j) = data[at == 0 ? length - 1 : at - 1];
                }
            }
            // As quoxIsBlownUp: a sample not inside -10 .. 10 (10 itself allowed, NaN not).
            const QUOXSimd low (-10.0f), high (10.0f);
            const QUOXSimd sane = QUOXSimd::greaterThan (y0, low) & QUOXSimd::lessOrEqual (y0, high)
                                  & QUOXSimd::greaterThan (y1, low) & QUOXSimd::lessOrEqual (y1, high);
            const QUOXSimd y = y0 + (y1 - y0) * fraction;
            const QUOXSimd driven = drivenFour (in, mix.drive);
            // A stored value that is not finite is stored as 0.
            const QUOXSimd v = mix.feedback * y + driven;
            value = v & QUOXSimd::equal (v - v, QUOXSimd());
            out = mix.dry * driven + mix.wet * y;
            return sane.allLanes() & inRange (out);
        }

        void writeFour (QUOXSimd values) noexcept
        {
            if (writeIndex + 4 <= length) [[likely]]
                values.storeUnaligned (data + writeIndex);
            else
                for (int j = 0; j < 4; ++j)
                    data[writeIndex + j < length ? writeIndex + j : writeIndex + j - length] = values.lane (j);
            writeIndex += 4;
            if (writeIndex >= length)
                writeIndex -= length;
        }

        // The indexes as the sample-by-sample path leaves them after the same samples.
        void finish (LineReader& reader) const noexcept
        {
            reader.line.m_nWriteIndex = writeIndex;
            reader.line.m_nReadIndex = quoxWrapIndex (writeIndex - whole, length);
        }

        float* data;
        int length;
        int whole;
        int writeIndex;
        QUOXSimd fraction;
    };
};
} // namespace

CQUOXCombFilterEffect::CQUOXCombFilterEffect (QUOXAudioProcessor* processor, int busNr)
{
    m_processor = processor;
    m_iBusNr = busNr;
    m_effectName = kEffectName;
}

void CQUOXCombFilterEffect::parameterChanged (const juce::String& parameterID, float newValue)
{
    routeEffectParameterChange (*this, kInitParameters, parameterID, newValue);
}

float CQUOXCombFilterEffect::feedbackForLevel (float level) noexcept
{
    constexpr float k = 0.09867113f; // log2 (1000) / 101
    constexpr float m = 9.965784f;   // log2 (1000)
    return std::exp2 (k * level - m);
}

void CQUOXCombFilterEffect::resetLines() noexcept
{
    resetLine (m_delayLeft);
    resetLine (m_delayRight);
}

void CQUOXCombFilterEffect::init (CQUOXSettings* settings)
{
    m_settings = settings;
    createEffectParameters (*this, kInitParameters);
    // The lines are sized by prepare, for the rate the effect will run at.
    resetLines();
    restartFadeInIfOn();
}

void CQUOXCombFilterEffect::prepareToPlay (double, int samplesPerBlock)
{
    m_iExpectedSamplesPerBlock = samplesPerBlock;
    const int length = (int) std::ceil (kLongestDelaySeconds * (double) m_iSampleRate) + kLineHeadroomSamples;
    for (auto* line : { &m_delayLeft, &m_delayRight })
    {
        if (line->getBufferLength() != length)
            line->setBufferLength (length);
        resetLine (*line);
        line->m_fOutputAttenuation_dB = 0.0f;
        line->m_nSampleRate = m_iSampleRate;
    }
    const int ramp = smootherRampSamples (m_iSampleRate, 0.15);
    resetSmoother (m_frequency, ramp, rawValue (m_fCombFrequOffset));
    resetSmoother (m_dryWet, ramp, rawValue (m_fCombDryWet));
    resetSmoother (m_gain, ramp, rawValue (m_fCombGain));
    resetSmoother (m_drive, ramp, rawValue (m_fCombDrive));
    resetSmoother (m_level, ramp, rawValue (m_fCombLevel));
    resetLines();
    takeChangedParameters();
    restartFadeInIfOn();
}

void CQUOXCombFilterEffect::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&, int numSamples)
{
    if (! beginEffectBlock (*this, [this] { resetLines(); }))
        return;
    takeChangedParameters(); // every value is read per sample below

    // The lines follow the frequency: their delay time is set whenever it changes.
    const auto tune = [this] (float frequency) noexcept {
        const float ms = 1000.0f / std::max (frequency, kLowestFrequencyHz);
        if (ms == m_delayLeft.m_fDelay_ms)
            return;
        for (auto* line : { &m_delayLeft, &m_delayRight })
        {
            line->m_fDelay_ms = ms;
            line->m_fOutputAttenuation = std::pow (10.0f, line->m_fOutputAttenuation_dB * 0.05f);
            if (line->m_fDelayInSamples == 0.0f)
                line->m_fDelayInSamples = (float) quoxClampDelaySamples ((double) ms * 0.001 * (double) line->m_nSampleRate,
                                                                         line->getBufferLength());
        }
    };

    // One sample with the drive factor d and the feedback g; true when the guard tripped (the
    // caller then clears the lines and restarts the fade).
    const auto step = [this] (LineReader& readerL, LineReader& readerR, float& left, float& right, double d, float g,
                              float dryWet, float gain, int counter) noexcept QUOX_EFFECT_STEP {
        const float inL = left;
        const float inR = right;
        const float dL = (float) (d * (double) inL);
        const float dR = (float) (d * (double) inR);

        const float yL = readerL.read();
        const float yR = readerR.read();
        const bool noDelayL = m_delayLeft.m_nReadIndex == m_delayLeft.m_nWriteIndex;
        const bool noDelayR = m_delayRight.m_nReadIndex == m_delayRight.m_nWriteIndex;

        const float lineL = noDelayL ? 0.0f : yL;
        const float lineR = noDelayR ? 0.0f : yR;
        for (auto [line, value] : { std::pair { &m_delayLeft, g * lineL + dL }, std::pair { &m_delayRight, g * lineR + dR } })
        {
            float* data = line->m_pBuffer->getWritePointer (0);
            data[line->m_nWriteIndex] = std::isfinite (value) ? value : 0.0f;
            const int length = line->getBufferLength();
            if (++line->m_nWriteIndex >= length)
                line->m_nWriteIndex = 0;
            if (++line->m_nReadIndex >= length)
                line->m_nReadIndex = 0;
        }

        const float wetL = noDelayL ? dL : yL;
        const float wetR = noDelayR ? dR : yR;
        const float w = dryWet * 0.01f * (float) counter / 2000.0f;
        const float outL = (1.0f - w) * dL + w * wetL;
        const float outR = (1.0f - w) * dR + w * wetR;
        return writeGuardedPair (left, right, outL, outR, inL, inR, gain);
    };
    const auto trip = [this] {
        resetLines();
        restartFadeInIfOn();
    };

    int first = 0;
    float frequency, drive, gain, level, dryWet;
    const bool settled = settledForBlock (m_frequency, m_settings, m_fCombFrequOffset, kFrequencyDestination, frequency)
                         && settledForBlock (m_drive, m_settings, m_fCombDrive, kDriveDestination, drive)
                         && settledForBlock (m_gain, m_settings, m_fCombGain, kGainDestination, gain)
                         && settledForBlock (m_level, m_settings, m_fCombLevel, kLevelDestination, level)
                         && settledForBlock (m_dryWet, m_settings, m_fCombDryWet, kDryWetDestination, dryWet);
    if (settled && buffer.getNumChannels() >= 2 && beginSteadyBlock (*this))
    {
        const int n = juce::jmin (numSamples, buffer.getNumSamples());
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getWritePointer (1);
        tune (frequency);
        const double d = std::pow (10.0, 0.05 * (double) drive);
        const float g = feedbackForLevel (level);
        bool tripped;
        LineReader readerL (m_delayLeft, true), readerR (m_delayRight, true);
        int done = 0;
        if (FourSampleCombs::canRun (readerL, readerR))
        {
            const float w = dryWet * 0.01f * (float) kSoftFadeLength / 2000.0f;
            done = FourSampleCombs::run (readerL, readerR, left, right, n, d, g, w, gain * 0.01f);
        }
        first = done + runUntilTripped (n - done, tripped, [&] (int i) {
            return step (readerL, readerR, left[done + i], right[done + i], d, g, dryWet, gain * 0.01f, kSoftFadeLength);
        });
        if (tripped)
            trip(); // the fade restarted: the rest of the block steps it sample by sample
    }

    forEachStereoSample (*this, buffer, numSamples, [&] (int counter, const ModMatrixPosition& position, float& left, float& right) {
        tune (nextModulatedValue (m_frequency, m_settings, m_fCombFrequOffset, kFrequencyDestination, position));
        const float driveNow = nextModulatedValue (m_drive, m_settings, m_fCombDrive, kDriveDestination, position);
        const float gainNow = nextModulatedValue (m_gain, m_settings, m_fCombGain, kGainDestination, position) * 0.01f;
        const float levelNow = nextModulatedValue (m_level, m_settings, m_fCombLevel, kLevelDestination, position);
        const float dryWetNow = nextModulatedValue (m_dryWet, m_settings, m_fCombDryWet, kDryWetDestination, position);
        LineReader readerL (m_delayLeft, false), readerR (m_delayRight, false);
        if (step (readerL, readerR, left, right, std::pow (10.0, 0.05 * (double) driveNow), feedbackForLevel (levelNow),
                  dryWetNow, gainNow, counter))
            trip();
    }, first);
}
