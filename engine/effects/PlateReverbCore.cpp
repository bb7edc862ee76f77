#include "engine/effects/PlateReverbCore.h"

#include "engine/dsp/QUOXBlowUpGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
// The filters' corners stop here; the network was tuned for it.
constexpr float kHighestCutoff = 18000.0f;
// The four-pass state-variable filter is stable only while its frequency coefficient stays well
// below 1; at low sample rates the 18 kHz corner would exceed that, so it is held back.
constexpr float kHighestFrequencyCoefficient = 0.9f;

int lineLength (float fs, double factor) noexcept
{
    const double length = std::trunc ((double) fs * factor);
    return (int) std::clamp (length, 0.0, (double) PlateReverbCore::kMaxLineLength);
}

int tapIndex (float fs, double factor) noexcept
{
    return (int) std::trunc ((double) fs * factor);
}

struct LineLayout
{
    double length;
    double taps[3];
    int numTaps;
};

// Input diffusers, tank all-passes 1 to 4 and tank delays 1 to 4: lengths and tap positions as
// fractions of a second.
constexpr double kDiffuserLengths[4] = { 0.0048, 0.0036, 0.0127, 0.0093 };
constexpr float kDiffuserCoefficients[4] = { 0.75f, 0.75f, 0.625f, 0.625f };
constexpr LineLayout kTankAllPasses[4] = { { 0.02, {}, 0 },
                                           { 0.06, { 0.006, 0.041 }, 2 },
                                           { 0.03, {}, 0 },
                                           { 0.089, { 0.031, 0.011 }, 2 } };
constexpr LineLayout kTankDelays[4] = { { 0.15, { 0.067, 0.011, 0.121 }, 3 },
                                        { 0.12, { 0.036, 0.089 }, 2 },
                                        { 0.14, { 0.0089, 0.099, 0.0 }, 3 },
                                        { 0.11, { 0.067, 0.0041 }, 2 } };

void layOut (PlateReverbCore::Line& line, float fs, const LineLayout& layout)
{
    line.length = lineLength (fs, layout.length);
    line.buffer.assign ((size_t) std::max (line.length, 1), 0.0f);
    line.numTaps = layout.numTaps;
    line.position = 0;
    line.tapOffset[0] = 0;
    for (int t = 0; t < layout.numTaps; ++t)
    {
        // A tap beyond the line (it cannot happen with these lengths) is held inside it.
        const int tap = tapIndex (fs, layout.taps[t]);
        line.tapOffset[t + 1] = std::clamp (tap, 0, std::max (line.length - 1, 0));
    }
}
} // namespace

float PlateReverbCore::Line::allPass (float x) noexcept
{
    float& stored = buffer[(size_t) position];
    const float d = stored;
    const float y = d - coefficient * x;
    stored = x + coefficient * y;
    advance();
    return y;
}

float PlateReverbCore::Line::delay (float x) noexcept
{
    float& stored = buffer[(size_t) position];
    const float y = stored;
    stored = x;
    advance();
    return y;
}

void PlateReverbCore::StateVariable::setCutoff (float fc) noexcept
{
    cutoff = fc;
    frequency = std::min (2.0f * (float) passes * cutoff / oversampledRate, kHighestFrequencyCoefficient);
}

float PlateReverbCore::StateVariable::process (float x) noexcept
{
    const float in = x * inputGain;
    for (int p = 0; p < passes; ++p)
    {
        low = low + frequency * band;
        high = in - low - damping * band;
        band = band + frequency * high;
    }
    return low;
}

void PlateReverbCore::setup()
{
    controlCounter = 0;
    for (auto* unit : { &inputFilterLeft, &inputFilterRight, &dampingFilterLeft, &dampingFilterRight })
    {
        unit->oversampledRate = 4.0f * fs;
        unit->passes = 4;
        unit->setCutoff (unit->cutoff);
        unit->clear();
    }

    for (int k = 0; k < 4; ++k)
    {
        layOut (diffusers[k], fs, { kDiffuserLengths[k], {}, 0 });
        diffusers[k].coefficient = kDiffuserCoefficients[k];
        layOut (tankAllPass[k], fs, kTankAllPasses[k]);
        layOut (tankDelay[k], fs, kTankDelays[k]);
    }
    tankAllPass[0].coefficient = tankAllPass[2].coefficient = B;
    tankAllPass[1].coefficient = tankAllPass[3].coefficient = decayDiffusion;

    // The longest predelay (1000 ms) needs fs samples.
    predelayBuffer.assign ((size_t) std::clamp ((int) fs + 1, 1, kMaxLineLength), 0.0f);
    predelayIndex = 0;
    feedbackToLeft = feedbackToRight = 0.0f;
    prepared = fs > 0.0f;
}

