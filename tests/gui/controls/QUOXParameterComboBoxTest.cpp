/*
 * Checks the parameter-bound combo box against a live processor: its items, ids and texts must
 * agree with the parameter's own choices, and grouping a long menu must not change an id.
 * Selections are followed from the box to the parameter, and values from the attachment to the
 * box. Two helpers turn a popup menu into plain data, one keeping the top level and one the leaves
 * at any depth. Each test sets the box's processor before it calls bindParameter, and declares the
 * processor first so that it outlives the box.
 */
#include "gui/controls/QUOXGroupedMenus.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace QUOXGuiTest;

namespace
{
struct MenuLine
{
    juce::String text;
    int id;
    int subItems; // -1 for a plain item
};

// Only the top level becomes lines, but a submenu is counted to its full depth. A submenu without
// choices gives 0, which stays distinct from the -1 of a plain item.
std::vector<MenuLine> topLevel (juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    juce::PopupMenu::MenuItemIterator it (menu, false);
    while (it.next())
    {
        auto& item = it.getItem();
        int n = -1;
        if (item.subMenu != nullptr)
        {
            n = 0;
            juce::PopupMenu::MenuItemIterator sub (*item.subMenu, true);
            // Separators, headings and nested submenu titles carry item id 0, so only real choices
            // add to the count.
            while (sub.next())
                n += sub.getItem().itemID != 0 ? 1 : 0;
        }
        lines.push_back ({ item.text, item.itemID, n });
    }
    return lines;
}

// Leaves come in menu order, which in a grouped menu need not be the order of the ids.
std::vector<std::pair<int, juce::String>> allItems (juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> items;
    juce::PopupMenu::MenuItemIterator it (menu, true);
    while (it.next())
        if (it.getItem().subMenu == nullptr && it.getItem().itemID != 0)
            items.push_back ({ it.getItem().itemID, it.getItem().text });
    return items;
}
} // namespace

// The right count, ids within 1 to the count and no id twice together prove that the ids are
// exactly 1..n without a gap.
TEST (QUOXParameterComboBox, EveryChoiceOfTheLongBoxesSelectsItsParameterText)
{
    QUOXAudioProcessor p;
    struct Case
    {
        const char* id;
        int items;
    };
    for (auto c : { Case { "m_uModMatDest5", 212 }, Case { "m_uFilterType_Filter2", 62 }, Case { "m_uModMatSrce3", 29 }, Case { "m_uPolyMode", 3 } })
    {
        QUOXParameterComboBox box (c.id);
        box.processor = &p;
        box.bindParameter (c.id);
        // The list holds copies of the ids and texts, so selecting items in the loop cannot
        // disturb the iteration.
        const auto items = allItems (*box.getRootMenu());
        ASSERT_EQ ((int) items.size(), c.items) << c.id;
        // One element more than there are items, so an id serves directly as the index and element
        // 0 stays unused.
        std::vector<bool> seen ((size_t) c.items + 1, false);
        for (auto& [id, text] : items)
        {
            // Must stop the test rather than just record a failure, because the id indexes the
            // vector next.
            ASSERT_TRUE (id >= 1 && id <= c.items) << c.id << " " << text;
            EXPECT_FALSE (seen[(size_t) id]) << c.id << " id twice: " << id;
            seen[(size_t) id] = true;
            // The synchronous notification brings the choice to the parameter before the next line
            // reads its text.
            box.setSelectedId (id, juce::sendNotificationSync);
            EXPECT_EQ (textOf (p, c.id), text) << c.id << " item " << id;
            EXPECT_EQ (box.getText(), text);
        }
        box.setSelectedId (1, juce::sendNotificationSync);
    }
}

