// Sampler playback of a voice: playback entries read with linear interpolation at the voice's
// ratio, looped, ping-ponged or scheduled as grains, windowed and power-normalised.
#include "engine/modulation/CQUOXSettings.h"
#include "engine/parameters/CQUOXParamState.h"
#include "engine/voice/CQUOXPoly.h"
#include "engine/voice/CQUOXSingleNote.h"

#include <cmath>

namespace
{
bool isOn (const std::atomic<float>* p) { return p->load (std::memory_order_relaxed) == 1.0f; }

// Xorshift step on a per-caller state, scaled to between 0 and about 1. A state of zero stays zero
// and yields 0 on each call, so the seed must be nonzero.
float uniform01 (uint32_t& state)
{
    uint32_t s = state;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    state = s;
    return (float) (s >> 1) * 4.656613e-10f;
}
} // namespace

// Clearing fadingIn stops the gain from rising, so each fade-out runs down from the level reached
// so far. An entry released while its gain is still 0 is dropped by the compaction that ends
// renderSampler.
void CQUOXSingleNote::releaseAllSamplerEntries()
{
    for (int i = 0; i < numSamplerEntries; ++i)
    {
        samplerEntries[i].fadingIn = false;
        samplerEntries[i].released = true;
    }
}

void CQUOXSingleNote::publishShownSamplerPositions (bool samplerPlays)
{
    int shown = 0;
    if (samplerPlays)
        for (int k = 0; k < numSamplerEntries && shown < kShownSamplerPositions; ++k)
        {
            const auto& e = samplerEntries[k];
            // A grain still waiting for its start reads nothing yet.
            if (e.delay <= 0.0 && e.gain > 0.0f)
                shownSamplerPositions[shown++].store (e.readPosition);
        }
    // Stored after the positions, so a reader that loads this count first finds that many slots
    // already filled. When the sampler does not play, the count is 0 and older positions are
    // ignored.
    shownSamplerCount.store (shown);
}

// Appends one entry, or does nothing when there is no sound, no sample data or no free slot. It
// reads samplerRatio as last computed, so the ratio has to be set before an entry with an attack
// is started.
void CQUOXSingleNote::startSamplerPlayback (int delaySamples, float detune)
{
    auto* sample = poly->synthesiser.sounds.empty() ? nullptr : poly->synthesiser.sounds.front()->playingSound();
    if (sample == nullptr || ! sample->hasSamples() || numSamplerEntries >= kMaxSamplerEntries)
        return;
    auto& P = *settings->m_paramState;
    const double startPosition = isOn (P.m_bSamplerLoopOnly) && sample->hasLoop ? (double) sample->loopStart : 0.0;
    sample->playbackStarted = true;
    poly->synthesiser.sounds.front()->playbackStarted.store (true, std::memory_order_relaxed);

    auto& e = samplerEntries[numSamplerEntries++];
    e = SamplerPlaybackEntry();
    e.position = e.sectionStart = startPosition;
    e.detune = detune;
    e.delay = delaySamples;
    if (sample->attackSamples > 0)
    {
        e.gain = 0.0f;
        e.fadingIn = true;
        // The attack length is counted in source samples while the gain steps once per output
        // sample, hence the ratio: 1000 attack samples at ratio 2 fade in over 500 output samples.
        e.fadeInIncrement = (float) (samplerRatio / sample->attackSamples);
    }
    // The release is counted in output samples and does not scale with the ratio. With no release
    // length, the step of -1 ends a full-gain entry on its next rendered sample.
    e.fadeOutIncrement = sample->releaseSamples > 0 ? -1.0f / (float) sample->releaseSamples : -1.0f;
}

