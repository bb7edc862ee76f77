/*
 * Tests the cycle view's edit menu: the entries it builds, and what handleEditMenuResult does with
 * a chosen id and the table captured for it. Most tests call that handler directly and then play
 * blocks, because an edited table reaches the playing state only through the audio blocks. MSEG
 * shapes are written with setShape, either into the engine's settings for the menu path or into a
 * local object for QUOXMSEGCycle::render. The edit lock is static and shared between tests, so a
 * test that takes it also releases it, and the bank's editCounter must return to 0.
 */
#include "ViewMenuTestSupport.h"
#include "WaveTableViewTestSupport.h"

#include "engine/modulation/CQUOXMSEGData.h"
#include "engine/modulation/CQUOXSettings.h"
#include "gui/wavetableviews/QUOXMSEGCycle.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// Points (x, y, flags) of an MSEG shape and its attack, decay and release times in ms.
struct ShapePoint
{
    double x, y;
    bool isDecay = false, isSustain = false, isLoopStart = false;
};

// Replaces the whole shape under the data's lock, so that another holder of the lock does not see
// half of the points. Points are given in rising x order with y from 0 to 1.
void setShape (CQUOXMSEGData& data, std::initializer_list<ShapePoint> points, double attack, double decay, double release)
{
    const juce::ScopedLock lock (data.editLock);
    data.controlPoints.clear();
    for (const auto& p : points)
    {
        MSEGControlPoint point;
        point.xVal = p.x;
        point.yVal = p.y;
        point.isDecay = p.isDecay;
        point.isSustain = p.isSustain;
        point.isLoopStart = p.isLoopStart;
        data.controlPoints.push_back (point);
    }
    // Each time is stored twice, as the working value and as the externally set one; writing both
    // keeps them in agreement.
    data.attackTime = data.m_fAttackTimeExternalSet = attack;
    data.decayTime = data.m_fDecayTimeExternalSet = decay;
    data.releaseTime = data.m_fReleaseTimeExternalSet = release;
    // Set last, once points and times are complete, so that a recalculation starts from the new
    // shape.
    data.needsRecalc = 1;
}

// True for an empty cycle as well, which is why the render tests assert the size first.
bool allFinite (const std::vector<float>& cycle)
{
    for (float v : cycle)
        if (! std::isfinite (v))
            return false;
    return true;
}
} // namespace

TEST (QUOXOscilloscopeMenu, EveryEntryHasItsIdAndText)
{
    ViewFixture f;
    // The ticked ids follow from the modes: draw mode 1 ticks id 1 + 1 = 2, and grid mode 3 ticks
    // id 7 + 3 = 10.
    f.processor.wtEditorDrawMode = 1;
    f.processor.wtEditorGridMode = 3;
    const auto menu = f.cycleView.buildEditMenu();
    const auto items = menuItems (menu);
    const std::map<int, const char*> expected {
        { 1, "Select mode" }, { 2, "Line / arc draw mode" }, { 3, "Freehand draw mode" },
        { 7, "None" }, { 10, "16 x 16" }, { 13, "128 x 128" },
        { 14, "Copy wavetable to OSC A" }, { 17, "Copy wavetable to OSC D" },
        { 51, "Copy all OSC settings to OSC A" }, { 54, "Copy all OSC settings to OSC D" },
        { 20, "Append current single cycle position to OSC A" }, { 23, "Append current single cycle position to OSC D" },
        { 35, "Cut out selection" }, { 36, "Trim to Selection" },
        { 40, "Use MSEG1 as single cycle waveform" }, { 44, "Use MSEG5 as single cycle waveform" },
    };
    for (const auto& [id, text] : expected)
    {
        // An assertion, since at() below would throw on a missing id.
        ASSERT_EQ (items.count (id), 1u) << id;
        EXPECT_EQ (items.at (id).text, text) << id;
        EXPECT_TRUE (items.at (id).enabled) << id;
    }
    // The map above holds a sample of each group; the total of 29 catches a missing or extra entry
    // in between. The terms are draw modes, grids, three groups of four banks, the two range
    // commands and five MSEGs.
    EXPECT_EQ (items.size(), 3u + 7u + 4u + 4u + 4u + 2u + 5u);
    EXPECT_TRUE (items.at (2).ticked);
    EXPECT_TRUE (items.at (10).ticked);
    EXPECT_FALSE (items.at (7).ticked);
    const juce::StringArray headings { "Edit mode", "Edit mode (Line / arc draw mode)", "Grid", "Grid (16 x 16)", "Copy & Paste",
                                       "Copy wavetable", "Copy all OSC settings", "Append current single cycle position to OSC A",
                                       "Trim & Cut", "Use MSEG", "Use MSEG as single cycle waveform" };
    // Two of the headings contain the current choice, so they change with the draw and grid modes
    // set at the top.
    EXPECT_EQ (menuHeadings (menu), headings);
}