TEST (QUOXParameterComboBox, DestinationAndFilterMenusAreGroupedWithTheirTitlesAndCounts)
{
    QUOXAudioProcessor p;
    QUOXParameterComboBox destinations ("m_uModMatDest5");
    destinations.processor = &p;
    destinations.bindParameter ("m_uModMatDest5");
    // The second number is -1 for a plain item and otherwise the number of choices below the
    // title. The 3 plain items and the submenu counts add up to the 212 items the long box has in
    // the test above.
    const std::vector<std::pair<const char*, int>> expected = {
        { "---", -1 }, { "Pitch", -1 }, { "VoiceGain", -1 }, { "LFO1", 1 }, { "LFO2", 1 }, { "LFO3", 1 }, { "LFO4", 1 },
        { "LFO5", 1 }, { "OscA", 9 }, { "OscB", 9 }, { "OscC", 9 }, { "OscD", 9 }, { "MSEG", 35 }, { "Sampler", 7 },
        { "Noise", 5 }, { "Filter1", 7 }, { "Filter2", 7 }, { "Filter3", 7 }, { "Arp", 1 }, { "FX", 83 }, { "ModMatrix", 16 }
    };
    const auto lines = topLevel (*destinations.getRootMenu());
    // The loop indexes both lists with one counter, so unequal lengths have to end the test here.
    ASSERT_EQ (lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ (lines[i].text, juce::String (expected[i].first)) << i;
        EXPECT_EQ (lines[i].subItems, expected[i].second) << expected[i].first;
    }
    // Every destination keeps the id of its place in the list, wherever it is grouped.
    for (auto& [id, text] : allItems (*destinations.getRootMenu()))
        EXPECT_EQ (ModMatrixDestinationNames.indexOf (text) + 1, id) << text;
    // The box shows its value right after binding, although its menu was regrouped.
    EXPECT_EQ (destinations.getText(), textOf (p, "m_uModMatDest5"));
    // A combo box reports id 0 when nothing is selected.
    EXPECT_NE (destinations.getSelectedId(), 0);
    destinations.prepareMenuForShowing();
    int ticked = 0;
    juce::PopupMenu::MenuItemIterator it (*destinations.getRootMenu(), true);
    while (it.next())
        if (it.getItem().isTicked)
        {
            EXPECT_EQ (it.getItem().itemID, destinations.getSelectedId()) << ++ticked;
        }

    // indexOf gives -1 for a missing name, which becomes 0 here and is caught by the assertion
    // before it is used as an id.
    const int reverbSize = ModMatrixDestinationNames.indexOf ("ReverbSize") + 1;
    ASSERT_GT (reverbSize, 0);
    destinations.setSelectedId (reverbSize, juce::sendNotificationSync);
    EXPECT_EQ (textOf (p, "m_uModMatDest5"), "ReverbSize");

    QUOXParameterComboBox filters ("m_uFilterType_Filter2");
    filters.processor = &p;
    filters.bindParameter ("m_uFilterType_Filter2");
    // The families hold 17 + 24 + 8 + 9 + 4 = 62 filters, the full item count of this box, so none
    // is left outside a group.
    const std::vector<std::pair<const char*, int>> families = {
        { "Digital Quad Filters", 17 }, { "Biquad Filters", 24 }, { "Ladder Filters", 8 }, { "State Variable Filters", 9 }, { "Special Filters", 4 }
    };
    const auto filterLines = topLevel (*filters.getRootMenu());
    ASSERT_EQ (filterLines.size(), families.size());
    for (size_t i = 0; i < families.size(); ++i)
    {
        EXPECT_EQ (filterLines[i].text, juce::String (families[i].first));
        EXPECT_EQ (filterLines[i].subItems, families[i].second) << families[i].first;
    }
    EXPECT_EQ (filters.getText(), textOf (p, "m_uFilterType_Filter2"));
}

TEST (QUOXParameterComboBox, ValueMapsToTheNearestItemWithTiesToEven)
{
    QUOXAudioProcessor p;
    // "m_bLegatoMode" is a switch (two steps), the smallest box there is.
    QUOXParameterComboBox box ("m_bLegatoMode");
    box.processor = &p;
    box.bindParameter ("m_bLegatoMode");
    ASSERT_EQ (box.getNumberOfIds(), 2);
    struct Case
    {
        float normalised;
        int id;
    };
    // With two items the position is the value itself: 0.49 rounds to index 0 (id 1) and 0.51 to
    // index 1 (id 2). The tie at 0.5 goes to the even index 0, so id 1. From the second case on,
    // each expected id differs from the one before, so a box that did not move would fail.
    for (auto c : { Case { 0.49f, 1 }, Case { 0.51f, 2 }, Case { 0.5f, 1 }, Case { 1.0f, 2 }, Case { 0.0f, 1 } })
    {
        box.attachment->setValue (c.normalised); // the range is 0..1, so the value is its own position
        EXPECT_EQ (box.getSelectedId(), c.id) << c.normalised;
    }
}

TEST (QUOXParameterComboBox, ChoosingTheSelectedItemStartsNoGestureAnotherIsOne)
{
    QUOXAudioProcessor p;
    RecordingHost host;
    p.addListener (&host);
    QUOXParameterComboBox box ("m_uPolyMode");
    box.processor = &p;
    box.bindParameter ("m_uPolyMode");
    p.undoManager.clearUndoHistory();
    // Binding may already have left events, so the record starts empty here and holds only what
    // the two calls below cause.
    host.events.clear();
    box.setSelectedId (box.getSelectedId(), juce::sendNotificationSync);
    box.attachment->setValue (valueOf (p, "m_uPolyMode")); // a poll with an unchanged value
    EXPECT_TRUE (host.events.empty());

    // Any id but the selected one will do; 1 and 2 both exist in this three-item box.
    const int other = box.getSelectedId() == 1 ? 2 : 1;
    box.setSelectedId (other, juce::sendNotificationSync);
    EXPECT_EQ (host.count ('b'), 1);
    EXPECT_EQ (host.count ('e'), 1);
    EXPECT_TRUE (host.gesturesPaired());
    EXPECT_EQ (textOf (p, "m_uPolyMode"), box.getText());
    // The host is declared after the processor and is destroyed before it, so it has to unregister
    // while both exist.
    p.removeListener (&host);
}

TEST (QUOXParameterComboBox, AnUnknownIdLeavesAnEmptyBoxThatShowsTheNoChoicesItem)
{
    QUOXAudioProcessor p;
    QUOXParameterComboBox box ("m_uNoSuchChoice");
    box.processor = &p;
    box.bindParameter ("m_uPolyMode");
    ASSERT_EQ (box.getNumberOfIds(), 3);
    // Binding first to a real parameter fills the box with 3 items, so the 0 below shows that
    // rebinding cleared them and not that the box was empty from the start.
    box.bindParameter ("m_uNoSuchChoice");
    EXPECT_EQ (box.getNumberOfIds(), 0);
    EXPECT_EQ (box.attachment, nullptr);
    box.setTextWhenNoChoicesAvailable ("---");
    box.prepareMenuForShowing();
    juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true);
    // The placeholder is the menu's only entry and is disabled, so it can be read but not chosen.
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().text, "---");
    EXPECT_FALSE (it.getItem().isEnabled);
    EXPECT_FALSE (it.next());
}