void PlateReverbCore::clearState() noexcept
{
    for (auto* group : { diffusers, tankAllPass, tankDelay })
        for (int k = 0; k < 4; ++k)
            std::fill (group[k].buffer.begin(), group[k].buffer.end(), 0.0f);
    std::fill (predelayBuffer.begin(), predelayBuffer.end(), 0.0f);
    for (auto* unit : { &inputFilterLeft, &inputFilterRight, &dampingFilterLeft, &dampingFilterRight })
        unit->clear();
    feedbackToLeft = feedbackToRight = 0.0f;
}

void PlateReverbCore::setControls (float dampingPercent, float predelay_ms, float reverbTime_ms, float sizePercent) noexcept
{
    A = 1.0f - 0.01f * dampingPercent;
    PD = predelay_ms * 0.005f;
    DEC = reverbTime_ms * 1.52e-4f;
    SZ = 0.01f * sizePercent;
}

void PlateReverbCore::processSample (float xL, float xR, float& wetL, float& wetR) noexcept
{
    if (! prepared)
    {
        wetL = xL;
        wetR = xR;
        return;
    }

    smoothedSize = (float) (smoothedSize + (double) (SZ - smoothedSize) * 0.02);
    smoothedDecay = (float) (smoothedDecay + (double) (DEC - smoothedDecay) * 0.02);
    inputCutoff = (float) ((double) C * 18400.0 + 100.0);
    dampingCutoff = (float) ((double) A * 18400.0 + 100.0);
    predelaySamples = 0.2f * PD * fs;

    if (controlCounter < controlInterval)
    {
        ++controlCounter;
    }
    else
    {
        controlCounter = 1;
        inputFilterLeft.setCutoff (std::min (inputCutoff, kHighestCutoff));
        inputFilterRight.setCutoff (std::min (inputCutoff, kHighestCutoff));
        dampingFilterLeft.setCutoff (std::min (dampingCutoff, kHighestCutoff));
        dampingFilterRight.setCutoff (std::min (dampingCutoff, kHighestCutoff));
    }

    const float wanted = std::isfinite (predelaySamples) ? std::trunc (predelaySamples) : 0.0f;
    predelayLength = (int) std::clamp (wanted, 0.0f, (float) predelayBuffer.size() - 1.0f);

    decayDiffusion = std::clamp (smoothedDecay + 0.15f, 0.25f, 0.5f);
    tankAllPass[1].coefficient = tankAllPass[3].coefficient = decayDiffusion;
    tankAllPass[0].coefficient = tankAllPass[2].coefficient = B;

    const float bL = inputFilterLeft.process (xL);
    const float bR = inputFilterRight.process (xR);

    float& slot = predelayBuffer[(size_t) predelayIndex];
    float q = slot;
    slot = (bL + bR) * 0.5f;
    if (++predelayIndex >= predelayLength)
        predelayIndex = 0;

    for (auto& diffuser : diffusers)
        q = diffuser.allPass (q);

    float oL = tankAllPass[0].allPass (q + feedbackToLeft);
    oL = tankDelay[0].delay (oL);
    oL = dampingFilterLeft.process (oL);
    oL = tankAllPass[1].allPass (oL);
    oL = tankDelay[1].delay (oL);

    float oR = tankAllPass[2].allPass (q + feedbackToRight);
    oR = tankDelay[2].delay (oR);
    oR = dampingFilterRight.process (oR);
    oR = tankAllPass[3].allPass (oR);
    oR = tankDelay[3].delay (oR);

    const auto& T1 = tankDelay[0];
    const auto& T2 = tankDelay[1];
    const auto& T3 = tankDelay[2];
    const auto& T4 = tankDelay[3];
    const auto& A2 = tankAllPass[1];
    const auto& A4 = tankAllPass[3];
    const double tankL = 0.6 * (((double) T3.tap (2) + T3.tap (1)) + T4.tap (1)
                                - (A4.tap (1) + (((double) T1.tap (1) + A2.tap (1)) + T2.tap (1))));
    const double tankR = 0.6 * (((double) T1.tap (3) + T1.tap (2)) + T2.tap (2)
                                - ((((double) A2.tap (2) + T3.tap (3)) + A4.tap (2)) + T4.tap (2)));

    // The tank cannot run away with these gains; a NaN from outside, or a state gone wild all the
    // same, clears the network instead of circulating, and the sample that shows it is not sent
    // out. Every stored value reaches a tap or a half's output before it can reach the output.
    feedbackToRight = smoothedDecay * oL;
    feedbackToLeft = smoothedDecay * oR;
    if (quoxIsBlownUp (oL) || quoxIsBlownUp (oR) || quoxIsBlownUp (q) || quoxIsBlownUp ((float) tankL)
        || quoxIsBlownUp ((float) tankR) || quoxIsBlownUp (feedbackToLeft) || quoxIsBlownUp (feedbackToRight))
    {
        clearState();
        wetL = xL * (1.0f - smoothedSize);
        wetR = xR * (1.0f - smoothedSize);
        return;
    }

    wetL = xL + smoothedSize * ((float) tankL - xL);
    wetR = xR + smoothedSize * ((float) tankR - xR);
}
