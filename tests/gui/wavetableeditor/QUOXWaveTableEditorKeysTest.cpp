// The main frame's keys while the "WT EDITOR" page is on screen, pressed on the frame as the
// focused component inside it passes them on.
#include "WaveTableEditTestSupport.h"

#include "engine/wavetable/CQUOXOscillatorBank.h"

#include "../shell/QUOXShellTestSupport.h"
#include "../../processor/QUOXMessagePump.h"

#include <gtest/gtest.h>

using namespace wtedit;

namespace
{
// Builds the shell with the editor tab in front and calls the frame's key handler directly, so the
// tests do not depend on keyboard focus.
struct KeysFixture
{
    QUOXShellRig rig;
    CQUOXOscillatorBank* bank = nullptr;

    KeysFixture()
    {
        rig.openEditor();
        rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabWTEditor);
        // Can only be set here, once the rig's processor exists. The rig is declared first and so
        // outlives the pointer.
        bank = &rig.processor->getOscillatorBank (0);
    }

    void setTable (int count, int current, bool multi = false, int begin = 0, int end = 0)
    {
        // Each position carries its original index as its id, so the order after an edit can be
        // read back as a list: { 0, 2, 3 } means that position 1 was deleted.
        bank->setWaveTable (idTable (count, current, multi, begin, end));
    }

    std::shared_ptr<CQUOXWaveTable> newest() const
    {
        auto changed = bank->getChangedWaveTable();
        return changed != nullptr ? changed : bank->getCurrentWaveTable();
    }

    std::string selection() const { return selectionOf (*newest()); }
    std::vector<float> ids() const { return idsOf (*newest()); }

    // The result tells whether the frame consumed the key.
    bool press (const juce::KeyPress& key) { return rig.frame().keyPressed (key, &rig.frame()); }
};

using KP = juce::KeyPress;
const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto shift = juce::ModifierKeys::shiftModifier;
} // namespace

