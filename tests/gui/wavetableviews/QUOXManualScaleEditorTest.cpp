/*
 * Drives the dialog that cuts a sample into cycles and writes them to the wavetable. A ramp sample
 * makes each cut recognisable by its first value, and ScaleFixture records what the dialog reports
 * through its callbacks. Some tests call apply() and check its Outcome directly; others go through
 * the button or key handlers and pump the message loop until the dialog has closed. The sample
 * must be set before a cut, otherwise apply() returns noSample.
 */
#include "WaveTableViewTestSupport.h"

#include "engine/voice/QUOXSamplerSound.h"
#include "gui/wavetableviews/QUOXManualScaleEditor.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// A ramp sample: sample i holds i / length, so a cut's first value tells where it began.
std::unique_ptr<QUOXSamplerSound> rampSample (int length)
{
    auto sample = std::make_unique<QUOXSamplerSound>();
    // Sets bits 0 to 127, which covers the whole MIDI note range.
    sample->midiNotes.setRange (0, 128, true);
    sample->data.setSize (1, length);
    for (int i = 0; i < length; ++i)
        sample->data.setSample (0, i, (float) i / (float) length);
    // Both buffers hold the same ramp, so the expected values do not depend on which of them a cut
    // reads.
    sample->editedData.makeCopyOf (sample->data);
    return sample;
}

// The dialog's callbacks capture this fixture, so it must outlive the dialogs it makes; the tests
// declare it first, and so it is destroyed last.
struct ScaleFixture : ViewFixture
{
    using ViewFixture::ViewFixture;
    juce::String title;
    bool closed = false;

    std::unique_ptr<QUOXManualScaleEditor> dialog (int start, int end, const juce::String& samples, const juce::String& cycles)
    {
        auto d = std::make_unique<QUOXManualScaleEditor> (&processor, &controller, start, end);
        d->onMessage = [this] (const juce::String& t, const juce::String&) { title = t; };
        d->onClose = [this] { closed = true; };
        // The false argument suppresses change notifications while the fields are filled.
        d->samplesField.setText (samples, false);
        d->cyclesField.setText (cycles, false);
        return d;
    }
};

using Outcome = QUOXManualScaleEditor::Outcome;
} // namespace

TEST (QUOXManualScaleEditor, FieldsOpenWithTheSelectionSplitIntoTheCycles)
{
    ScaleFixture f;
    QUOXManualScaleEditor d (&f.processor, &f.controller, 0, 999);
    // Samples 0 to 999 are 1000 samples with both ends counted: 1000 / 32 = 31.25, shown as 31.
    // Without a selection (-1, -1) the field shows 0.
    d.fillFields (32);
    EXPECT_EQ (d.samplesField.getText(), "31");
    EXPECT_EQ (d.cyclesField.getText(), "32");
    QUOXManualScaleEditor none (&f.processor, &f.controller, -1, -1);
    none.fillFields (4);
    EXPECT_EQ (none.samplesField.getText(), "0");
}

TEST (QUOXManualScaleEditor, OkWritesTheCyclesFromTheSelectedPositionAndTheNextBlockPlaysThem)
{
    ScaleFixture f;
    f.processor.setSamplerSound (rampSample (8000));
    f.bank.getCurrentWaveTable()->selectedWTPos = 3;
    auto d = f.dialog (1000, 4999, "1000", "4");
    d->okButton.triggerClick();
    // triggerClick is asynchronous, so the click and the close happen only while messages are
    // pumped.
    QUOXGuiTest::pumpUntil ([&] { return f.closed; });
    EXPECT_TRUE (f.closed);
    const auto played = f.playedAfterBlocks();
    // Writing starts at the selected position 3 and adds 4 cycles, so the table ends at 7
    // positions. Cycle k starts at sample 1000 + 1000 x k, which gives 0.125, 0.25, 0.375 and 0.5.
    ASSERT_EQ (played->numPositions.load(), 7);
    EXPECT_EQ (played->positions[0].naiveTable, std::vector<float> ((size_t) kN, 0.0f)); // silent before the first
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (played->positions[(size_t) (3 + k)].naiveTable[0], (float) (1000 + 1000 * k) / 8000.0f, 1.0e-4f) << k;
}

TEST (QUOXManualScaleEditor, OutOfRangeCountsAndOverflowKeepTheTable)
{
    struct Case
    {
        const char* cycles;
        // Position the cycles would start at; it may lie beyond the 8 positions the table has and
        // still counts towards the limit.
        int selected;
        Outcome outcome;
        bool told;
    };
    const Case cases[] = {
        { "0", 0, Outcome::outOfRange, false },
        { "257", 0, Outcome::outOfRange, false },
        { "abc", 0, Outcome::outOfRange, false },
        { "10", 250, Outcome::tooManyCycles, true }, // 250 + 10 passes 256: refused, not emptied
    };
    for (const auto& c : cases)
    {
        ScaleFixture f (8);
        f.processor.setSamplerSound (rampSample (4000));
        auto current = f.bank.getCurrentWaveTable();
        current->selectedWTPos = c.selected;
        // The same pointer alone would not reveal an edit in place, so the change counter is
        // compared too.
        const auto counter = current->changeCounter.load();
        auto d = f.dialog (0, 3999, "100", c.cycles);
        EXPECT_EQ (d->apply(), c.outcome) << c.cycles;
        EXPECT_EQ (f.title == "Failed", c.told) << c.cycles;
        EXPECT_EQ (f.newest(), current) << c.cycles;
        EXPECT_EQ (f.newest()->numPositions.load(), 8);
        EXPECT_EQ (f.newest()->changeCounter.load(), counter);
        EXPECT_EQ (f.bank.editCounter.load(), 0);
    }
}

TEST (QUOXManualScaleEditor, WithoutSelectionTheWholeSampleIsCutAndWithoutSampleNothingHappens)
{
    ScaleFixture f;
    auto noSample = f.dialog (-1, -1, "0", "2");
    EXPECT_EQ (noSample->apply(), Outcome::noSample);

    f.processor.setSamplerSound (rampSample (4096));
    auto d = f.dialog (-1, -1, "0", "2");
    // A samples value of 0 divides the whole sample by the cycle count: 4096 / 2 = 2048, so the
    // second cycle starts halfway up the ramp at 0.5.
    EXPECT_EQ (d->apply(), Outcome::applied);
    const auto played = f.playedAfterBlocks();
    ASSERT_EQ (played->numPositions.load(), 2);
    EXPECT_NEAR (played->positions[0].naiveTable[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (played->positions[1].naiveTable[0], 0.5f, 1.0e-3f);
}

TEST (QUOXManualScaleEditor, EscapeCancelsAndReturnInTheSamplesFieldDoesNothing)
{
    ScaleFixture f;
    f.processor.setSamplerSound (rampSample (4000));
    const auto before = f.newest();
    auto d = f.dialog (0, 3999, "100", "3");
    d->textEditorReturnKeyPressed (d->samplesField);
    // Gives a wrongly posted close the time to arrive before closed is checked.
    QUOXGuiTest::pump (30);
    EXPECT_FALSE (f.closed);
    d->textEditorEscapeKeyPressed (d->cyclesField);
    QUOXGuiTest::pumpUntil ([&] { return f.closed; });
    EXPECT_TRUE (f.closed);
    EXPECT_EQ (f.newest(), before);
}
