/*
 * Passes menu entry ids straight to handleMenuResult and reads the outcome from the processor's
 * sampler sound, the oscillator banks or the parameters. Most tests set a selection first, because
 * the edits act on it. Several end by rendering a block with a held note, so a result that is
 * stored but cannot be heard also fails. New wavetables become current while blocks are processed,
 * so the tests play blocks before they read them.
 */
#include "SampleViewTestSupport.h"

#include "gui/wavetableviews/QUOXManualScaleEditor.h"

#include <gtest/gtest.h>

#include <map>

using namespace wtviews;
using QUOXGuiTest::textOf;

namespace
{
// One block with a note held from sample 0: finite output, and its peak level.
float playNoteBlock (QUOXAudioProcessor& processor, int note = 60)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    // No note-off follows, so the note is still held when the helper returns.
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample (c, i);
            // A NaN compares false and would not raise the peak, so without this check it could go
            // unnoticed. It has to be EXPECT: the ASSERT macros return without a value and do not
            // compile in a function that returns float.
            EXPECT_TRUE (std::isfinite (v));
            peak = juce::jmax (peak, std::abs (v));
        }
    return peak;
}

void setParameter (QUOXAudioProcessor& processor, const char* id, const juce::String& text)
{
    processor.setParameterText (id, text, false);
}

// Only the sampler sounds: every oscillator off, the sampler on.
void samplerOnly (QUOXAudioProcessor& processor)
{
    // An oscillator left on would let the "greater than 0" checks pass without the sampler, and
    // would break the check for exactly 0 after "Clear all".
    for (auto* id : { "m_bOscOnOff_OscA", "m_bOscOnOff_OscB", "m_bOscOnOff_OscC", "m_bOscOnOff_OscD" })
        setParameter (processor, id, "Off");
    setParameter (processor, "m_bSamplerOnOff", "On");
}

// Returns a copy, so a cycle taken before an edit keeps its old values even if the table itself is
// changed.
std::vector<float> cycleOf (const CQUOXWaveTable& table, int position)
{
    return table.positions[(size_t) position].naiveTable;
}

// Searches depth first and returns nullptr when nothing matches. The parent itself is not tested.
juce::Component* findChildOfType (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (matches (*child))
            return child;
        if (auto* found = findChildOfType (*child, matches))
            return found;
    }
    return nullptr;
}
} // namespace

TEST (QUOXSamplerViewportMenu, OffersEveryEntryUnderItsSection)
{
    SampleFixture f;
    std::map<int, juce::String> items;
    const auto menu = f.view.createMenu();
    // The flag true makes the iterator descend into submenus as well.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        // Separators and section headers carry id 0; real entries need another id, since 0 is also
        // what a dismissed menu returns.
        if (item.itemID != 0)
        {
            EXPECT_TRUE (item.isEnabled) << item.itemID;
            EXPECT_FALSE (item.isTicked) << item.itemID;
            items[item.itemID] = item.text;
        }
    }
    const std::map<int, juce::String> expected {
        { 1, "Select all (Ctrl + a)" },
        { 19, "Find zero loop" },
        { 8, "Clear all" },
        { 9, "Cut out selection" },
        { 10, "Trim to selection" },
        { 11, "Reverse selection" },
        { 15, "Resample selection to wavetable position(s)" },
        { 16, "Resample selection to selected wavetable position(s)" },
        { 17, "Resample selection to exact number of wavetable position" },
        { 18, "Resample selection with fixed number of samples" },
        { 20, "Create mono (left channel) wavetable patch from sample selection" },
        { 21, "Create stereo wavetable patch from sample selection" },
        { 22, "Create mono (left channel) wavetable patch from sample selection (with freerunning LFO)" },
        { 23, "Create stereo wavetable patch from sample selection (with freerunning LFO)" },
    };
    EXPECT_EQ (items, expected);
}

TEST (QUOXSamplerViewportMenu, FindZeroLoopMovesTheLoopInwardToCrossingsAndPlaysIt)
{
    SampleFixture f;
    ASSERT_TRUE (f.view.setSelection (10, 30000));
    f.view.handleMenuResult (19);
    const auto saved = f.processor.getSamplerSound();
    ASSERT_TRUE (saved->hasLoop);
    const float* d = saved->data.getReadPointer (0);
    // The start moved past the first sign change after sample 10, the end before the last one
    // before sample 30000 (a 440 Hz period is about 100 samples).
    EXPECT_GT (saved->loopStart, 11);
    EXPECT_LT (saved->loopStart, 10 + 110);
    // Sample 10 lies in the positive half of the first cycle, which ends near sample 50. A
    // negative product means the sample just before the loop is already past that sign change.
    EXPECT_LT (d[saved->loopStart - 1] * d[10], 0.0f);
    EXPECT_LT (saved->loopEnd, 30000 - 1);
    EXPECT_GT (saved->loopEnd, 30000 - 110);
    EXPECT_LT (d[saved->loopEnd + 1] * d[30000], 0.0f);
    // The view's selection and the saved loop describe the same range and have to move together.
    EXPECT_EQ (f.view.selectionStart, saved->loopStart);
    EXPECT_EQ (f.view.selectionEnd, saved->loopEnd);
    EXPECT_TRUE (f.controller.viewsDirty);
    samplerOnly (f.processor);
    EXPECT_GT (playNoteBlock (f.processor), 0.0f);
}

