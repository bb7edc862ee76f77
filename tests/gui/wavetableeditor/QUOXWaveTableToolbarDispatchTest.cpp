#include "../wavetableviews/WaveTableViewTestSupport.h"
#include "WaveTableEditTestSupport.h"

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorView.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace wtviews;
using RunResult = QUOXWaveTableEditorComponent::RunResult;

namespace
{
// The page with a saw in every position of bank A, its toolbar driven as a user drives it.
struct DispatchFixture
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor processor;
    CQUOXOscillatorBank& bank = processor.getOscillatorBank (0);
    std::unique_ptr<QUOXWaveTableEditorComponent> page;
    QUOXWaveTableEditorViewHeader* header = nullptr;
    int jobsDone = 0;

    explicit DispatchFixture (int positions = 4)
    {
        auto table = std::make_shared<CQUOXWaveTable> (&processor.engine.m_settingsObject);
        for (int p = 0; p < positions; ++p)
        {
            table->addPosition();
            std::vector<float> saw ((size_t) kN);
            for (int i = 0; i < kN; ++i)
                saw[(size_t) i] = -0.5f + (float) i / kN;
            table->setNaiveTable (p, saw, true, 0);
        }
        table->selectedWTPos = 0;
        bank.setWaveTable (table);
        processor.prepareToPlay (48000.0, 512);
        playBlock();
        page = std::make_unique<QUOXWaveTableEditorComponent> (nullptr, &processor);
        page->setSize (800, 575);
        header = page->getHeader();
        page->showAlert = [] (juce::MessageBoxIconType, const juce::String&, const juce::String&) {};
        page->onEditorOperationDone = [this] (RunResult) { ++jobsDone; };
    }
    ~DispatchFixture()
    {
        page.reset();
        processor.releaseResources();
    }

    void playBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
    // A click as the user makes it: the button toggles (where it does) and tells its listeners.
    static void press (juce::Button& button)
    {
        button.triggerClick();
        QUOXGuiTest::pump (10);
    }
    bool waitForJobs (int count)
    {
        return QUOXGuiTest::pumpUntil ([&] { return jobsDone >= count; });
    }
    // Changed, else pending, else current: the processor may take a table over while no block runs.
    std::shared_ptr<CQUOXWaveTable> newest() const { return QUOXWaveTableEditorComponent::newestTableOf (bank); }
    float sampleAt (int position, int i) const { return newest()->positions[(size_t) position].naiveTable[(size_t) i]; }
};
} // namespace

TEST (QUOXWaveTableToolbarDispatch, SineButtonPutsASineIntoTheBankThatTheNextBlockPlays)
{
    DispatchFixture f;
    ASSERT_EQ (f.page->sampleRangeStart, 0);
    ASSERT_EQ (f.page->sampleRangeEnd, 2047); // opening the page chose the whole cycle
    f.press (*f.header->c_iconSine);
    ASSERT_TRUE (f.waitForJobs (1));
    f.playBlock();
    const auto played = f.bank.getCurrentWaveTable();
    ASSERT_NE (played, nullptr);
    const auto& cycle = played->positions[0].naiveTable;
    // One sine cycle over the whole range: peaks at a quarter and three quarters (within 1 %).
    EXPECT_NEAR (cycle[512], 1.0f, 0.01f);
    EXPECT_NEAR (cycle[1536], -1.0f, 0.01f);
    EXPECT_NEAR (cycle[1024], 0.0f, 0.01f);
}

TEST (QUOXWaveTableToolbarDispatch, WaveformButtonsStartNothingWithoutASampleRange)
{
    DispatchFixture f;
    f.page->c_editorOscilloscope->selectionStart = f.page->c_editorOscilloscope->selectionEnd = 700;
    f.press (*f.header->c_iconZeros);
    QUOXGuiTest::pump (100);
    EXPECT_EQ (f.jobsDone, 0);
    EXPECT_EQ (f.bank.getChangedWaveTable(), nullptr);
}

TEST (QUOXWaveTableToolbarDispatch, PositionButtonsEditTheTable)
{
    DispatchFixture f (4);
    f.press (*f.header->c_iconAddPos);
    EXPECT_EQ (f.newest()->numPositions.load(), 5);
    EXPECT_EQ (f.newest()->selectedWTPos.load(), 1);
    f.press (*f.header->c_iconClearWT);
    EXPECT_EQ (f.newest()->numPositions.load(), 1);
    // Selected all: the whole cycle and every position.
    f.page->c_editorOscilloscope->selectionStart = 100;
    f.page->c_editorOscilloscope->selectionEnd = 200;
    f.press (*f.header->c_iconSelectAll);
    EXPECT_EQ (f.page->c_editorOscilloscope->selectionStart, 0);
    EXPECT_EQ (f.page->c_editorOscilloscope->selectionEnd, 2047);
}

