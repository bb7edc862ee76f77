/*
 * Plays notes through a whole processor whose sampler was handed a generated sample, then checks
 * the rendered sound or the state left in the voice. makeSample builds the sample;
 * samplerProcessor publishes it and renders one block so that it is taken over before any note
 * arrives. Later changes to the sound or its loop are likewise read back only after another block.
 * The tests of zero crossings and of copying use a QUOXSamplerSound by itself.
 */
#include "engine/voice/CQUOXXperience.h"
#include "engine/voice/VoiceRenderHarness.h"

#include <gtest/gtest.h>

using namespace VoiceRenderHarness;

namespace
{
// A sample of `length` samples of a slow ramp at `rate`, with an optional loop.
std::unique_ptr<QUOXSamplerSound> makeSample (int length, double rate, int root, bool loop = false, int loopStart = 0, int loopEnd = 0)
{
    auto s = std::make_unique<QUOXSamplerSound>();
    s->data.setSize (1, length);
    for (int i = 0; i < length; ++i)
        s->data.setSample (0, i, std::sin ((float) i * 0.05f) * 0.5f);
    s->editedData.makeCopyOf (s->data);
    s->sourceSampleRate = rate;
    s->midiRootNote = root;
    s->midiNotes.setRange (0, 128, true);
    // At 48000 Hz these come to 5 samples (4.8 rounded) and 240 samples, so both lengths stay the
    // same in time at other source rates.
    s->attackSamples = (int) std::round (rate * 0.0001);
    s->releaseSamples = (int) std::round (rate * 0.005);
    s->hasLoop = loop;
    s->loopStart = loopStart;
    s->loopEnd = loopEnd;
    // Works from editedData, so it has to come after the copy above.
    s->buildZeroCrossings();
    return s;
}

// Oscillator A is switched off so that it adds nothing to what the tests measure. The sample is
// moved in, so a test that wants other audio in it must write that before this call.
std::unique_ptr<QUOXAudioProcessor> samplerProcessor (std::unique_ptr<QUOXSamplerSound> sample)
{
    auto p = makeProcessor();
    p->setParameterText ("m_bSamplerOnOff", "On", false);
    p->setParameterText ("m_bOscOnOff_OscA", "Off", false);
    p->setParameterText ("m_uSamplerRouting1", "Master", false);
    p->engine.poly.synthesiser.sounds.front()->publishSound (std::move (sample));
    render (*p, {}, 512); // the hand-over happens at the end of a block
    return p;
}

// Falls back to voice 0 when no voice is active, so a test can still read what a finished note
// left behind. The result alone does not prove that a voice is playing.
CQUOXSingleNote& firstActive (QUOXAudioProcessor& p)
{
    for (auto* v : p.engine.poly.singleNotes)
        if (v->isVoiceActive())
            return *v;
    return *p.engine.poly.singleNotes[0];
}
} // namespace

TEST (CQUOXSingleNoteSampler, PlaybackRatioFollowsKeyTracking)
{
    struct Case
    {
        bool keytrack;
        int note;
        double expected; // x source rate / voice rate
    };
    // With the root at 60, note 72 gives 2^(12/12) = 2, and the 44100 Hz source in a 48000 Hz
    // voice brings the ratio to 1.8375. Without key tracking both notes give 0.91875.
    const Case cases[] = { { true, 72, 2.0 }, { true, 60, 1.0 }, { true, 48, 0.5 }, { false, 72, 1.0 }, { false, 30, 1.0 } };
    for (const auto& c : cases)
    {
        auto p = samplerProcessor (makeSample (48000, 44100.0, 60));
        p->setParameterText ("m_bSamplerKeytrack", c.keytrack ? "On" : "Off", false);
        render (*p, { on (0, c.note) }, 512);
        // Master tune 440 enters as 440 x 0.0022727272, 1 within 1e-7.
        EXPECT_NEAR (firstActive (*p).samplerRatio, c.expected * 44100.0 / 48000.0, 1.0e-5) << c.note << " " << c.keytrack;
    }
}