TEST (QUOXSamplerViewportMenu, ClearAllEmptiesTheSamplerAndKeepsTheSelection)
{
    SampleFixture f;
    ASSERT_TRUE (f.view.setSelection (100, 199));
    f.view.handleMenuResult (8);
    // Clearing leaves no sound at all, not a sound of length 0, while the selection keeps its old
    // numbers. Code that uses the selection must therefore allow for a null sound.
    EXPECT_EQ (f.processor.getSamplerSound(), nullptr);
    EXPECT_EQ (f.view.selectionStart, 100);
    EXPECT_EQ (f.view.selectionEnd, 199);
    samplerOnly (f.processor);
    EXPECT_EQ (playNoteBlock (f.processor), 0.0f); // nothing left to play
    f.view.updateContent();
    f.view.handleMenuResult (8); // again, without a sample: nothing happens
    EXPECT_EQ (f.processor.getSamplerSound(), nullptr);
}

TEST (QUOXSamplerViewportMenu, SampleEditsCutTrimAndReverseTheSelection)
{
    struct Case
    {
        int id;
        int length;    // of the sample after the edit
        int probe;     // an index of the new sample
        int sourceAt;  // the old index it holds
        // True when the edit changes the length, so that selection and loop are reset to the whole
        // new sample.
        bool selectsAll;
    };
    // Both ends of the selection count: 100 .. 199 is 100 samples. Cutting leaves 1000 - 100 =
    // 900, and new index 100 holds old 200. Trimming leaves 100, starting with old 100. Reversing
    // swaps 100 with 199.
    const Case cases[] = {
        { 9, 900, 100, 200, true },   // cut out 100 .. 199
        { 10, 100, 0, 100, true },    // trim to 100 .. 199
        { 11, 1000, 100, 199, false } // reversed in place; the analysis is kept
    };
    for (const auto& c : cases)
    {
        SampleFixture f (1000);
        // Still read after the edit, so the edit has to publish a separate sound and leave this
        // one as it was.
        const auto before = f.processor.getSamplerSound();
        ASSERT_TRUE (f.view.setSelection (100, 199));
        // Has to run before the edit, so that there is an estimate for the reverse case to compare
        // with.
        f.view.analyseSelection();
        const double frequency = f.view.estimatedFrequency;
        f.view.handleMenuResult (c.id);
        const auto after = f.processor.getSamplerSound();
        ASSERT_EQ (after->data.getNumSamples(), c.length) << c.id;
        // Exact comparison works because these edits only move samples and compute no new values.
        EXPECT_EQ (after->data.getSample (0, c.probe), before->data.getSample (0, c.sourceAt)) << c.id;
        if (c.selectsAll)
        {
            EXPECT_EQ (f.view.selectionStart, 0) << c.id;
            EXPECT_EQ (f.view.selectionEnd, c.length - 1) << c.id;
            EXPECT_EQ (after->loopEnd, c.length - 1) << c.id;
        }
        else
            EXPECT_EQ (f.view.estimatedFrequency, frequency);
        samplerOnly (f.processor);
        EXPECT_GT (playNoteBlock (f.processor), 0.0f) << c.id;
    }
}

TEST (QUOXSamplerViewportMenu, ResampleCutsTheSelectionIntoTheEditedBankAndTheNextBlockPlaysIt)
{
    SampleFixture f;
    ASSERT_TRUE (f.view.setSelection (0, 22049));
    // Set after the selection, because selecting by drag writes its own cycle estimate to this
    // parameter.
    setParameter (f.processor, "m_iWavWTPos", "40"); // nominal cycle 551 samples: about 5.5 periods
    f.view.handleMenuResult (15);
    const auto played = f.playedAfterBlocks();
    // A range, not an exact count: this entry may give fewer positions than the 40 asked for, but
    // not more.
    ASSERT_GT (played->numPositions.load(), 10);
    EXPECT_LE (played->numPositions.load(), 40);
    EXPECT_EQ (played->waveTableName, "sine.wav (L)");
    const auto first = cycleOf (*played, 0);
    // Catches a table that has the right size but holds silence or a very weak signal.
    EXPECT_GT (*std::max_element (first.begin(), first.end()), 0.5f);
    setParameter (f.processor, "m_bOscOnOff_OscA", "On");
    EXPECT_GT (playNoteBlock (f.processor), 0.0f);
}