TEST (QUOXOscilloscopeMenu, UseMSEGTurnsTheEnvelopeIntoTheCycleAndTheNextBlockPlaysIt)
{
    for (const int silentBlocks : { 0, 282 }) // 282 blocks of 512 at 48 kHz: 3 s without a note
    {
        ViewFixture f;
        // The envelope must go to this position and leave its neighbours alone.
        f.bank.getCurrentWaveTable()->selectedWTPos = 2;
        // Rises from 0 to 1 over the attack and falls back to 0 over the decay.
        setShape (f.processor.engine.m_settingsObject.m_MSEGData_changed[0],
                  { { 0.0, 0.0 }, { 0.5, 1.0, true }, { 1.0, 0.0 } }, 100.0, 100.0, 50.0);
        f.playBlocks (silentBlocks);
        // Id 40 takes the first MSEG, the one shaped above.
        f.cycleView.handleEditMenuResult (40, f.bank.getCurrentWaveTable());
        const auto played = f.playedAfterBlocks();
        const auto& cycle = played->positions[2].naiveTable;
        // Levels 0 to 1 become sample values as 2y - 1, so 0 gives -1 and 1 gives 1. Attack and
        // decay are equally long, which puts the peak in the middle, at sample 1024.
        EXPECT_NEAR (cycle[0], -1.0f, 0.02f) << silentBlocks;
        EXPECT_NEAR (cycle[1024], 1.0f, 0.05f) << silentBlocks;
        EXPECT_NEAR (cycle[2047], -1.0f, 0.05f) << silentBlocks;
        // Comparing two samples on one slope checks the direction, which the three points above
        // would not show.
        EXPECT_LT (cycle[512], cycle[1000]);   // rising in the first half
        EXPECT_GT (cycle[1100], cycle[1600]);  // falling in the second
        // The other positions stay.
        EXPECT_EQ (played->positions[1].naiveTable, makeTable (nullptr, 8)->positions[1].naiveTable);
        EXPECT_EQ (f.bank.editCounter.load(), 0);
    }
}