// Moves the pitch and cents ramps, and the glide if portamento is on, one step per call. Call it
// at most once per output sample, or the ramps run too fast. The result is also left in
// samplerRatio, which the other sampler methods read.
double CQUOXSingleNote::samplerPlaybackRatio (const QUOXSamplerSound& sound, bool retarget)
{
    auto& P = *settings->m_paramState;
    const float pm = samplerPitchModRamp.next();
    const float c = samplerCentsRamp.next();
    // A bend value of 1 is the centre. With a range of 2, a value of 1.5 gives exp2(1/12), one
    // semitone up.
    float g = settings->m_bGlobalPitchBendCentred.load()
                  ? 1.0f
                  : std::exp2 ((settings->m_fGlobalPitchBend.load() - 1.0f) * (float) settings->m_iBendRange.load() / 12.0f);
    g *= bendFactor;
    const double rate = juce::jmax (1.0, (double) settings->m_iSampleRate);
    const double source = std::trunc (sound.sourceSampleRate);
    const int root = sound.midiRootNote.load();
    if (! isOn (P.m_bSamplerKeytrack))
    {
        // Without key tracking the sample sounds as if note 60 were played, whatever the real
        // note, and glide and master tune have no part. A root of 48 doubles the speed.
        samplerRatio = std::exp2 ((60.0 - root) / 12.0 + c / 1200.0) * (1.0 + pm) * g * source / rate;
        return samplerRatio;
    }
    double x;
    if (P.m_fPortamento->load() == 0.0f || retarget)
    {
        x = (samplerNote - root) / 12.0;
        // A finished glide takes the new pitch at once, while one still running is only
        // redirected, so the pitch does not jump in mid-glide.
        if (samplerGlide.stepsLeft <= 0)
            samplerGlide.jump ((float) x);
        else
            samplerGlide.setTarget ((float) x);
    }
    if (P.m_fPortamento->load() > 0.0f)
        x = samplerGlide.next();
    else
        x = (samplerNote - root) / 12.0;
    // x is in octaves and the cents are converted to match. The master tune factor is about 1 at a
    // setting of 440.
    samplerRatio = std::exp2 (x + c / 1200.0) * (1.0 + pm) * (P.m_fMasterTune->load() * 0.0022727272) * source * g / rate;
    return samplerRatio;
}