TEST (QUOXSamplerViewportMenu, ResampleIntoSelectedPositionsChangesOnlyThose)
{
    SampleFixture f;
    auto current = f.bank.getCurrentWaveTable();
    current->multiSelect = true;
    current->multiSelectBegin = 2;
    // The end is included, so 2 to 4 means three positions.
    current->multiSelectEnd = 4;
    std::vector<std::vector<float>> before;
    for (int p = 0; p < 8; ++p)
        before.push_back (cycleOf (*current, p));
    // 3 * 2048 = 6144 samples, so the last index is 6143 and no interpolation is needed.
    ASSERT_TRUE (f.view.setSelection (0, 6143)); // 2048 samples for each of the three positions
    f.view.handleMenuResult (16);
    const auto played = f.playedAfterBlocks();
    ASSERT_EQ (played->numPositions.load(), 8);
    const auto sample = f.processor.getSamplerSound();
    // For position 3 and i = 700 the expected source index is (3 - 2) * 2048 + 700 = 2748.
    // Positions outside 2 to 4 must stay equal bit for bit.
    for (int p = 0; p < 8; ++p)
    {
        const auto cycle = cycleOf (*played, p);
        if (p >= 2 && p <= 4)
            for (int i : { 0, 700, 2047 }) // a step of one source sample per output sample
                EXPECT_NEAR (cycle[(size_t) i], sample->data.getSample (0, (p - 2) * 2048 + i), 1.0e-5f) << p << " " << i;
        else
            EXPECT_EQ (cycle, before[(size_t) p]) << p;
    }
}

TEST (QUOXSamplerViewportMenu, ResampleToAnExactCountReplacesTheTable)
{
    SampleFixture f;
    ASSERT_TRUE (f.view.setSelection (0, 44099));
    setParameter (f.processor, "m_iWavWTPos", "5");
    f.view.handleMenuResult (17);
    const auto played = f.playedAfterBlocks();
    ASSERT_EQ (played->numPositions.load(), 5);
    // The old selected position or range could lie beyond the five new positions, so both are
    // reset.
    EXPECT_EQ (played->selectedWTPos.load(), 0);
    EXPECT_FALSE (played->multiSelect.load());
    const auto sample = f.processor.getSamplerSound();
    // 44100 samples over 5 positions: position 1 starts at source sample 8820.
    EXPECT_NEAR (cycleOf (*played, 1)[0], sample->data.getSample (0, 8820), 1.0e-4f);
}

TEST (QUOXSamplerViewportMenu, FixedSampleCountOpensTheScaleDialogFilledFromTheSelection)
{
    SampleFixture f;
    ASSERT_TRUE (f.view.setSelection (0, 999));
    setParameter (f.processor, "m_iWavWTPos", "32");
    f.view.handleMenuResult (18);
    juce::CallOutBox* box = nullptr;
    QUOXManualScaleEditor* dialog = nullptr;
    // The dialog appears as a callout on the desktop, so messages are pumped until it can be
    // found. The search stops once dialog is set, which leaves box pointing at the callout that
    // holds it.
    QUOXGuiTest::pumpUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && dialog == nullptr; ++i)
            if ((box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i))) != nullptr)
                dialog = dynamic_cast<QUOXManualScaleEditor*> (
                    findChildOfType (*box, [] (juce::Component& c) { return dynamic_cast<QUOXManualScaleEditor*> (&c) != nullptr; }));
        return dialog != nullptr;
    });
    ASSERT_NE (dialog, nullptr);
    // 1000 samples over 32 cycles is 31.25, shown as 31.
    EXPECT_EQ (dialog->samplesField.getText(), "31");
    EXPECT_EQ (dialog->cyclesField.getText(), "32");
    EXPECT_EQ (dialog->getWidth(), 400);
    // The callout closes through the message loop. Pumping lets it go before the fixture, whose
    // processor and controller the dialog was given, is destroyed.
    box->dismiss();
    QUOXGuiTest::pump (50);
}

