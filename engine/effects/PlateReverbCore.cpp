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
    if (fc == designedCutoff && oversampledRate == designedRate)
        return;
    designedCutoff = fc;
    designedRate = oversampledRate;
    cutoff = fc;
    frequency = std::min (2.0f * (float) passes * cutoff / oversampledRate, kHighestFrequencyCoefficient);

    // One pass: low += f band; high = g x - low - d band; band += f high. Written as a matrix on
    // (low, band, x) and raised to the number of passes.
    const double f = frequency, d = damping, g = inputGain;
    double m[2][3] = { { 1.0, 0.0, 0.0 }, { 0.0, 1.0, 0.0 } };
    for (int p = 0; p < passes; ++p)
    {
        double next[2][3];
        for (int c = 0; c < 3; ++c)
        {
            const double l = m[0][c] + f * m[1][c];
            const double h = (c == 2 ? g : 0.0) - l - d * m[1][c];
            next[0][c] = l;
            next[1][c] = m[1][c] + f * h;
        }
        std::copy (&next[0][0], &next[0][0] + 6, &m[0][0]);
    }
    lowFromLow = (float) m[0][0];
    lowFromBand = (float) m[0][1];
    lowFromInput = (float) m[0][2];
    bandFromLow = (float) m[1][0];
    bandFromBand = (float) m[1][1];
    bandFromInput = (float) m[1][2];
}

void PlateReverbCore::setup()
{
    controlCounter = 0;
    for (auto* unit : { &inputFilterLeft, &inputFilterRight, &dampingFilterLeft, &dampingFilterRight })
    {
        unit->oversampledRate = 4.0f * fs;
        unit->passes = 4;
        unit->designedCutoff = -1.0f; // damping, gain or passes may have been set anew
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
    updateDerivedControls();
    prepared = fs > 0.0f;
}

void PlateReverbCore::updateDerivedControls() noexcept
{
    inputCutoff = (float) ((double) C * 18400.0 + 100.0);
    dampingCutoff = (float) ((double) A * 18400.0 + 100.0);
    predelaySamples = 0.2f * PD * fs;
    const float wanted = std::isfinite (predelaySamples) ? std::trunc (predelaySamples) : 0.0f;
    predelayLength = (int) std::clamp (wanted, 0.0f, (float) predelayBuffer.size() - 1.0f);
    tankAllPass[0].coefficient = tankAllPass[2].coefficient = B;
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
    updateDerivedControls();
}

void PlateReverbCore::processSample (float xL, float xR, float& wetL, float& wetR) noexcept
{
    if (! prepared)
    {
        wetL = xL;
        wetR = xR;
        return;
    }

    // The values read below are copied into locals first: every store into a line could otherwise
    // (as far as the compiler knows) change any float member, and each would be read again.
    const float size = (float) (smoothedSize + (double) (SZ - smoothedSize) * 0.02);
    const float decay = (float) (smoothedDecay + (double) (DEC - smoothedDecay) * 0.02);
    smoothedSize = size;
    smoothedDecay = decay;

    if (controlCounter < controlInterval)
    {
        ++controlCounter;
    }
    else
    {
        controlCounter = 1;
        const float inputCorner = std::min (inputCutoff, kHighestCutoff);
        const float dampingCorner = std::min (dampingCutoff, kHighestCutoff);
        inputFilterLeft.setCutoff (inputCorner);
        inputFilterRight.setCutoff (inputCorner);
        dampingFilterLeft.setCutoff (dampingCorner);
        dampingFilterRight.setCutoff (dampingCorner);
    }

    const float diffusion = std::clamp (decay + 0.15f, 0.25f, 0.5f);
    decayDiffusion = diffusion;
    tankAllPass[1].coefficient = tankAllPass[3].coefficient = diffusion;
    const float toLeft = feedbackToLeft;
    const float toRight = feedbackToRight;

    const float bL = inputFilterLeft.process (xL);
    const float bR = inputFilterRight.process (xR);

    float* const predelay = predelayBuffer.data();
    float q = predelay[predelayIndex];
    predelay[predelayIndex] = (bL + bR) * 0.5f;
    predelayIndex = predelayIndex + 1 >= predelayLength ? 0 : predelayIndex + 1;

    for (auto& line : diffusers)
        q = line.allPass (q);

    float oL = tankAllPass[0].allPass (q + toLeft);
    oL = tankDelay[0].delay (oL);
    oL = dampingFilterLeft.process (oL);
    oL = tankAllPass[1].allPass (oL);
    oL = tankDelay[1].delay (oL);

    float oR = tankAllPass[2].allPass (q + toRight);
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
    // The tests are combined without short-circuits: one well-predicted branch per sample.
    const float nextToRight = decay * oL;
    const float nextToLeft = decay * oR;
    feedbackToRight = nextToRight;
    feedbackToLeft = nextToLeft;
    const bool blownUp = quoxIsBlownUp (oL) | quoxIsBlownUp (oR) | quoxIsBlownUp (q) | quoxIsBlownUp ((float) tankL)
                         | quoxIsBlownUp ((float) tankR) | quoxIsBlownUp (nextToLeft) | quoxIsBlownUp (nextToRight);
    if (blownUp)
    {
        clearState();
        wetL = xL * (1.0f - size);
        wetR = xR * (1.0f - size);
        return;
    }

    wetL = xL + size * ((float) tankL - xL);
    wetR = xR + size * ((float) tankR - xR);
}
