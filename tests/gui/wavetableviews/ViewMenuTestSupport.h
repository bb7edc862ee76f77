#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace wtviews
{
// Every item of a menu and its submenus by id: what the user sees of it.
struct MenuItemSeen
{
    juce::String text;
    bool enabled = false, ticked = false;
};

inline std::map<int, MenuItemSeen> menuItems (const juce::PopupMenu& menu)
{
    std::map<int, MenuItemSeen> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            items[item.itemID] = { item.text, item.isEnabled, item.isTicked };
    }
    return items;
}

// The texts of the submenus and section headers, in order.
inline juce::StringArray menuHeadings (const juce::PopupMenu& menu)
{
    juce::StringArray headings;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader || item.subMenu != nullptr)
            headings.add (item.text);
    }
    return headings;
}
} // namespace wtviews