TEST (QUOXOscilloscopeMenu, DegenerateMSEGsGiveFiniteCyclesInsideTheirBuffer)
{
    struct Case
    {
        const char* what;
        double attack, decay, release;
        int sampleRate;
        // Sample values, not levels: the ramp's 1 and 0 appear as 1 and -1.
        float first, last; // expected cycle ends
    };
    // A falling ramp from 1 to 0 with decay only: spp = decay x rate / 2048000.
    const Case cases[] = {
        { "total time 0", 0.0, 0.0, 0.0, 48000, -1.0f, -1.0f },          // no length: flat at the level it jumps to
        { "spp exactly 1", 0.0, 1000.0, 0.0, 2048, 1.0f, -1.0f },         // whole-number samples per point
        { "spp exactly 2", 0.0, 1000.0, 0.0, 4096, 1.0f, -1.0f },
        { "not finite", 0.0, std::numeric_limits<double>::infinity(), 0.0, 48000, -1.0f, -1.0f },
        { "negative", 0.0, -50.0, 0.0, 48000, -1.0f, -1.0f },
    };
    // By the formula above, 1000 x 2048 / 2048000 is exactly 1 and 1000 x 4096 / 2048000 exactly
    // 2, the cases where a step falls right on a sample boundary. The zero, infinite and negative
    // times have no usable length and must give the flat end level -1.
    for (const auto& c : cases)
    {
        CQUOXMSEGData shape;
        setShape (shape, { { 0.0, 1.0 }, { 1.0, 0.0 } }, c.attack, c.decay, c.release);
        const auto cycle = QUOXMSEGCycle::render (shape, c.sampleRate);
        ASSERT_EQ ((int) cycle.size(), kN) << c.what;
        EXPECT_TRUE (allFinite (cycle)) << c.what;
        EXPECT_NEAR (cycle.front(), c.first, 0.01f) << c.what;
        EXPECT_NEAR (cycle.back(), c.last, 0.01f) << c.what;
    }

    // Shapes without segments: no point, or a single one.
    for (const auto& points : { std::initializer_list<ShapePoint> {}, std::initializer_list<ShapePoint> { { 0.0, 0.5 } } })
    {
        // Without two points there is no segment to read, so just the size and finite values are
        // required, not a particular level.
        CQUOXMSEGData shape;
        setShape (shape, points, 10.0, 10.0, 10.0);
        const auto cycle = QUOXMSEGCycle::render (shape, 48000);
        ASSERT_EQ ((int) cycle.size(), kN);
        EXPECT_TRUE (allFinite (cycle)) << points.size();
    }

    // Through the menu, with MSEG 2 of no length: a flat cycle, nothing read outside the envelope.
    ViewFixture f;
    // With no length the shape jumps to its last point: 0.75 becomes 2 x 0.75 - 1 = 0.5 on the
    // whole cycle.
    setShape (f.processor.engine.m_settingsObject.m_MSEGData_changed[1], { { 0.0, 0.25 }, { 1.0, 0.75 } }, 0.0, 0.0, 0.0);
    f.cycleView.handleEditMenuResult (41, f.bank.getCurrentWaveTable());
    const auto played = f.playedAfterBlocks();
    EXPECT_TRUE (allFinite (played->positions[0].naiveTable));
    EXPECT_NEAR (played->positions[0].naiveTable[1000], 0.5f, 0.01f);
    EXPECT_NEAR (played->positions[0].naiveTable[0], 0.5f, 0.01f);
}

TEST (QUOXOscilloscopeMenu, UseMSEGOnATableWithoutPositionsChangesNothing)
{
    ViewFixture f;
    f.bank.setWaveTable (std::make_shared<CQUOXWaveTable> (&f.processor.engine.m_settingsObject));
    f.playBlocks (2);
    // There is no position 7 here, so using the index unchecked would read and write past the end.
    f.bank.getCurrentWaveTable()->selectedWTPos = 7; // stale
    f.cycleView.handleEditMenuResult (42, f.bank.getCurrentWaveTable());
    EXPECT_EQ (f.newest()->numPositions.load(), 0);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}

