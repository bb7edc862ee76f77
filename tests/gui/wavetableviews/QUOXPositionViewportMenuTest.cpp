#include "ViewMenuTestSupport.h"
#include "WaveTableViewTestSupport.h"

#include "gui/wavetableviews/QUOXWaveTableViewEdits.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
// Position p's cycle is a sine of peak (p + 1) / 10, so every position tells where it came from.
std::shared_ptr<CQUOXWaveTable> markedTable (CQUOXSettings* settings, int positions)
{
    auto table = std::make_shared<CQUOXWaveTable> (settings);
    for (int p = 0; p < positions; ++p)
    {
        table->addPosition();
        std::vector<float> cycle ((size_t) kN);
        for (int i = 0; i < kN; ++i)
            cycle[(size_t) i] = 0.1f * (float) (p + 1) * (float) std::sin (2.0 * M_PI * i / kN);
        table->setNaiveTable (p, cycle, true, 0);
    }
    table->selectedWTPos = 0;
    return table;
}

// Where each position came from: its mark, -1 for a silent one; an average of two shows as x.5.
std::vector<float> marks (const CQUOXWaveTable& table)
{
    std::vector<float> result;
    for (int p = 0; p < table.numPositions.load(); ++p)
        result.push_back (std::round (table.positions[(size_t) p].naiveTable[512] * 20.0f) / 2.0f - 1.0f);
    return result;
}

struct StripMenuFixture : ViewFixture
{
    explicit StripMenuFixture (int positions) : ViewFixture (positions)
    {
        bank.setWaveTable (markedTable (&processor.engine.m_settingsObject, positions));
        playBlocks (2);
        strip.updateContent (true);
    }

    void select (int selected, bool multi = false, int begin = 0, int end = 0)
    {
        auto t = bank.getCurrentWaveTable();
        t->selectedWTPos = selected;
        t->multiSelect = multi;
        t->multiSelectBegin = begin;
        t->multiSelectEnd = end;
    }

    void choose (int id, int cell = 0) { strip.handlePositionMenuResult (id, bank.getCurrentWaveTable(), cell); }
};
} // namespace

TEST (QUOXPositionViewportMenu, EveryEntryHasItsIdAndText)
{
    StripMenuFixture f (4);
    const auto menu = f.strip.buildPositionMenu();
    const auto items = menuItems (menu);
    const std::map<int, const char*> expected {
        { 1, "Select all (Ctrl + a)" },
        { 2, "Unselect all" },
        { 3, "Insert empty wavetable cycle (INS)" },
        { 4, "Delete selected wavetable cycles (DEL)" },
        { 8, "Copy (Ctrl + c)" },
        { 9, "Cut (Ctrl + x)" },
        { 10, "Replace with copied / cutted wavetable cycles (Ctrl + v)" },
        { 11, "Insert copied / cutted wavetable cycles (Ctrl + insert)" },
        { 12, "Delete all but selection" },
        { 22, "Duplicate (Ctrl + d)" },
        { 23, "Thin-out selected cycles (every 2nd) (Ctrl + t)" },
        { 24, "Stretch and interpolate selected cycles (Ctrl + s)" },
        { 25, "Reverse order of selected cycles (Ctrl + r)" },
        { 36, "Export single cycle waveform as .wav" },
        { 37, "Export selected wavetable positions as single cycle .wav" },
        { 38, "Import and resample wav / aiff files as single cycles at position" },
        { 40, "Normalize to global gain maximum (Ctrl + n)" },
        { 41, "Normalize inidividually" },
    };
    EXPECT_EQ (items.size(), expected.size());
    for (const auto& [id, text] : expected)
    {
        ASSERT_EQ (items.count (id), 1u) << id;
        EXPECT_EQ (items.at (id).text, text) << id;
        EXPECT_TRUE (items.at (id).enabled) << id;
        EXPECT_FALSE (items.at (id).ticked) << id;
    }
    const juce::StringArray headings { "Select", "Insert & delete", "Copy & replace", "Copy and replace selected wavetable cycles",
                                       "Thin-out & interpolate", "Thin-out, interpolate and reverse", "Export & import",
                                       "Export and import wavetables & samples", "Normalize", "Normalize selected cycles" };
    EXPECT_EQ (menuHeadings (menu), headings);
}