TEST (QUOXWaveTableToolbarDispatch, BankSwitchEditsAnotherBankAndEndsSolo)
{
    DispatchFixture f;
    f.press (*f.header->c_soloSelection);
    EXPECT_TRUE (f.bank.soloSelection.load());
    f.header->c_Level->setValue (40.0, juce::sendNotificationSync);
    f.press (*f.header->c_oscC);
    EXPECT_EQ (f.page->editedBank.load(), 2);
    EXPECT_FALSE (f.header->c_soloSelection->getToggleState());
    EXPECT_FALSE (f.processor.getOscillatorBank (2).soloSelection.load());
    EXPECT_FALSE (f.bank.soloSelection.load()) << "the bank left behind does not stay solo unseen";
    EXPECT_EQ (f.header->c_Level->getValue(), 0.0);
    EXPECT_FALSE (f.header->c_oscA->getToggleState());
    f.press (*f.header->c_oscA);
    EXPECT_EQ (f.page->editedBank.load(), 0);

    f.press (*f.header->c_snap);
    EXPECT_TRUE (f.page->snapToZeroCrossings.load());
    f.press (*f.header->c_stretch);
    EXPECT_TRUE (f.page->stretchToZeroCrossings.load());
    f.press (*f.header->c_snap);
    EXPECT_FALSE (f.page->snapToZeroCrossings.load());
}

TEST (QUOXWaveTableToolbarDispatch, KnobEditsStartFromTheSnapshotSoTheyDoNotAccumulate)
{
    DispatchFixture f (1);
    const float original = f.sampleAt (0, 2047);
    auto& level = *f.header->c_Level;
    level.setValue (50.0, juce::sendNotificationSync);
    ASSERT_TRUE (f.waitForJobs (1));
    const float at50 = f.sampleAt (0, 2047);
    EXPECT_GT (std::abs (at50 - original), 0.01f);
    level.setValue (20.0, juce::sendNotificationSync);
    ASSERT_TRUE (f.waitForJobs (2));
    level.setValue (50.0, juce::sendNotificationSync);
    ASSERT_TRUE (f.waitForJobs (3));
    EXPECT_NEAR (f.sampleAt (0, 2047), at50, 1e-5f) << "absolute, not cumulative";
    level.setValue (0.0, juce::sendNotificationSync);
    ASSERT_TRUE (f.waitForJobs (4));
    EXPECT_NEAR (f.sampleAt (0, 2047), original, 1e-5f);

    // Another knob starts from the table as it now is, and the first returns to rest.
    level.setValue (50.0, juce::sendNotificationSync);
    ASSERT_TRUE (f.waitForJobs (5));
    f.header->c_Phase->setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (level.getValue(), 0.0);
    EXPECT_EQ (f.page->lastMovedSlider, f.header->c_Phase.get());
    ASSERT_TRUE (f.waitForJobs (6));
}

TEST (QUOXWaveTableToolbarDispatch, ApplyAndGenerateRunTheChosenOption)
{
    DispatchFixture f;
    // "Mix In" needs a copy: the alert, nothing started.
    juce::StringArray alerts;
    f.page->showAlert = [&] (juce::MessageBoxIconType, const juce::String& title, const juce::String&) { alerts.add (title); };
    f.header->c_applyOptions->setSelectedItemIndex (2, juce::sendNotificationSync);
    f.press (*f.header->c_iconApply);
    EXPECT_EQ (alerts, juce::StringArray ("Nothing copied"));
    QUOXGuiTest::pump (50);
    EXPECT_EQ (f.jobsDone, 0);
    // "Normalize (Each)" runs: the saw's peak of 0.5 becomes 1.
    f.header->c_applyOptions->setSelectedItemIndex (7, juce::sendNotificationSync);
    f.press (*f.header->c_iconApply);
    ASSERT_TRUE (f.waitForJobs (1));
    EXPECT_NEAR (std::abs (f.sampleAt (0, 0)), 1.0f, 0.01f);
    f.header->c_generationOptions->setSelectedItemIndex (0, juce::sendNotificationSync);
    f.press (*f.header->c_iconGenerate);
    ASSERT_TRUE (f.waitForJobs (2));
}

TEST (QUOXWaveTableToolbarDispatch, NameFieldNamesTheTableAndFollowsIt)
{
    DispatchFixture f;
    f.header->c_wtName->setText ("Glass", true);
    QUOXGuiTest::pump (20);
    EXPECT_EQ (f.bank.getCurrentWaveTable()->waveTableName, "Glass");
    EXPECT_EQ (f.page->getEditSnapshot()->waveTableName, "Glass");
    f.bank.getCurrentWaveTable()->waveTableName = "Other.wav";
    f.page->updateAllEditorViews (false);
    EXPECT_EQ (f.header->c_wtName->getText(), "Other.wav");
}

