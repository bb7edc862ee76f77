#include "engine/effects/PlateReverbCore.h"

#include "engine/dsp/QUOXBlowUpGuard.h"
#include "engine/dsp/QUOXSimd.h"

#include <algorithm>
#include <cmath>

namespace
{
// The filters' corners stop here; the network was tuned for it.
constexpr float kHighestCutoff = 18000.0f;
// The four-pass state-variable filter is stable only while its frequency coefficient stays well
// below 1; at low sample rates the 18 kHz corner would exceed that, so it is held back.
constexpr float kHighestFrequencyCoefficient = 0.9f;

// One step of the size and decay followers.
float smoothed (float value, float target) noexcept
{
    return (float) (value + (double) (target - value) * 0.02);
}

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
    const float size = smoothed (smoothedSize, SZ);
    const float decay = smoothed (smoothedDecay, DEC);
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

namespace
{
// Splits a run of count samples of a ring of the given length, starting at position, into
// pieces that do not wrap; body (first buffer index, first sample, samples) runs on each. Returns
// the position after the run, stepped as the lines step (a position at or past the length, or a
// length of 0, goes to 0 after one sample).
template <typename Body>
int forEachPiece (int position, int length, int count, Body&& body) noexcept
{
    for (int j = 0; j < count;)
    {
        const int span = position < length ? std::min (count - j, length - position) : 1;
        body (position, j, span);
        j += span;
        position += span;
        if (position >= length)
            position = 0;
    }
    return position;
}

// One all-pass line over a run of samples, as Line::allPass on each in turn (in and out may be
// the same array). The value each sample stores goes to stored; the coefficient is the line's,
// or one per sample.
void allPassRun (PlateReverbCore::Line& line, const float* in, float* out, float* stored, int count,
                 const float* coefficients) noexcept
{
    float* const buffer = line.buffer.data();
    const float fixed = line.coefficient;
    line.position = forEachPiece (line.position, line.length, count, [&] (int at, int first, int span) {
        float* const slot = buffer + at;
        for (int j = 0; j < span; ++j)
        {
            const float c = coefficients != nullptr ? coefficients[first + j] : fixed;
            const float x = in[first + j];
            const float y = slot[j] - c * x;
            const float v = x + c * y;
            slot[j] = v;
            stored[first + j] = v;
            out[first + j] = y;
        }
    });
}

// One delay line over a run, as Line::delay on each in turn; what it stores is its input.
void delayRun (PlateReverbCore::Line& line, const float* in, float* out, int count) noexcept
{
    float* const buffer = line.buffer.data();
    line.position = forEachPiece (line.position, line.length, count, [&] (int at, int first, int span) {
        float* const slot = buffer + at;
        for (int j = 0; j < span; ++j)
        {
            out[first + j] = slot[j];
            slot[j] = in[first + j];
        }
    });
}

// The values a line holds from a position on over a run, before the run stores anything.
void readRun (const PlateReverbCore::Line& line, int position, float* values, int count) noexcept
{
    const float* const buffer = line.buffer.data();
    forEachPiece (position, line.length, count, [&] (int at, int first, int span) {
        std::copy (buffer + at, buffer + at + span, values + first);
    });
}

// A tap read after sample j's step shows the value stored `distance` samples before j: for the
// first `distance` samples of a run that is in the buffer before the run stores anything, after
// that it is the run's own stored value.
int tapDistance (const PlateReverbCore::Line& line, int tap) noexcept
{
    return std::max (line.length, 1) - 1 - line.tapOffset[tap];
}

void gatherTap (const PlateReverbCore::Line& line, int tap, float* values, int count) noexcept
{
    const int length = line.length;
    int index = line.position + 1 >= length ? 0 : line.position + 1;
    index += line.tapOffset[tap];
    if (index >= length && length > 0)
        index -= length;
    readRun (line, index, values, std::min (count, tapDistance (line, tap)));
}

void completeTap (const PlateReverbCore::Line& line, int tap, const float* stored, float* values, int count) noexcept
{
    const int distance = tapDistance (line, tap);
    for (int j = distance; j < count; ++j)
        values[j] = stored[j - distance];
}

// The four state-variable units over a run, their states in locals: the input filters on the
// chunk's input, the damping filters on what tank delays 1 and 3 give (in place). The four
// recursions are independent and overlap.
void stateVariableRun (PlateReverbCore& core, const float* inL, const float* inR, float* outL, float* outR,
                       float* dampL, float* dampR, int count) noexcept
{
    PlateReverbCore::StateVariable a = core.inputFilterLeft, b = core.inputFilterRight;
    PlateReverbCore::StateVariable c = core.dampingFilterLeft, d = core.dampingFilterRight;
    for (int j = 0; j < count; ++j)
    {
        const float ya = a.process (inL[j]);
        const float yb = b.process (inR[j]);
        const float yc = c.process (dampL[j]);
        const float yd = d.process (dampR[j]);
        outL[j] = ya;
        outR[j] = yb;
        dampL[j] = yc;
        dampR[j] = yd;
    }
    for (auto [unit, run] : { std::pair { &core.inputFilterLeft, &a }, std::pair { &core.inputFilterRight, &b },
                              std::pair { &core.dampingFilterLeft, &c }, std::pair { &core.dampingFilterRight, &d } })
    {
        unit->low = run->low;
        unit->band = run->band;
    }
}

bool designedFor (const PlateReverbCore::StateVariable& unit, float corner) noexcept
{
    return corner == unit.designedCutoff && unit.oversampledRate == unit.designedRate;
}

// The control counter after that many samples (their control steps have been taken).
int countedOn (int counter, int interval, int samples) noexcept
{
    for (int k = 0; k < samples; ++k)
        counter = counter < interval ? counter + 1 : 1;
    return counter;
}

int stepped (int position, int length, int steps) noexcept
{
    for (int k = 0; k < steps; ++k)
        position = position + 1 >= length ? 0 : position + 1;
    return position;
}
} // namespace

void PlateReverbCore::processBlock (const float* xL, const float* xR, float* wetL, float* wetR, int numSamples) noexcept
{
    if (! prepared)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            wetL[i] = xL[i];
            wetR[i] = xR[i];
        }
        return;
    }
    // A short run (a small host block) costs less sample by sample: a chunk's set-up (line
    // reads, tap gathers, the filters' states) is worth it only from about sixteen samples on.
    // Both give the same samples.
    if (numSamples < kShortestChunk)
    {
        for (int i = 0; i < numSamples; ++i)
            processSample (xL[i], xR[i], wetL[i], wetR[i]);
        return;
    }
    for (int i = 0; i < numSamples;)
        i += processChunk (xL + i, xR + i, wetL + i, wetR + i, numSamples - i);
}