TEST (CQUOXSingleNoteSampler, OneShotEndsAndIsRemoved)
{
    auto p = samplerProcessor (makeSample (2000, 48000.0, 60));
    const auto out = render (*p, { on (0, 60) }, 4096);
    // At ratio 1 the 2000 samples are used up after about 2000 output samples; the gap from 1500
    // to 2100 keeps the exact end out of both measurements.
    EXPECT_GT (rms (out.left, 0, 1500), 0.01);
    EXPECT_LT (rms (out.left, 2100, 4096), 1.0e-6);
    EXPECT_EQ (firstActive (*p).numSamplerEntries, 0);
}

TEST (CQUOXSingleNoteSampler, LoopKeepsPlaying)
{
    auto p = samplerProcessor (makeSample (2000, 48000.0, 60, true, 500, 1500));
    p->setParameterText ("m_bSamplerLoop", "On", false);
    const auto out = render (*p, { on (0, 60) }, 9600);
    // Without a loop the sample would have ended near 2000, so sound this late has to come from
    // repeating 500 to 1500.
    EXPECT_GT (rms (out.left, 8000, 9600), 0.01);
}

TEST (CQUOXSingleNoteSampler, ZeroLengthLoopAndGrainsNeverHang)
{
    // Loop start and end are equal: a wrap that steps back by this length would make no progress,
    // so the render returning at all is part of the check.
    auto p = samplerProcessor (makeSample (2000, 48000.0, 60, true, 700, 700));
    p->setParameterText ("m_bSamplerLoop", "On", false);
    p->setParameterText ("m_fSamplerGrainInteronset", "90", false);
    const auto out = render (*p, { on (0, 60) }, 9600);
    for (float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
    EXPECT_LE (firstActive (*p).numSamplerEntries, 1) << "a section of no length starts no grains";
}

TEST (CQUOXSingleNoteSampler, GrainsStartOnTheirGrid)
{
    auto p = samplerProcessor (makeSample (48000, 48000.0, 60));
    p->setParameterText ("m_fSamplerGrainInteronset", "2", false); // 99 ms
    p->setParameterText ("m_fSamplerGrainRandom", "0", false);
    // Starts are due at samples 0, 4752, 9504 and 14256 of the 14856 rendered, so the bound of 3
    // leaves room for one entry less.
    render (*p, { on (0, 60) }, 4752 * 3 + 600, 512);
    // The first entry plus one grain per 4752-sample interval that has passed.
    EXPECT_GE (firstActive (*p).numSamplerEntries, 3);
}

TEST (QUOXSamplerSound, ZeroCrossings)
{
    struct Case
    {
        std::vector<float> samples;
        std::vector<int> expected;
    };
    // A sign flip counts at the sample before it (0 in the first case), a passage through an exact
    // zero at the zero itself (2 there, 1 in the last case). A run of zeros has none.
    const Case cases[] = { { { 0.5f, -0.5f, 0.0f, 0.25f }, { 0, 2 } }, { { 0.0f, 0.0f, 0.0f }, {} }, { { -1.0f, 0.0f, 1.0f }, { 1 } } };
    for (const auto& c : cases)
    {
        QUOXSamplerSound s;
        s.editedData.setSize (1, (int) c.samples.size());
        for (size_t i = 0; i < c.samples.size(); ++i)
            s.editedData.setSample (0, (int) i, c.samples[i]);
        s.buildZeroCrossings();
        std::vector<int> got (s.zeroCrossings.begin(), s.zeroCrossings.end());
        EXPECT_EQ (got, c.expected);
    }
}

TEST (QUOXSamplerSound, CopyOwnsItsBuffersAndNotes)
{
    auto original = makeSample (16, 48000.0, 60);
    QUOXSamplerSound copy (*original);
    copy.data.setSample (0, 3, 9.0f);
    EXPECT_NE (original->data.getSample (0, 3), 9.0f);
    EXPECT_TRUE (copy.appliesToNote (127));
    EXPECT_FALSE (copy.appliesToNote (128));
    EXPECT_FALSE (copy.appliesToNote (-1));
}

TEST (QUOXSynthesiserSound, LoopChangeKeepsTheDataAndInvalidLoopsStayAtZero)
{
    auto p = samplerProcessor (makeSample (2000, 48000.0, 60));
    auto& sound = *p->engine.poly.synthesiser.sounds.front();
    const auto* before = sound.playingSound();
    sound.publishLoop (true, 100, 900);
    render (*p, {}, 256);
    EXPECT_EQ (sound.playingSound(), before);
    EXPECT_EQ (sound.playingSound()->loopStart, 100);
    EXPECT_EQ (sound.playingSound()->loopEnd, 900);
    // 5000 lies past the 2000 samples of data: the loop flag is kept but the end stays at 0.
    sound.publishLoop (true, 100, 5000);
    render (*p, {}, 256);
    EXPECT_TRUE (sound.playingSound()->hasLoop);
    EXPECT_EQ (sound.playingSound()->loopEnd, 0);
    // Publishing no sample silences the sampler.
    sound.publishSound (nullptr);
    render (*p, {}, 256);
    EXPECT_EQ (sound.playingSound(), nullptr);
}

TEST (CQUOXSingleNoteSampler, RootKeyChangeRetunesAtTheNextBlock)
{
    auto p = samplerProcessor (makeSample (48000, 48000.0, 60));
    p->setParameterText ("m_bSamplerKeytrack", "On", false);
    render (*p, { on (0, 72) }, 512);
    EXPECT_NEAR (firstActive (*p).samplerRatio, 2.0, 1.0e-5);
    p->setParameterText ("m_uSamplerRootKey", "c4", false);
    render (*p, {}, 1024);
    // The root is read back instead of assumed. A root of 48, for example, would need 2^(24/12) =
    // 4 for the held note 72.
    const int root = p->engine.poly.synthesiser.sounds.front()->playingSound()->midiRootNote.load();
    EXPECT_NE (root, 60);
    EXPECT_NEAR (firstActive (*p).samplerRatio, std::exp2 ((72 - root) / 12.0), 1.0e-4);
}

TEST (CQUOXSingleNoteSampler, LevelHoldsAtEveryPlaybackSpeed)
{
    // A sine whose period at the source is 100 x ratio samples: played at that ratio it is a
    // 480 Hz tone, so only the section fades could make its level depend on the speed.
    auto levelAt = [] (int ratio) {
        // At the highest ratio 200000 samples last 200000 / 21 = 9523 output samples, more than
        // the 8192 rendered, so no run meets the sample's end.
        const int length = 200000;
        auto s = makeSample (length, 48000.0 * ratio, 60);
        for (int i = 0; i < length; ++i)
            s->data.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / (100.0 * ratio)));
        s->editedData.makeCopyOf (s->data);
        auto p = samplerProcessor (std::move (s));
        const auto out = render (*p, { on (0, 60) }, 8192);
        return 20.0 * std::log10 (rms (out.left, 4000, 8000)); // 40 whole periods, after the attack
    };
    const double reference = levelAt (1);
    ASSERT_GT (reference, -40.0);
    for (int ratio = 2; ratio <= 21; ++ratio)
        EXPECT_NEAR (levelAt (ratio), reference, 0.1) << "ratio " << ratio; // dB
}

