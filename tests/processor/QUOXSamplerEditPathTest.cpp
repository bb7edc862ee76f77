// The sampler editor's road: it edits a copy of its own and hands it back as a new sound; loop
// changes reach what plays and what a save writes.
#include "QUOXPatchTestSupport.h"

using namespace QUOXPatchTestSupport;

namespace
{
// The sample length in frames. The rig's sample is expected to loop from 10 to 990, which is
// kLength - 10.
constexpr int kLength = 1000;

// Returns the sound the engine holds at this moment. The tests compare this pointer across
// rendered blocks to tell a swapped sound from one changed in place.
QUOXSamplerSound* playing (QUOXAudioProcessor& processor)
{
    return processor.engine.poly.synthesiser.sounds.front()->playingSound();
}

// Goes through the patch XML, so the tests read what a save would write and not the processor's
// live values.
juce::ValueTree savedSampleTree (QUOXAudioProcessor& processor)
{
    const auto state = juce::ValueTree::fromXml (*processor.createPatchXML());
    return state.getChildWithName (QUOXPatchFormat::kChunkData).getChildWithName (QUOXSampleTree::kTreeType);
}

struct SampleRig
{
    SampleRig()
    {
        processor.prepareToPlay (48000.0, 256);
        processor.setSamplerSound (makeSample (2, kLength));
        // A new sound is taken over only when a block is rendered, so without this one playing
        // would not yet return the sample.
        renderBlocks (processor, 1, 256);
    }
    QUOXAudioProcessor processor;
};

// Compares the samples bit by bit. Channel and frame counts are checked first, because memcmp
// would otherwise read past the shorter buffer.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (QUOXSamplerEditPath, TheEditorsCopyIsItsOwnAndAPublishedEditPlaysAtTheNextBlock)
{
    SampleRig rig;
    auto& p = rig.processor;
    auto* before = playing (p);
    ASSERT_NE (before, nullptr);
    juce::AudioBuffer<float> played;
    // A deep copy of the samples, kept as the reference that shows whether later edits leak into
    // the sound being played.
    played.makeCopyOf (before->data);

    auto copy = p.copySamplerSoundForEditing();
    ASSERT_NE (copy, nullptr);
    EXPECT_TRUE (sameSamples (copy->editedData, before->data));
    EXPECT_NE (copy->editedData.getReadPointer (0), before->data.getReadPointer (0)) << "the copy shares no samples";
    EXPECT_FALSE (copy->zeroCrossings.isEmpty());
    EXPECT_TRUE (copy->editedHasLoop);
    EXPECT_EQ (copy->editedLoopStart, 10);
    EXPECT_EQ (copy->editedLoopEnd, kLength - 10);

    // The editor cuts, scales and loops its copy as it likes.
    copy->editedData.setSize (2, 600, true);
    copy->editedData.applyGain (0.5f);
    copy->editedLoopStart = 20;
    copy->editedLoopEnd = 500;
    EXPECT_TRUE (sameSamples (before->data, played)) << "editing the copy leaves the played sound alone";

    p.publishEditedSamplerSound (*copy);
    EXPECT_EQ (playing (p), before) << "the new sound waits for the end of a block";
    EXPECT_TRUE (sameSamples (before->data, played));
    renderBlocks (p, 1, 256);

    auto* after = playing (p);
    ASSERT_NE (after, nullptr);
    // From here on the old sound is only compared by address and not read, since the processor may
    // have let go of it after the swap.
    EXPECT_NE (after, before);
    EXPECT_TRUE (sameSamples (after->data, copy->editedData));
    EXPECT_EQ (after->loopStart, 20);
    EXPECT_EQ (after->loopEnd, 500);
    EXPECT_EQ (copy->editedData.getNumSamples(), 600) << "the editor keeps its copy";

    const auto saved = p.getSamplerSound();
    EXPECT_TRUE (sameSamples (saved->data, copy->editedData)) << "a save writes the edit";
    EXPECT_EQ (saved->loopEnd, 500);
}

// Follows one loop change to three places: the sound being played, the saved sample tree and a
// second processor restored from the host state.
TEST (QUOXSamplerEditPath, ALoopChangeReachesThePlayedSoundAndTheSavedPatch)
{
    SampleRig rig;
    auto& p = rig.processor;
    auto* before = playing (p);
    ASSERT_TRUE (p.setSamplerLoop (true, 100, 800));
    renderBlocks (p, 1, 256);
    // The pointer stays the same because the loop is changed inside the playing sound; a new sound
    // is needed only when the samples change.
    EXPECT_EQ (playing (p), before) << "a loop change moves no sample data";
    EXPECT_TRUE (before->hasLoop);
    EXPECT_EQ (before->loopStart, 100);
    EXPECT_EQ (before->loopEnd, 800);

    const auto tree = savedSampleTree (p);
    EXPECT_EQ (tree.getProperty ("hasLoop").toString(), "1");
    EXPECT_EQ ((int) tree.getProperty ("loopStart"), 100);
    EXPECT_EQ ((int) tree.getProperty ("loopEnd"), 800);

    ASSERT_TRUE (p.setSamplerLoop (false, 0, 0));
    // Read with no block rendered in between, so a save does not depend on the audio thread having
    // taken the change.
    EXPECT_EQ (savedSampleTree (p).getProperty ("hasLoop").toString(), "0");

    // Through the host state into a new instance.
    ASSERT_TRUE (p.setSamplerLoop (true, 250, 260));
    juce::MemoryBlock state;
    p.getStateInformation (state);
    QUOXAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto loaded = restored.getSamplerSound();
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (loaded->hasLoop);
    EXPECT_EQ (loaded->loopStart, 250);
    EXPECT_EQ (loaded->loopEnd, 260);
    const auto copy = restored.copySamplerSoundForEditing();
    EXPECT_EQ (copy->editedLoopStart, 250) << "the editor starts from the saved loop";
}

TEST (QUOXSamplerEditPath, ALoopOutsideTheSampleOrWithoutASampleIsRefused)
{
    SampleRig rig;
    auto& p = rig.processor;
    struct Case { bool hasLoop; int start, end; };
    // The cases are a start below 0, an end before the start, an end of 1000 where 999 is the last
    // frame, and an end of 1005 with the loop off. The last one shows that the range is checked
    // even when no loop is wanted.
    for (const auto& c : { Case { true, -1, 10 }, Case { true, 10, 5 }, Case { true, 0, kLength }, Case { false, 0, kLength + 5 } })
    {
        EXPECT_FALSE (p.setSamplerLoop (c.hasLoop, c.start, c.end)) << c.start << ".." << c.end;
        // A refused call leaves the earlier loop as it was, with neither value partly applied.
        EXPECT_EQ (p.getSamplerSound()->loopStart, 10);
        EXPECT_EQ (p.getSamplerSound()->loopEnd, kLength - 10);
    }
    EXPECT_TRUE (p.setSamplerLoop (true, 0, kLength - 1)) << "the last sample may end the loop";

    // No sample was ever set here, so there is nothing to copy and no loop range can be valid.
    QUOXAudioProcessor empty;
    EXPECT_EQ (empty.copySamplerSoundForEditing(), nullptr);
    EXPECT_FALSE (empty.setSamplerLoop (true, 0, 10));
}

// A loop change waits for the audio thread. If a new sound arrives before it is taken, the waiting
// change belongs to the old sound and must be dropped.
TEST (QUOXSamplerEditPath, ALoopChangeNotYetTakenDoesNotMoveTheLoopOfANewSound)
{
    SampleRig rig;
    auto& p = rig.processor;
    // The range 100 to 200 would also fit the 400-frame sound that follows, so a range check alone
    // could not keep it from being applied there.
    ASSERT_TRUE (p.setSamplerLoop (true, 100, 200));
    auto next = makeSample (1, 400);
    next->hasLoop = false;
    next->loopStart = next->loopEnd = 0;
    p.setSamplerSound (std::move (next)); // a patch load before the audio thread took the loop
    renderBlocks (p, 1, 256);
    ASSERT_NE (playing (p), nullptr);
    // The length of 400 proves that the new sound is in place, so the loop values below are its
    // own and not those of the old one.
    EXPECT_EQ (playing (p)->data.getNumSamples(), 400);
    EXPECT_FALSE (playing (p)->hasLoop);
    EXPECT_EQ (playing (p)->loopStart, 0);
    EXPECT_EQ (playing (p)->loopEnd, 0);
}