TEST (QUOXSamplerViewportMenu, PatchEntriesBuildTheSampleAsWavetablePatch)
{
    struct Case
    {
        int id;
        bool stereo, lfo;
    };
    for (const auto& c : { Case { 20, false, false }, Case { 21, true, false }, Case { 22, false, true }, Case { 23, true, true } })
    {
        SampleFixture f;
        // Two channels, so that the stereo entries have a right channel to put into the second
        // bank.
        f.processor.setSamplerSound (sineSample (44100, 220.0, 44100.0, 2));
        f.view.updateContent();
        ASSERT_TRUE (f.view.setSelection (0, 22050)); // 500 ms
        setParameter (f.processor, "m_iWavWTPos", "20");
        f.view.handleMenuResult (c.id);
        EXPECT_EQ (textOf (f.processor, "m_uModMatSrce1"), c.lfo ? "LFO5" : "MSEG5Env") << c.id;
        EXPECT_EQ (textOf (f.processor, "m_uModMatDest1"), "OscAWTPos") << c.id;
        if (c.stereo)
        {
            EXPECT_EQ (textOf (f.processor, "m_uModMatDest2"), "OscBWTPos") << c.id;
        }
        EXPECT_EQ (textOf (f.processor, "m_bOscOnOff_OscA"), "On") << c.id;
        EXPECT_EQ (textOf (f.processor, "m_bSamplerOnOff"), "Off") << c.id;
        // The selection's 500 ms sets the sweep: as the envelope's attack time, or as an LFO at 1
        // Hz, where half a cycle takes 500 ms.
        if (c.lfo)
            EXPECT_NEAR (QUOXGuiTest::valueOf (f.processor, "m_fLFOFreq_LFO5"), 1.0f, 0.01f) << c.id;
        else
            EXPECT_NEAR (QUOXGuiTest::valueOf (f.processor, "m_fAttackTime_MSEG5"), 500.0f, 1.0f) << c.id;
        const auto a = f.playedAfterBlocks();
        EXPECT_EQ (a->waveTableName, "sine.wav (L)") << c.id;
        EXPECT_GT (a->numPositions.load(), 1) << c.id;
        if (c.stereo)
        {
            EXPECT_EQ (textOf (f.processor, "m_bOscOnOff_OscB"), "On") << c.id;
            auto& bankB = f.processor.getOscillatorBank (1);
            // The second bank takes over its table separately from the first. The cap of 64 blocks
            // turns a handover that never ends into a failed name check instead of a hang.
            for (int b = 0; b < 64 && (bankB.getChangedWaveTable() != nullptr || bankB.getPendingWaveTable() != nullptr); ++b)
                f.playBlocks (1);
            EXPECT_EQ (bankB.getCurrentWaveTable()->waveTableName, "sine.wav (R)") << c.id;
        }
        // Filling the second bank must not switch the editor over to it.
        EXPECT_EQ (f.controller.editedBank.load(), 0) << c.id;
        EXPECT_GT (playNoteBlock (f.processor, 72), 0.0f) << c.id;
    }
}

TEST (QUOXSamplerViewportMenu, WithoutASampleNoEntryChangesAnything)
{
    SampleFixture f;
    f.processor.setSamplerSound (nullptr);
    f.view.updateContent();
    // A replaced table shows up as a different pointer, a table edited in place as a changed
    // counter, so both are kept.
    const auto table = f.bank.getCurrentWaveTable();
    const int counter = table->changeCounter.load();
    // The range also covers ids the menu does not offer, such as 0, 2 to 7 and 24. Entry 18 is
    // left out because it opens a dialog.
    for (int id = 0; id <= 24; ++id)
        if (id != 18)
            f.view.handleMenuResult (id);
    EXPECT_EQ (f.processor.getSamplerSound(), nullptr);
    EXPECT_EQ (f.newest(), table);
    EXPECT_EQ (table->changeCounter.load(), counter);
    // The stereo patch entries write to the second bank too, so it is checked as well.
    EXPECT_EQ (f.processor.getOscillatorBank (1).getChangedWaveTable(), nullptr);
}

TEST (QUOXSamplerViewportMenu, TheScaleDialogWithoutSelectionSelectsTheWholeSampleInTheView)
{
    SampleFixture f (8192); // a sample without a loop: nothing selected
    ASSERT_FALSE (f.processor.getSamplerSound()->hasLoop);
    // -1 stands for no selection and is handed to the dialog as it is; apply() then has to take
    // the whole sample, 0 to 8191.
    ASSERT_EQ (f.view.selectionStart, -1);
    QUOXManualScaleEditor dialog (&f.processor, &f.controller, f.view.selectionStart, f.view.selectionEnd);
    dialog.view = &f.view;
    // With 0 samples per cycle, the cycle count decides: 2 gives two positions.
    dialog.samplesField.setText ("0", false);
    dialog.cyclesField.setText ("2", false);
    EXPECT_EQ (dialog.apply(), QUOXManualScaleEditor::Outcome::applied);
    const auto saved = f.processor.getSamplerSound();
    EXPECT_TRUE (saved->hasLoop);
    EXPECT_EQ (saved->loopStart, 0);
    EXPECT_EQ (saved->loopEnd, 8191);
    EXPECT_EQ (f.view.selectionEnd, 8191);
    EXPECT_EQ (f.playedAfterBlocks()->numPositions.load(), 2);
}