// The sample view's play marks follow the sampler switch: turned off under a playing note they are
// gone at the next block and stay gone, turned on again they come back, at any host block size.
TEST (CQUOXSingleNoteSampler, PlayMarksFollowTheSamplerSwitch)
{
    for (const int block : { 1, 64, 512 })
    {
        SCOPED_TRACE (block);
        auto p = samplerProcessor (makeSample (48000, 48000.0, 60, true, 1000, 40000));
        // OSC A keeps the voice sounding while the sampler is off.
        p->setParameterText ("m_bOscOnOff_OscA", "On", false);
        render (*p, { on (0, 60) }, 2048, block);
        auto& voice = firstActive (*p);
        ASSERT_TRUE (voice.isVoiceActive());
        EXPECT_GT (voice.shownSamplerCount.load(), 0);
        p->setParameterText ("m_bSamplerOnOff", "Off", false);
        // One block shows that the marks go, two more that nothing brings them back. Each render
        // here is exactly one block long.
        for (int k = 0; k < 3; ++k)
        {
            render (*p, {}, block, block);
            ASSERT_TRUE (voice.isVoiceActive());
            EXPECT_EQ (voice.shownSamplerCount.load(), 0) << "block " << k << " after the switch";
        }
        p->setParameterText ("m_bSamplerOnOff", "On", false);
        render (*p, {}, block, block);
        EXPECT_GT (voice.shownSamplerCount.load(), 0);
    }
}