TEST (QUOXOscilloscopeMenu, CopyAllOscSettingsCopiesTableAndParametersToAnotherBankOnly)
{
    ViewFixture f;
    auto& state = f.processor.parameterState;
    // Takes normalised values from 0 to 1, as hosts do, not the parameter's own units.
    auto set = [&state] (const char* id, float normalised) { state.getParameter (id)->setValueNotifyingHost (normalised); };
    set ("m_fOscGain_OscA", 0.8f);
    set ("m_iNumOscs_OscA", 0.5f);
    set ("m_uOscRouting2_OscA", 0.4f);
    // Differs from bank A's 0.8, so a copy that skipped the gain would show.
    set ("m_fOscGain_OscB", 0.1f);
    const auto captured = f.bank.getCurrentWaveTable();

    // To its own bank: nothing.
    f.cycleView.handleEditMenuResult (51, captured);
    EXPECT_EQ (f.bank.getChangedWaveTable(), nullptr);

    f.cycleView.handleEditMenuResult (52, captured);
    auto& b = f.processor.getOscillatorBank (1);
    for (const char* stem : { "m_fOscGain", "m_iNumOscs", "m_uOscRouting2", "m_fOscDetune", "m_bOscOnOff", "m_fWTFXVal" })
        EXPECT_FLOAT_EQ (state.getParameter (juce::String (stem) + "_OscB")->getValue(),
                         state.getParameter (juce::String (stem) + "_OscA")->getValue()) << stem;
    // Bank C still has its default, so the copy did not spill into a third bank.
    EXPECT_EQ (state.getParameter ("m_fOscGain_OscC")->getValue(), state.getParameter ("m_fOscGain_OscC")->getDefaultValue());
    // A new table passes through the changed and pending slots before it plays. Blocks are run
    // until both are empty, with a bound of 64 so that a stuck handover fails the checks below and
    // does not hang.
    for (int block = 0; block < 64 && (b.getChangedWaveTable() != nullptr || b.getPendingWaveTable() != nullptr); ++block)
        f.playBlocks (1);
    const auto played = b.getCurrentWaveTable();
    ASSERT_EQ (played->numPositions.load(), captured->numPositions.load());
    EXPECT_EQ (played->positions[5].naiveTable, captured->positions[5].naiveTable);
    // Equal contents but another object: if the banks shared one table, an edit of one would
    // change the other.
    EXPECT_NE (played, captured);
    EXPECT_EQ (b.editCounter.load(), 0);
}

TEST (QUOXOscilloscopeMenu, ATableCommandWaitsForARunningEditAndIsNotLost)
{
    ViewFixture f;
    f.cycleView.selectionStart = 512;
    f.cycleView.selectionEnd = 1535;
    // A copy of the samples, not a reference, so it keeps the old cycle when the table is edited.
    const auto before = f.bank.getCurrentWaveTable()->positions[0].naiveTable;
    // The test holds the lock in place of a worker; the command chosen next has to wait for its
    // release.
    ASSERT_TRUE (QUOXWaveTableEditorComponent::tryTakeEditLock()); // a worker edits
    f.cycleView.handleEditMenuResult (36, f.bank.getCurrentWaveTable());
    // Lets the waiting command try while the lock is still held; the cycle must not change.
    QUOXGuiTest::pump (30);
    EXPECT_EQ (f.newest()->positions[0].naiveTable, before);
    // The range went back to the whole cycle at once.
    EXPECT_EQ (f.cycleView.selectionStart, 0);
    EXPECT_EQ (f.cycleView.selectionEnd, 2047);
    QUOXWaveTableEditorComponent::releaseEditLock();
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&f, &before] { return f.newest()->positions[0].naiveTable != before; }));
    // Trimmed to the range taken when the entry was chosen: 512..1535 stretched over the cycle.
    const auto played = f.playedAfterBlocks();
    // The range 512 to 1535 has 1024 samples and is stretched by 2, so output n comes from about
    // 512 + n / 2: 0 reads 512 and 1024 reads 1024.
    EXPECT_NEAR (played->positions[0].naiveTable[0], before[512], 1.0e-3f);
    EXPECT_NEAR (played->positions[0].naiveTable[1024], before[1024], 2.0e-3f);
    // The delayed command took the lock itself and has to return it.
    EXPECT_EQ (QUOXWaveTableEditorComponent::editLock.load(), 0);
    EXPECT_EQ (f.bank.editCounter.load(), 0);
}