int PlateReverbCore::processChunk (const float* xL, const float* xR, float* wetL, float* wetR, int count) noexcept
{
    // The halves feed each other through their last delays: in a chunk no longer than those,
    // every value fed back was stored before the chunk, and each stage can run on its own.
    count = std::min ({ count, kChunk, std::max (tankDelay[0].length, 1), std::max (tankDelay[1].length, 1),
                        std::max (tankDelay[2].length, 1), std::max (tankDelay[3].length, 1) });

    // The smoothing and control steps first. A control step that gives the filters new
    // coefficients ends the chunk before it, unless it is the chunk's first sample.
    float inL[kChunk], inR[kChunk], size[kChunk], decay[kChunk], diffusion[kChunk];
    const float inputCorner = std::min (inputCutoff, kHighestCutoff);
    const float dampingCorner = std::min (dampingCutoff, kHighestCutoff);
    const int startCounter = controlCounter;
    int n = 0;
    for (int counter = startCounter; n < count;)
    {
        if (counter < controlInterval)
        {
            // The samples up to the next control step only count.
            const int steps = std::min (count - n, controlInterval - counter);
            counter += steps;
            n += steps;
            continue;
        }
        const bool unchanged = designedFor (inputFilterLeft, inputCorner) && designedFor (inputFilterRight, inputCorner)
                               && designedFor (dampingFilterLeft, dampingCorner) && designedFor (dampingFilterRight, dampingCorner);
        if (! unchanged && n > 0)
            break;
        counter = 1;
        inputFilterLeft.setCutoff (inputCorner);
        inputFilterRight.setCutoff (inputCorner);
        dampingFilterLeft.setCutoff (dampingCorner);
        dampingFilterRight.setCutoff (dampingCorner);
        ++n;
    }
    count = n;

    // A follower that a step leaves where it is stays there: the step depends on nothing else.
    float smoothSize = smoothedSize, smoothDecay = smoothedDecay;
    if (smoothed (smoothSize, SZ) == smoothSize)
        std::fill (size, size + count, smoothSize);
    else
        for (int j = 0; j < count; ++j)
            size[j] = smoothSize = smoothed (smoothSize, SZ);
    if (smoothed (smoothDecay, DEC) == smoothDecay)
    {
        std::fill (decay, decay + count, smoothDecay);
        std::fill (diffusion, diffusion + count, std::clamp (smoothDecay + 0.15f, 0.25f, 0.5f));
    }
    else
    {
        for (int j = 0; j < count; ++j)
        {
            decay[j] = smoothDecay = smoothed (smoothDecay, DEC);
            diffusion[j] = std::clamp (smoothDecay + 0.15f, 0.25f, 0.5f);
        }
    }
    std::copy (xL, xL + count, inL);
    std::copy (xR, xR + count, inR);

    int startPositions[12];
    for (int k = 0; k < 4; ++k)
    {
        startPositions[k] = diffusers[k].position;
        startPositions[4 + k] = tankAllPass[k].position;
        startPositions[8 + k] = tankDelay[k].position;
    }
    const int startPredelay = predelayIndex;

    // What every tank delay gives in the chunk was stored before it. The damping filters take
    // delays 1 and 3 at once, beside the input filters.
    float q[kChunk], scratch[kChunk], spare[kChunk], leftMid[kChunk], rightMid[kChunk];
    float oL[kChunk], oR[kChunk], left[kChunk], right[kChunk];
    readRun (tankDelay[0], tankDelay[0].position, leftMid, count);
    readRun (tankDelay[2], tankDelay[2].position, rightMid, count);
    readRun (tankDelay[1], tankDelay[1].position, oL, count);
    readRun (tankDelay[3], tankDelay[3].position, oR, count);
    stateVariableRun (*this, inL, inR, scratch, spare, leftMid, rightMid, count);

    // Predelay, diffusers.
    {
        float* const predelay = predelayBuffer.data();
        predelayIndex = forEachPiece (predelayIndex, predelayLength, count, [&] (int at, int first, int span) {
            for (int j = 0; j < span; ++j)
            {
                q[first + j] = predelay[at + j];
                predelay[at + j] = (scratch[first + j] + spare[first + j]) * 0.5f;
            }
        });
    }
    for (auto& line : diffusers)
        allPassRun (line, q, q, scratch, count, nullptr);

    // The halves' outputs were stored before the chunk; each half's input takes the other's
    // output of the sample before.
    left[0] = q[0] + feedbackToLeft;
    right[0] = q[0] + feedbackToRight;
    for (int j = 1; j < count; ++j)
    {
        left[j] = q[j] + decay[j - 1] * oR[j - 1];
        right[j] = q[j] + decay[j - 1] * oL[j - 1];
    }

    // The output taps, as far as the buffers hold them, before the halves store anything.
    struct Tap
    {
        Line* line;
        int tap;
    };
    const Tap taps[14] = { { &tankDelay[0], 1 }, { &tankDelay[0], 2 },   { &tankDelay[0], 3 },   { &tankDelay[1], 1 },
                           { &tankDelay[1], 2 }, { &tankDelay[2], 1 },   { &tankDelay[2], 2 },   { &tankDelay[2], 3 },
                           { &tankDelay[3], 1 }, { &tankDelay[3], 2 },   { &tankAllPass[1], 1 }, { &tankAllPass[1], 2 },
                           { &tankAllPass[3], 1 }, { &tankAllPass[3], 2 } };
    float tapValues[14][kChunk];
    for (int t = 0; t < 14; ++t)
        gatherTap (*taps[t].line, taps[t].tap, tapValues[t], count);

    // left and right become what tank delays 1 and 3 store, leftMid and rightMid what 2 and 4 do.
    float storedA2[kChunk], storedA4[kChunk];
    allPassRun (tankAllPass[0], left, left, scratch, count, nullptr);
    allPassRun (tankAllPass[2], right, right, scratch, count, nullptr);
    delayRun (tankDelay[0], left, scratch, count);
    delayRun (tankDelay[2], right, scratch, count);
    allPassRun (tankAllPass[1], leftMid, leftMid, storedA2, count, diffusion);
    allPassRun (tankAllPass[3], rightMid, rightMid, storedA4, count, diffusion);
    delayRun (tankDelay[1], leftMid, scratch, count);
    delayRun (tankDelay[3], rightMid, scratch, count);

    const float* stored[14] = { left, left, left, leftMid, leftMid, right, right, right, rightMid, rightMid,
                                storedA2, storedA2, storedA4, storedA4 };
    for (int t = 0; t < 14; ++t)
        completeTap (*taps[t].line, taps[t].tap, stored[t], tapValues[t], count);
    const float* T1a = tapValues[0]; const float* T1b = tapValues[1]; const float* T1c = tapValues[2];
    const float* T2a = tapValues[3]; const float* T2b = tapValues[4];
    const float* T3a = tapValues[5]; const float* T3b = tapValues[6]; const float* T3c = tapValues[7];
    const float* T4a = tapValues[8]; const float* T4b = tapValues[9];
    const float* A2a = tapValues[10]; const float* A2b = tapValues[11];
    const float* A4a = tapValues[12]; const float* A4b = tapValues[13];

    // The output taps summed in double precision, left and right side by side: the left sum
    // ((T3b + T3a) + T4a) - (((T1a + A2a) + T2a) + A4a) and the right one have the same shape.
    float tankL[kChunk], tankR[kChunk], nextToRight[kChunk], nextToLeft[kChunk];
    for (int j = 0; j < count; ++j)
    {
        using Pair = QUOXSimdPair;
        const Pair first = (Pair::fromFloats (T3b[j], T1c[j]) + Pair::fromFloats (T3a[j], T1b[j])) + Pair::fromFloats (T4a[j], T2b[j]);
        const Pair second = ((Pair::fromFloats (T1a[j], A2b[j]) + Pair::fromFloats (A2a[j], T3c[j])) + Pair::fromFloats (T2a[j], A4b[j]))
                            + Pair::fromFloats (A4a[j], T4b[j]);
        const Pair tank = Pair (0.6) * (first - second);
        tankL[j] = tank.floatLane0();
        tankR[j] = tank.floatLane1();
        nextToRight[j] = decay[j] * oL[j];
        nextToLeft[j] = decay[j] * oR[j];
    }

    // The tank cannot run away with these gains; a state gone wild all the same clears the network
    // at the first sample that shows it, as processSample does. Four samples at a time, then the
    // one that trips.
    int clean = 0;
    {
        const QUOXSimd lowest (-10.0f), highest (10.0f);
        const auto bad = [&] (const float* values) {
            const QUOXSimd v = QUOXSimd::loadUnaligned (values + clean);
            const QUOXSimd inside = QUOXSimd::greaterThan (v, lowest) & QUOXSimd::lessOrEqual (v, highest);
            return ! inside.allLanes();
        };
        while (clean + 4 <= count
               && ! (bad (oL) || bad (oR) || bad (q) || bad (tankL) || bad (tankR) || bad (nextToLeft) || bad (nextToRight)))
            clean += 4;
        while (clean < count
               && ! (quoxIsBlownUp (oL[clean]) | quoxIsBlownUp (oR[clean]) | quoxIsBlownUp (q[clean]) | quoxIsBlownUp (tankL[clean])
                     | quoxIsBlownUp (tankR[clean]) | quoxIsBlownUp (nextToLeft[clean]) | quoxIsBlownUp (nextToRight[clean])))
            ++clean;
    }
    for (int j = 0; j < clean; ++j)
    {
        wetL[j] = inL[j] + size[j] * (tankL[j] - inL[j]);
        wetR[j] = inR[j] + size[j] * (tankR[j] - inR[j]);
    }
    if (clean < count) [[unlikely]]
    {
        // The network as it stood after the tripping sample, then cleared; the next chunk starts
        // after it.
        const int j = clean;
        for (int k = 0; k < 4; ++k)
        {
            diffusers[k].position = stepped (startPositions[k], diffusers[k].length, j + 1);
            tankAllPass[k].position = stepped (startPositions[4 + k], tankAllPass[k].length, j + 1);
            tankDelay[k].position = stepped (startPositions[8 + k], tankDelay[k].length, j + 1);
        }
        predelayIndex = stepped (startPredelay, predelayLength, j + 1);
        smoothedSize = size[j];
        smoothedDecay = decay[j];
        controlCounter = countedOn (startCounter, controlInterval, j + 1);
        decayDiffusion = diffusion[j];
        tankAllPass[1].coefficient = tankAllPass[3].coefficient = diffusion[j];
        clearState();
        wetL[j] = inL[j] * (1.0f - size[j]);
        wetR[j] = inR[j] * (1.0f - size[j]);
        return j + 1;
    }

    const int last = count - 1;
    smoothedSize = size[last];
    smoothedDecay = decay[last];
    controlCounter = countedOn (startCounter, controlInterval, count);
    decayDiffusion = diffusion[last];
    tankAllPass[1].coefficient = tankAllPass[3].coefficient = diffusion[last];
    feedbackToRight = nextToRight[last];
    feedbackToLeft = nextToLeft[last];
    return count;
}