TEST (QUOXPositionViewportMenu, PositionCommandsEditACopyAndTheNextBlocksPlayIt)
{
    struct Case
    {
        const char* what;
        std::vector<int> ids; // chosen in order
        int selected;
        bool multi;
        int begin, end;
        std::vector<float> expected; // marks of the table played afterwards
    };
    const Case cases[] = {
        { "insert empty", { 3 }, 2, false, 0, 0, { 0, 1, 2, -1, 3, 4 } },
        { "delete single", { 4 }, 2, false, 0, 0, { 0, 1, 3, 4 } },
        { "delete range", { 4 }, 1, true, 1, 3, { 0, 4 } },
        { "copy leaves the table", { 8 }, 2, true, 1, 2, { 0, 1, 2, 3, 4 } },
        { "cut", { 9 }, 1, true, 1, 2, { 0, 3, 4 } },
        { "copy then replace", { 8, 10 }, 1, false, 0, 0, { 0, 1, 2, 3, 4 } },
        { "copy then insert", { 8, 11 }, 3, false, 0, 0, { 0, 1, 2, 3, 3, 4 } },
        { "delete all but selection", { 12 }, 2, true, 1, 3, { 1, 2, 3 } },
        { "duplicate", { 22 }, 1, true, 1, 2, { 0, 1, 2, 1, 2, 3, 4 } },
        { "thin out", { 23 }, 0, true, 0, 4, { 0, 2, 4 } },
        { "interpolate", { 24 }, 0, true, 0, 1, { 0, 0.5f, 1, 2, 3, 4 } },
        { "reverse", { 25 }, 0, true, 0, 4, { 4, 3, 2, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        StripMenuFixture f (5);
        f.select (c.selected, c.multi, c.begin, c.end);
        const auto before = f.bank.getCurrentWaveTable();
        for (int id : c.ids)
            f.strip.handlePositionMenuResult (id, f.bank.getCurrentWaveTable(), 0);
        // The played table was never changed in its positions: the edit went to a copy.
        EXPECT_EQ (marks (*before), (std::vector<float> { 0, 1, 2, 3, 4 })) << c.what;
        const auto played = f.playedAfterBlocks();
        EXPECT_EQ (marks (*played), c.expected) << c.what;
        EXPECT_EQ (f.bank.editCounter.load(), 0) << c.what;
        EXPECT_EQ (QUOXWaveTableEditorComponent::editLock.load(), 0) << c.what;
    }
}

TEST (QUOXPositionViewportMenu, AnEditPlaysAfterSilenceToo)
{
    StripMenuFixture f (5);
    f.playBlocks (282); // 3 s at 48 kHz without a note: the engine skips its blocks
    f.select (0, true, 0, 4);
    f.choose (25);
    f.playBlocks (1);
    EXPECT_EQ (marks (*f.bank.getCurrentWaveTable()), (std::vector<float> { 4, 3, 2, 1, 0 }));
}

TEST (QUOXPositionViewportMenu, EmptyTablesAndStaleSelectionsStayInsideTheTable)
{
    for (const int positions : { 0, 3 })
        for (const int id : { 3, 4, 8, 9, 10, 11, 12, 22, 23, 24, 25 })
        {
            StripMenuFixture f (positions);
            // A copy buffer from earlier, and a selection from a longer table.
            f.controller.setCopyBuffer (markedTable (&f.processor.engine.m_settingsObject, 2));
            f.select (7, true, 5, 9);
            f.choose (id);
            const auto played = f.playedAfterBlocks();
            const int n = played->numPositions.load();
            EXPECT_EQ (n, (int) played->positions.size()) << positions << " " << id;
            EXPECT_LE (n, CQUOXWaveTable::kMaxPositions);
            if (n > 0)
            {
                EXPECT_GE (played->selectedWTPos.load(), 0) << positions << " " << id;
                EXPECT_LT (played->selectedWTPos.load(), n) << positions << " " << id;
                EXPECT_LT (played->multiSelectEnd.load(), n) << positions << " " << id;
            }
            EXPECT_EQ (f.bank.editCounter.load(), 0);
            // The strip still draws the table it got.
            f.strip.updateContent (true);
        }
}

TEST (QUOXPositionViewportMenu, DeleteAllButAnUncopiableSelectionKeepsTheTable)
{
    // A reversed range copies nothing: the older copy buffer must not replace the table.
    StripMenuFixture f (5);
    f.controller.setCopyBuffer (markedTable (&f.processor.engine.m_settingsObject, 1));
    f.select (2, true, 3, 1);
    f.choose (12);
    EXPECT_EQ (marks (*f.playedAfterBlocks()), (std::vector<float> { 0, 1, 2, 3, 4 }));
}

TEST (QUOXPositionViewportMenu, ACommandWaitsForARunningEditAndIsNotLost)
{
    StripMenuFixture f (5);
    f.select (1);
    ASSERT_TRUE (QUOXWaveTableEditorComponent::tryTakeEditLock()); // a worker edits
    f.choose (4);
    QUOXGuiTest::pump (30);
    EXPECT_EQ (f.newest()->numPositions.load(), 5); // nothing happened meanwhile
    QUOXWaveTableEditorComponent::releaseEditLock();
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&f] { return f.newest()->numPositions.load() == 4; }));
    EXPECT_EQ (marks (*f.playedAfterBlocks()), (std::vector<float> { 0, 2, 3, 4 }));
    EXPECT_EQ (QUOXWaveTableEditorComponent::editLock.load(), 0);
}

TEST (QUOXPositionViewportMenu, CommandsBuildOnAnEditThatHasNotPlayedYet)
{
    // An edit handed in and not yet taken, and one taken but still fading in: a command after
    // either works on it, so neither is lost behind a copy of the older table.
    for (const bool fading : { false, true })
        for (const int id : { 4, 25 }) // 4 makes a fresh copy, 25 reuses the editable table
        {
            StripMenuFixture f (5);
            QUOXWaveTableViewEdits::editTable (f.bank, [] (CQUOXWaveTable& t) {
                t.setNaiveTable (4, std::vector<float> ((size_t) kN, 0.0f), false, 0); // position 4 silenced
                return true;
            });
            if (fading)
            {
                f.bank.acceptChangedWaveTable(); // as the audio thread does at a block's start
                ASSERT_NE (f.bank.getPendingWaveTable(), nullptr);
            }
            // On every table the bank holds, as a strip click selects.
            QUOXWaveTableViewEdits::setSelection (f.bank, 0, true, 0, id == 4 ? 1 : 4);
            f.choose (id);
            const auto played = f.playedAfterBlocks();
            const auto expected = id == 4 ? std::vector<float> { 2, 3, -1 } : std::vector<float> { -1, 3, 2, 1, 0 };
            EXPECT_EQ (marks (*played), expected) << fading << " " << id;
        }
}
