/*
 * Filters up to two channels in place, one sample at a time. The cutoff and resonance setters only
 * move smoother targets; process walks towards them and turns the smoothed cutoff into the
 * integrator gain g through updateCoefficient. prepare must come before process so that the rate
 * and the ramps are right. reset clears the stage memory and makes both smoothers jump to their
 * targets.
 */
#include "engine/filters/QUOXLadderFilter.h"

#include <algorithm>
#include <cmath>

QUOXLadderFilter::QUOXLadderFilter()
{
    cutoffSmoother.setCurrentAndTargetValue (200.0f);
    resonanceSmoother.setCurrentAndTargetValue (0.0f);
    updateCoefficient (200.0f);
}

void QUOXLadderFilter::prepare (double sampleRate, int)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    cutoffSmoother.reset (rate, 0.05);
    resonanceSmoother.reset (rate, 0.05);
    reset();
}

void QUOXLadderFilter::reset() noexcept
{
    for (auto& channel : stage)
        for (float& s : channel)
            s = 0.0f;
    cutoffSmoother.setCurrentAndTargetValue (cutoffSmoother.getTargetValue());
    resonanceSmoother.setCurrentAndTargetValue (resonanceSmoother.getTargetValue());
    updateCoefficient (cutoffSmoother.getCurrentValue());
}

void QUOXLadderFilter::setMode (Mode newMode) noexcept
{
    if (newMode != mode)
    {
        mode = newMode;
        reset();
    }
}

void QUOXLadderFilter::setCutoffFrequencyHz (float hz) noexcept
{
    cutoffSmoother.setTargetValue (std::isfinite (hz) ? std::max (hz, 1.0f) : 1000.0f);
}

void QUOXLadderFilter::setResonance (float amount) noexcept
{
    resonanceSmoother.setTargetValue (std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f);
}

void QUOXLadderFilter::updateCoefficient (float hz) noexcept
{
    // Limited below Nyquist: the trapezoidal integrator's tangent turns over there.
    const double fc = std::clamp ((double) hz, 1.0, 0.49 * rate);
    const double t = std::tan (3.14159265358979323846 * fc / rate);
    // Dividing by 1 + t solves the implicit trapezoidal step in closed form, so a stage needs no
    // iteration. At 200 Hz and a rate of 44100, t is about 0.01425 and g about 0.01405.
    g = (float) (t / (1.0 + t));
}

void QUOXLadderFilter::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, kMaxChannels);
    const int outStage = mode == Mode::LPF12 ? 1 : 3;
    for (int i = 0; i < numSamples; ++i)
    {
        if (cutoffSmoother.isSmoothing())
            updateCoefficient (cutoffSmoother.getNextValue());
        // Four stages in series with tanh feedback: resonance 1 sits at the edge of self-oscillation.
        const float k = 4.0f * resonanceSmoother.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* s = stage[ch];
            const float x = channels[ch][i];
            // The feedback uses the fourth stage's state from the previous sample, so all four
            // stages must run even when the output is taken after the second.
            float u = std::tanh (drive * (x - k * s[3]));
            for (int n = 0; n < 4; ++n)
            {
                const float v = (u - s[n]) * g;
                const float y = v + s[n];
                s[n] = y + v;
                u = y;
                if (n == outStage)
                    channels[ch][i] = y;
            }
            // A NaN or infinity kept in a state would feed back into the samples that follow.
            for (int n = 0; n < 4; ++n)
                if (! std::isfinite (s[n]))
                    s[n] = 0.0f;
        }
    }
}