TEST (QUOXWaveTableToolbarDispatch, RecordingCollectsEditsAndStopsAtItsEnds)
{
    DispatchFixture f (2);
    auto& record = *f.header->c_iconRecordWT;
    auto redPixels = [&record] {
        record.setSize (35, 17);
        const auto image = record.createComponentSnapshot (record.getLocalBounds(), true, 1.0f);
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                n += c.getRed() > 180 && c.getGreen() < 80 && c.getBlue() < 80 ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ (redPixels(), 0);
    f.press (record);
    ASSERT_TRUE (f.page->isRecording());
    EXPECT_TRUE (f.bank.recordingSingleCycle.load());
    EXPECT_EQ (f.bank.recordStartPosition.load(), 0);
    EXPECT_GT (redPixels(), 10);
    // The button blinks: within a tick it is white again.
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! f.page->isRecordBlinkOn(); }));
    EXPECT_EQ (redPixels(), 0);

    // Two edits, each taken over by the engine, record two cycles after the table.
    f.press (*f.header->c_iconSine);
    ASSERT_TRUE (f.waitForJobs (1));
    f.playBlock();
    f.press (*f.header->c_iconSaw);
    ASSERT_TRUE (f.waitForJobs (2));
    f.playBlock();
    EXPECT_EQ (f.newest()->numPositions.load(), 4);
    f.press (record);
    EXPECT_FALSE (f.page->isRecording());
    EXPECT_FALSE (f.bank.recordingSingleCycle.load());
    EXPECT_EQ (f.bank.recordStartPosition.load(), -1);
    EXPECT_EQ (redPixels(), 0);
    // The start position (the cycle being edited) is dropped; the recorded ones stay.
    EXPECT_EQ (f.newest()->numPositions.load(), 3);
    // Each edit recorded once, after it was made: the sine, then the saw the last edit drew.
    EXPECT_NEAR (f.sampleAt (1, 512), 1.0f, 0.01f);
    EXPECT_LT (f.sampleAt (2, 512), 0.8f);

    // A position command ends it; with nothing recorded nothing is deleted (the start position is
    // the user's cycle then).
    f.playBlock();
    f.press (record);
    ASSERT_TRUE (f.page->isRecording());
    f.press (*f.header->c_iconAddPos);
    EXPECT_FALSE (f.page->isRecording());
    EXPECT_EQ (f.newest()->numPositions.load(), 4);

    // A bank switch ends it.
    f.press (record);
    ASSERT_TRUE (f.page->isRecording());
    f.press (*f.header->c_oscB);
    EXPECT_FALSE (f.page->isRecording());
    EXPECT_FALSE (f.bank.recordingSingleCycle.load());
}

TEST (QUOXWaveTableToolbarDispatch, RecordingStopsItselfAtAFullTable)
{
    DispatchFixture f (1);
    f.press (*f.header->c_iconRecordWT);
    ASSERT_TRUE (f.page->isRecording());
    f.bank.setWaveTable (makeTable (&f.processor.engine.m_settingsObject, CQUOXWaveTable::kMaxPositions));
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return ! f.page->isRecording(); })) << "the next record tick ends it";
    EXPECT_FALSE (f.bank.recordingSingleCycle.load());
}

TEST (QUOXWaveTableToolbarDispatch, ConnectorsPastTheEdgeAreReachedThroughTheWaveformMenu)
{
    DispatchFixture f (1);
    // A ramp from the range's first value to its last: over 0 .. 1023 of the saw, the straight line
    // from -0.5 to about 0; the values beyond stay.
    f.page->c_editorOscilloscope->selectionStart = 0;
    f.page->c_editorOscilloscope->selectionEnd = 1023;
    const float first = f.sampleAt (0, 0), last = f.sampleAt (0, 1023), beyond = f.sampleAt (0, 1500);
    // The menu opens at once (the message loop may close it again: it sits over an off-screen page).
    f.header->showConnectorMenu (*f.header->c_iconSaw);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the connectors' menu opened";
    QUOXGuiTest::pump (20);
    f.header->handleConnectorMenuResult (2);
    ASSERT_TRUE (f.waitForJobs (1));
    EXPECT_NEAR (f.sampleAt (0, 512), first + (last - first) * 512.0f / 1023.0f, 0.01f);
    EXPECT_NEAR (f.sampleAt (0, 1500), beyond, 1e-6f);
    f.header->handleConnectorMenuResult (1);
    ASSERT_TRUE (f.waitForJobs (2));
}

TEST (QUOXWaveTableToolbarDispatch, PositionLabelFollowsTheStripsSelection)
{
    DispatchFixture f (4);
    auto table = f.bank.getCurrentWaveTable();
    table->multiSelect = true;
    table->multiSelectBegin = 1;
    table->multiSelectEnd = 2;
    f.page->positionViewport->updateContent (true);
    EXPECT_EQ (f.header->c_positionLabel->getText(), "2-3/4");
}

