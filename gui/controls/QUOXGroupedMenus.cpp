/*
 * Rebuilds a choice menu in three steps: its selectable items are copied out into a flat list, the
 * menu is cleared, and the items are added again under sub menus chosen from their text. Groups
 * are collected in a local list and appended last, in the order in which their first items
 * appeared. Numbering is a separate pass that changes ids in place and leaves the structure alone.
 */
#include "gui/controls/QUOXGroupedMenus.h"

#include "engine/parameters/QUOXConstants.h"

#include <vector>

namespace QUOXGroupedMenus
{
namespace
{
struct Item
{
    juce::String text;
    int id;
};

// Flattens the menu, sub menus included, into text and id pairs. Only these two survive a
// regrouping: the items are added again as enabled and unticked, whatever they were before.
std::vector<Item> leafItems (juce::PopupMenu& menu)
{
    std::vector<Item> items;
    juce::PopupMenu::MenuItemIterator it (menu, true);
    while (it.next())
    {
        const auto& item = it.getItem();
        if (item.subMenu == nullptr && ! item.isSeparator && ! item.isSectionHeader)
            items.push_back ({ item.text, item.itemID });
    }
    return items;
}

struct Group
{
    juce::String title;
    juce::PopupMenu menu;
};

// Finds the group, ignoring case, or adds an empty one at the end. The reference points into the
// vector, so it holds only until the next new group is added; callers use it at once.
juce::PopupMenu& groupNamed (std::vector<Group>& groups, const juce::String& title)
{
    for (auto& g : groups)
        if (g.title.equalsIgnoreCase (title))
            return g.menu;
    groups.push_back ({ title, {} });
    return groups.back().menu;
}

void appendGroups (juce::PopupMenu& menu, std::vector<Group>& groups)
{
    for (auto& g : groups)
        menu.addSubMenu (g.title, g.menu, true);
}
} // namespace

juce::String destinationGroupOf (const juce::String& text, bool& isMember)
{
    // Membership is tested in this order, the title in the order below; every title keyword is a
    // membership keyword, so the two give the same verdict on membership.
    static const char* const membership[] = { "OscA", "OscB", "OscC", "OscD", "MSEG", "LFO1", "LFO2", "LFO3", "LFO4", "LFO5",
                                              "Filter1", "Filter2", "Filter3", "ModMatrix", "Sampler", "Arp", "StepSeq", "EQ",
                                              "Chorus", "Flanger", "Distortion", "Compressor", "Reverb", "Delay", "Atomizer", "Comb",
                                              "FormantFilter", "Limiter", "Bitcrush", "Phaser", "Waveshaper", "Noise" };
    isMember = false;
    for (auto* k : membership)
        if (text.containsIgnoreCase (k))
            isMember = true;
    if (! isMember)
        return {};

    struct Row
    {
        const char* keyword;
        const char* title; // null: the keyword itself
    };
    // The first matching row wins, so the order matters. Matching ignores case and finds keywords
    // inside words: "StepSeq" and "Filter1 Freq" both contain "eq", and only because their own
    // rows come before "EQ" do they get the titles StepSeq and Filter1 instead of FX.
    static const Row titles[] = {
        { "OscA", nullptr }, { "OscB", nullptr }, { "OscC", nullptr }, { "OscD", nullptr }, { "MSEG", "MSEG" },
        { "LFO1", nullptr }, { "LFO2", nullptr }, { "LFO3", nullptr }, { "LFO4", nullptr }, { "LFO5", nullptr },
        { "Noise", "Noise" }, { "Sampler", "Sampler" }, { "ModMatrix", "ModMatrix" },
        { "Filter1", nullptr }, { "Filter2", nullptr }, { "Filter3", nullptr }, { "Arp", "Arp" }, { "StepSeq", "StepSeq" },
        { "EQ", "FX" }, { "Chorus", "FX" }, { "Flanger", "FX" }, { "Distortion", "FX" }, { "Compressor", "FX" },
        { "Reverb", "FX" }, { "Delay", "FX" }, { "Comb", "FX" }, { "FormantFilter", "FX" }, { "Limiter", "FX" },
        { "Bitcrush", "FX" }, { "Phaser", "FX" }, { "Waveshaper", "FX" }, { "Atomizer", "FX" }
    };
    for (auto& row : titles)
        if (text.containsIgnoreCase (row.keyword))
            return row.title != nullptr ? row.title : row.keyword;
    return {};
}

// Goes by the start of the text and, unlike the destination lookup, is case sensitive. A text with
// none of these prefixes gives an empty title.
juce::String filterTypeGroupOf (const juce::String& text)
{
    if (text.startsWith ("DQF"))
        return "Digital Quad Filters";
    if (text.startsWith ("BQF"))
        return "Biquad Filters";
    if (text.startsWith ("LDF"))
        return "Ladder Filters";
    if (text.startsWith ("SVF"))
        return "State Variable Filters";
    if (text.startsWith ("COMB") || text.startsWith ("SCREAM") || text.startsWith ("KRG"))
        return "Special Filters";
    return {};
}

void groupDestinations (juce::PopupMenu& menu)
{
    // The copy must be taken before the clear, which destroys the items it is read from.
    const auto items = leafItems (menu);
    menu.clear();
    std::vector<Group> groups;
    for (const auto& item : items)
    {
        bool member = false;
        const auto title = destinationGroupOf (item.text, member);
        if (! member)
        {
            // Added to the menu straight away, while groups wait until the loop is over; that puts
            // ungrouped items above all sub menus.
            menu.addItem (item.id, item.text, true, false);
            continue;
        }
        const int id = ModMatrixDestinationNames.indexOf (item.text) + 1;
        groupNamed (groups, title).addItem (id, item.text, true, false);
    }
    appendGroups (menu, groups);
}

void groupFilterTypes (juce::PopupMenu& menu)
{
    const auto items = leafItems (menu);
    menu.clear();
    std::vector<Group> groups;
    for (const auto& item : items)
        groupNamed (groups, filterTypeGroupOf (item.text)).addItem (item.id, item.text, true, false);
    appendGroups (menu, groups);
}

void renumber (juce::PopupMenu& menu)
{
    // One counter is shared by all levels, and a sub menu is numbered where it stands: A, a sub
    // menu with B and C, then D become 1, 2, 3, 4. The entry that opens a sub menu uses up no
    // number.
    int next = 1;
    std::function<void (juce::PopupMenu&)> walk = [&] (juce::PopupMenu& m) {
        juce::PopupMenu::MenuItemIterator it (m, false);
        while (it.next())
        {
            // A reference to the menu's own item, so the new id is written into the menu itself.
            auto& item = it.getItem();
            if (item.subMenu != nullptr)
                walk (*item.subMenu);
            else if (! item.isSeparator && ! item.isSectionHeader)
                item.itemID = next++;
        }
    };
    walk (menu);
}
} // namespace QUOXGroupedMenus