TEST (QUOXWaveTableEditorKeys, KeysEditPositionsAndSelection)
{
    struct Case
    {
        const char* name;
        int count, current;
        bool multi;
        int begin, end;
        std::vector<KP> keys;
        std::vector<float> ids; // empty: the selection keys leave the positions alone
        // A single position is written as "2"; a range as "3..5 (5)", first to last with the
        // current position in brackets.
        std::string selection;
    };
    // The cut case as an example: taking 1..2 out of five leaves 0, 3, 4, End selects the 4, and
    // the paste replaces it with both cut positions, giving 0, 3, 1, 2. Ctrl+Insert puts the copy
    // in front of the current position and replaces nothing.
    const std::vector<Case> cases {
        { "left at 0 stays", 4, 0, false, 0, 0, { KP (KP::leftKey) }, {}, "0" },
        { "left ends a range", 6, 3, true, 2, 4, { KP (KP::leftKey) }, {}, "2" },
        { "right at the end stays", 4, 3, false, 0, 0, { KP (KP::rightKey) }, {}, "3" },
        { "home", 5, 3, false, 0, 0, { KP (KP::homeKey) }, {}, "0" },
        { "end", 5, 1, true, 0, 2, { KP (KP::endKey) }, {}, "4" },
        { "shift left twice from 5", 8, 5, false, 0, 0, { KP (KP::leftKey, shift, 0), KP (KP::leftKey, shift, 0) }, {}, "3..5 (5)" },
        { "shift right", 8, 5, false, 0, 0, { KP (KP::rightKey, shift, 0) }, {}, "5..6 (5)" },
        { "shift home", 8, 5, false, 0, 0, { KP (KP::homeKey, shift, 0) }, {}, "0..5 (5)" },
        { "shift end", 8, 5, false, 0, 0, { KP (KP::endKey, shift, 0) }, {}, "5..7 (5)" },
        { "ctrl a", 8, 5, false, 0, 0, { KP ('A', ctrl, 0) }, {}, "0..7 (5)" },
        { "delete", 4, 1, false, 0, 0, { KP (KP::deleteKey) }, { 0, 2, 3 }, "0" },
        { "insert", 3, 0, false, 0, 0, { KP (KP::insertKey) }, { 0, 0, 1, 2 }, "1" },
        { "ctrl d", 4, 0, true, 1, 2, { KP ('D', ctrl, 0) }, { 0, 1, 2, 1, 2, 3 }, "1..2 (0)" },
        { "ctrl r", 4, 0, true, 0, 3, { KP ('R', ctrl, 0) }, { 3, 2, 1, 0 }, "0..3 (0)" },
        { "ctrl t", 6, 0, true, 0, 5, { KP ('T', ctrl, 0) }, { 0, 2, 4 }, "0..2 (0)" },
        { "ctrl x then ctrl v", 5, 1, true, 1, 2, { KP ('X', ctrl, 0), KP (KP::endKey), KP ('V', ctrl, 0) }, { 0, 3, 1, 2 }, "2" },
        { "ctrl c then ctrl insert", 3, 0, false, 0, 0, { KP ('C', ctrl, 0), KP (KP::insertKey, ctrl, 0) }, { 0, 0, 1, 2 }, "0" },
        { "ctrl left moves the block", 5, 2, true, 2, 3, { KP (KP::leftKey, ctrl, 0) }, { 0, 2, 3, 1, 4 }, "1..2 (2)" },
        { "ctrl left at the front does nothing", 5, 0, true, 0, 2, { KP (KP::leftKey, ctrl, 0) }, { 0, 1, 2, 3, 4 }, "0..2 (0)" },
        { "ctrl right on the last does nothing", 4, 3, false, 0, 0, { KP (KP::rightKey, ctrl, 0) }, { 0, 1, 2, 3 }, "3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, so nothing that one case cuts, copies or selects can reach the
        // next.
        KeysFixture f;
        f.setTable (c.count, c.current, c.multi, c.begin, c.end);
        // Keys with nothing to do, such as Left at position 0, must also be consumed, or they
        // would travel on to other handlers.
        for (const auto& key : c.keys)
            EXPECT_TRUE (f.press (key));
        if (! c.ids.empty())
        {
            EXPECT_EQ (f.ids(), c.ids);
        }
        // Each key must have closed the edit it opened by the time the call returns.
        EXPECT_EQ (f.bank->editCounter.load(), 0);
        EXPECT_EQ (f.selection(), c.selection);
    }
}

TEST (QUOXWaveTableEditorKeys, CtrlNNormalisesOnTheWorkerService)
{
    KeysFixture f;
    f.bank->setWaveTable (makeTable ({ sine (1, 0.25f), sine (2, 0.5f) }));
    EXPECT_TRUE (f.press (KP ('N', ctrl, 0)));
    // The key returns at once; the normalised table arrives from the worker.
    auto tablePeak = [&] { return std::max (peakOf (cycleAt (*f.newest(), 0)), peakOf (cycleAt (*f.newest(), 1))); };
    // The louder cycle starts with a peak of 0.5, so a peak above 0.9 can only come from the
    // normalised table.
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return tablePeak() > 0.9f; }));
    EXPECT_NEAR (tablePeak(), 1.0f, 1.0e-3f);
}

TEST (QUOXWaveTableEditorKeys, ShiftDCyclesTheDrawMode)
{
    KeysFixture f;
    const int start = f.rig.processor->wtEditorDrawMode;
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (f.press (KP ('D', shift, 0)));
        modes.push_back (f.rig.processor->wtEditorDrawMode);
    }
    // The mode wraps after three: from 1 the presses give 2, 0 and 1 again, so the last one
    // restores the start value.
    EXPECT_EQ (modes, (std::vector<int> { (start + 1) % 3, (start + 2) % 3, start }));
}

TEST (QUOXWaveTableEditorKeys, OnOtherPagesTheKeysLeaveTheTableAlone)
{
    KeysFixture f;
    f.setTable (4, 2);
    f.rig.frame().tabbedComponent->setCurrentTabIndex (QUOXQuillmothComponent::tabPreset);
    const auto before = f.newest();
    // The results of these presses are ignored, since another page may use the same keys itself;
    // only the table matters.
    f.press (KP ('A', ctrl, 0));
    f.press (KP (KP::leftKey));
    f.press (KP (KP::deleteKey));
    // The pointer shows that no new table was installed; the selection and the ids below would
    // reveal a change made inside the same object.
    EXPECT_EQ (f.newest(), before);
    EXPECT_EQ (f.selection(), "2");
    EXPECT_EQ (f.ids(), (std::vector<float> { 0, 1, 2, 3 }));
}