// Renders n samples in stages: set ramp targets, schedule grains, mix the entries sample by
// sample, then drop the finished ones. Entries and grainCountdown carry over to the next call, so
// a block may be split into sub-blocks.
void CQUOXSingleNote::renderSampler (RoutingBuffers& buffers, int startSample, int n)
{
    auto& P = *settings->m_paramState;
    const ModMatrixPosition at { voiceNumber, startSample };
    auto value = [&] (std::atomic<float>* p, int destination) {
        return settings->getParameterValueWithMatrixModulation (p, destination, &at, nullptr);
    };
    const float pitch = settings->m_bDestinationModulated[1].load() ? value (P.m_fPitchMod, 1) * 0.01f : 0.0f;
    const float cents = value (P.m_fSamplerCents, 75);
    // On the first block the ramps start at their targets, since otherwise the note would begin
    // with a sweep from old values.
    if (firstBlock)
    {
        samplerPitchModRamp.jump (pitch);
        samplerCentsRamp.jump (cents);
    }
    else
    {
        samplerPitchModRamp.setTarget (pitch);
        samplerCentsRamp.setTarget (cents);
    }

    auto* sound = poly->synthesiser.sounds.empty() ? nullptr : poly->synthesiser.sounds.front()->playingSound();
    if (sound == nullptr || ! sound->hasSamples())
        return;

    const int length = sound->data.getNumSamples();
    const int sectionLength = sound->sectionLength();
    const float interonset = value (P.m_fSamplerGrainInteronset, 203);
    const float randomness = value (P.m_fSamplerGrainRandom, 204);
    const float shape = value (P.m_fSamplerGrainShape, 205);
    const float range = value (P.m_fSamplerLoopRange, 78);
    const int fs = settings->m_iSampleRate;

    // Values above 1 turn on grains. At 1 or below, entries after the first are released, which
    // leaves a single playback once the grains have faded.
    if (interonset > 1.0f)
    {
        // A higher setting means denser grains: at 48000 Hz, 2 gives about 4752 samples between
        // starts and 100 gives about 48. The floor of 10 also covers settings that make the
        // product negative.
        const int interval = juce::jmax (10, (int) ((0.101f - 0.001f * interonset) * (float) fs));
        // A section of no length (a loop that ends where it starts) allows no grains at all.
        const int maxEntries = sectionLength > 0 ? juce::jmin (kMaxSamplerEntries, (int) (20000.0 / std::sqrt ((double) sectionLength))) : 0;
        int offset = 0;
        bool first = true;
        // grainCountdown holds the samples elapsed but not yet used for grains. Any remainder
        // stays for the next call, so spacing does not depend on the block size.
        while (grainCountdown > interval)
        {
            grainCountdown -= interval;
            // The cap shrinks with section length: 40000 samples allow at most 100 entries. Time
            // is used up even when no grain fits, so no burst follows once slots free up.
            if (numSamplerEntries < maxEntries)
            {
                const float r1 = uniform01 (randomState), r2 = uniform01 (randomState);
                // The first grain starts at once and later ones near their multiple of the
                // interval. A randomness of 100 shifts them by up to 500 samples either way, but
                // never to less than a tenth of the offset or 10 samples.
                const int delay = first ? 0
                                        : juce::jmax (10, (int) juce::jmax ((float) (offset + (int) ((r1 - 0.5f) * randomness * 10.0f)),
                                                                            0.1f * (float) offset));
                startSamplerPlayback (delay, (r2 - 0.5f) * randomness * 0.001f);
                first = false;
            }
            offset += interval;
        }
        grainCountdown += n;
    }
    else
        for (int i = 1; i < numSamplerEntries; ++i)
            samplerEntries[i].released = true;

    const bool loop = isOn (P.m_bSamplerLoop), loopOnly = isOn (P.m_bSamplerLoopOnly), pingpong = isOn (P.m_bSamplerLoopPingpong);
    const bool looping = loop || loopOnly || pingpong;
    // With ping-pong or loop-only set but the plain loop off, the section is not repeated
    // endlessly: loop-only ends after one pass, ping-pong after one pass forward and one back.
    const bool wrapAllowed = loop || ! (pingpong || loopOnly);
    const int len1 = length - 1;
    const int rangeEnd = (int) (range * 0.01f * (float) len1);
    const float shapeFactor = shape * 0.01f * 0.5f;
    const double s0 = sound->loopStart;
    const float* ch0 = sound->data.getReadPointer (0);
    const float* ch1 = sound->data.getNumChannels() > 1 ? sound->data.getReadPointer (1) : ch0;

    // Reads the modulated range at the sample where an entry wraps, so a change of loop length
    // takes effect between passes. A loop from 1000 to 5000 at range 50 ends at 3000.
    auto freshSectionEnd = [&] (int sample) {
        const ModMatrixPosition here { voiceNumber, sample };
        const double q = settings->getParameterValueWithMatrixModulation (P.m_fSamplerLoopRange, 78, &here, nullptr) * 0.01;
        return sound->hasLoop ? (int) (q * (sound->loopEnd - s0) + s0) : (int) (q * len1);
    };

    float* outLeft = buffers.perVoiceSamplerBuffers[(size_t) voiceNumber].getWritePointer (0, startSample);
    float* outRight = buffers.perVoiceSamplerBuffers[(size_t) voiceNumber].getWritePointer (1, startSample);
    for (int i = 0; i < n; ++i)
    {
        float sumLeft = 0.0f, sumRight = 0.0f, weight = 0.0f;
        for (int k = 0; k < numSamplerEntries; ++k)
        {
            auto& e = samplerEntries[k];
            e.ratio = samplerRatio;
            // -1 marks an end not yet chosen.
            if (e.sectionEnd == -1)
                e.sectionEnd = sound->hasLoop ? (int) (s0 + range * 0.01 * (sound->loopEnd - s0)) : rangeEnd;
            if (e.delay > 0.0)
            {
                e.delay -= 1.0;
                continue;
            }
            if (! looping)
                e.sectionEnd = len1;
            const double end = e.sectionEnd;
            // x0 is the shortest fade: 20, or a tenth of the section's playing time if the section
            // lasts under 200 output samples. At ratio 1, a section of 100 gives 10.
            const double x0 = samplerRatio * 200.0 > end - s0 ? std::trunc ((end - s0) * 0.1 / samplerRatio) : 20.0;
            // Shape widens the fade from x0 towards half the section. For a section from 0 to 1000
            // at ratio 1, shape 0 gives 20 and shape 100 gives 510.
            const double x = (end - (e.sectionStart + x0)) * shapeFactor + x0;
            const int w = (int) x;
            const double a = juce::jmin ((double) len1, e.inLoop ? s0 + w : e.sectionStart + w);
            // The end fade starts at b, never before the start fade ends at a. With w at 510, end
            // - w would be 490, so b becomes 510.
            const double b = juce::jmax (a, juce::jmax (0.0, end - w));

            bool contributes = true;
            if (looping && e.position > e.sectionEnd)
            {
                if (wrapAllowed)
                {
                    e.inLoop = true;
                    if (pingpong)
                        e.reversed = ! e.reversed;
                }
                else if (! pingpong)
                    e.released = e.inLoop = true;
                else
                {
                    // Position runs upwards in both directions, so reaching the end while reversed
                    // means the backward pass is complete.
                    if (e.reversed)
                        e.released = true;
                    e.inLoop = true;
                    e.reversed = ! e.reversed;
                }
                if (! e.released)
                {
                    // Keeping the fraction avoids a small timing jump at the loop point: 5000.4
                    // with a loop start of 1000 becomes 1000.4. Released entries are not wrapped
                    // and run on until the fade or the end of the data silences them.
                    e.position = s0 + (e.position - std::trunc (e.position));
                    e.sectionEnd = freshSectionEnd (startSample + i);
                }
            }
            if (e.position > len1)
            {
                if (e.released)
                    e.gain = 0.0f;
                else if (looping)
                {
                    e.inLoop = true;
                    e.position -= std::trunc (e.position);
                    if (pingpong)
                        e.reversed = ! e.reversed;
                    e.sectionEnd = freshSectionEnd (startSample + i);
                }
                else
                {
                    e.gain = 0.0f;
                    // Needed besides the zero gain, because an entry still fading in would
                    // otherwise be kept by the compaction below.
                    e.released = true;
                }
                if (e.gain <= 0.0f)
                    contributes = false;
            }

            float left = 0.0f, right = 0.0f;
            if (contributes)
            {
                // The backward pass mirrors the position within the section: in a loop from 1000
                // to 5000, position 1200 reads 4800.
                e.readPosition = pingpong && e.reversed ? s0 + e.sectionEnd - e.position : e.position;
                const double rp = juce::jlimit (0.0, (double) len1, e.readPosition);
                const int idx = (int) rp;
                // The last sample has no right neighbour to interpolate with, so it is used
                // directly.
                if (idx < len1)
                {
                    const float f = (float) (rp - idx);
                    left = f * ch0[idx + 1] + (1.0f - f) * ch0[idx];
                    right = f * ch1[idx + 1] + (1.0f - f) * ch1[idx];
                }
                else
                {
                    left = ch0[len1];
                    right = ch1[len1];
                }
                left *= e.gainLeft;
                right *= e.gainRight;

                if (e.fadingIn)
                {
                    left *= e.gain;
                    right *= e.gain;
                    e.gain += e.fadeInIncrement;
                    if (e.gain >= 1.0f)
                    {
                        e.gain = 1.0f;
                        e.fadingIn = false;
                    }
                }
                if (e.released)
                {
                    // Taken before the step, so the fade begins at the gain already reached.
                    const float g = e.gain;
                    e.gain += e.fadeOutIncrement;
                    if (e.gain <= 0.0f)
                        contributes = false;
                    left *= g;
                    right *= g;
                }
                // A window of no width (a section too short to fade) leaves the sample as it is.
                if (contributes && w >= 1)
                {
                    // With w 20, a 20 and b 980, position 990 gives 0.5 and position 5 gives 0.25.
                    // The unmirrored position is used, so backward passes fade in and out alike.
                    if (e.position > b)
                        e.window = juce::jlimit (0.0f, 1.0f, (float) ((b + w - e.position) / w));
                    else if (e.position < a)
                        e.window = juce::jlimit (0.0f, 1.0f, (float) ((w - a + e.position) / w));
                    else
                        e.window = 1.0f; // past the start fade: its last value depended on the speed
                    left *= e.window;
                    right *= e.window;
                }
                if (! contributes)
                    left = right = 0.0f;
            }
            // Only the first entry steps the shared ramps, so their speed does not grow with the
            // number of grains. The new ratio moves this entry and those after it.
            if (k == 0)
                samplerPlaybackRatio (*sound, false);
            e.position += samplerRatio + e.detune;
            sumLeft += left;
            sumRight += right;
            weight += e.window * juce::jmax (0.0f, e.gain);
        }
        // Four entries at full level weigh 4 and are halved. Weights of 1 or less are left alone,
        // so a lone fading entry is not boosted back up.
        if (weight > 1.0f)
        {
            const float norm = 1.0f / std::sqrt (weight);
            sumLeft *= norm;
            sumRight *= norm;
        }
        // Adds to the buffer, so whatever it held before remains in the output.
        outLeft[i] += sumLeft;
        outRight[i] += sumRight;
    }

    sound->playbackStarted = true;
    poly->synthesiser.sounds.front()->playbackStarted.store (true, std::memory_order_relaxed);
    int kept = 0;
    for (int k = 0; k < numSamplerEntries; ++k)
    {
        // An entry still waiting for its start (a grain delayed past this sub-block) is kept.
        const auto& e = samplerEntries[k];
        // Survivors move down in order, so the oldest remaining entry takes index 0, the one that
        // drives the ratio and is spared when grains are off.
        if (e.gain > 0.0f || (e.delay > 0.0 && ! e.released) || (e.fadingIn && ! e.released))
            samplerEntries[kept++] = e;
    }
    numSamplerEntries = kept;
}