namespace
{
// How the user sets the grid before applying: not at all, on the toolbar's list, or in the cycle
// view's edit menu ("4 x 4").
enum class GridChoice
{
    none,
    toolbarList,
    editMenu
};

void chooseGrid (DispatchFixture& f, GridChoice how)
{
    if (how == GridChoice::toolbarList)
        f.header->c_gridMode->setSelectedItemIndex (1, juce::sendNotificationSync);
    else if (how == GridChoice::editMenu)
        f.page->c_editorOscilloscope->handleEditMenuResult (8, f.bank.getCurrentWaveTable());
    QUOXGuiTest::pump (10);
    ASSERT_EQ (f.processor.wtEditorGridMode, how == GridChoice::none ? 0 : 1);
}

// Applies the toolbar's apply option (4 "Time > Frequency", 5 "Frequency > Time") to position 0;
// the cycle it leaves there.
std::vector<float> applyWithGrid (GridChoice how, int option)
{
    DispatchFixture f;
    chooseGrid (f, how);
    f.header->c_applyOptions->setSelectedItemIndex (option, juce::sendNotificationSync);
    f.press (*f.header->c_iconApply);
    EXPECT_TRUE (f.waitForJobs (1));
    return f.newest()->positions[0].naiveTable;
}

int distinctValues (const std::vector<float>& cycle, int from, int to)
{
    std::vector<float> values (cycle.begin() + from, cycle.begin() + to + 1);
    std::sort (values.begin(), values.end());
    return (int) (std::unique (values.begin(), values.end()) - values.begin());
}
} // namespace

TEST (QUOXWaveTableToolbarDispatch, TimeToFrequencyKeepsOnlyTheGridsBins)
{
    for (const auto how : { GridChoice::none, GridChoice::toolbarList, GridChoice::editMenu })
    {
        const auto out = applyWithGrid (how, 4);
        ASSERT_EQ ((int) out.size(), kN);
        // The saw drawn as bars: with 4 x 4 only bins 1 to 4 are set, the rest cleared; without a
        // grid 1023 bins are set, the upper ones about as strong as the first.
        double above = 0.0;
        for (int h = 5; h < 64; ++h)
            above = std::max (above, wtedit::harmonic (out, h));
        const double first = wtedit::harmonic (out, 1);
        for (int h = 1; h <= 4; ++h)
            EXPECT_GT (wtedit::harmonic (out, h), 0.1 * first) << h;
        if (how == GridChoice::none)
            EXPECT_GT (above, 0.5 * first);
        else
            EXPECT_LT (above, 1.0e-3 * first) << (int) how;
    }
}

TEST (QUOXWaveTableToolbarDispatch, FrequencyToTimeDrawsTheGridsBarsAsSteps)
{
    for (const auto how : { GridChoice::none, GridChoice::toolbarList, GridChoice::editMenu })
    {
        const auto out = applyWithGrid (how, 5);
        ASSERT_EQ ((int) out.size(), kN);
        if (how == GridChoice::none)
        {
            // 1024 bars of two samples each: the saw's falling harmonics give many levels.
            EXPECT_GT (distinctValues (out, 1, kN - 1), 100);
            continue;
        }
        // Four bars of 512 samples (samples 1 to 2047; sample 0 keeps its own value).
        EXPECT_EQ (distinctValues (out, 1, kN - 1), 4) << (int) how;
        for (int bar = 0; bar < 4; ++bar)
            EXPECT_EQ (distinctValues (out, bar * 512 + 1, juce::jmin (kN - 1, bar * 512 + 512)), 1) << bar;
    }
}

TEST (QUOXWaveTableToolbarDispatch, RandomShapesDifferFromOneEditorToTheNext)
{
    // What the user sees after starting the program twice: each editor (a new page with its own
    // generator) clicks the button once on the same table.
    juce::Button* (*const buttons[]) (QUOXWaveTableEditorViewHeader&) = {
        [] (QUOXWaveTableEditorViewHeader& h) -> juce::Button* { return h.c_iconRandom.get(); },
        [] (QUOXWaveTableEditorViewHeader& h) -> juce::Button* { return h.c_iconSampleHold.get(); },
    };
    for (auto* button : buttons)
    {
        std::vector<std::vector<float>> drawn;
        for (int run = 0; run < 2; ++run)
        {
            DispatchFixture f;
            f.press (*button (*f.header));
            ASSERT_TRUE (f.waitForJobs (1));
            drawn.push_back (f.newest()->positions[0].naiveTable);
        }
        int differing = 0;
        for (int i = 0; i < kN; ++i)
            differing += drawn[0][(size_t) i] != drawn[1][(size_t) i] ? 1 : 0;
        EXPECT_GT (differing, kN / 2);
    }
}
