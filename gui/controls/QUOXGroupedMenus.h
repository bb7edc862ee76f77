#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Regrouping of a long choice menu into sub menus; items keep their ids.
namespace QUOXGroupedMenus
{
// The sub menu title of a modulation destination ("" when it stays at the top level).
juce::String destinationGroupOf (const juce::String& itemText, bool& isMember);
juce::String filterTypeGroupOf (const juce::String& itemText);

// Rebuilds the menu: destinations in sub menus per module (items not in a group stay on top; the
// group items take 1 + their position in the destination list as id).
void groupDestinations (juce::PopupMenu& menu);
// Rebuilds the menu: filter types in sub menus per family.
void groupFilterTypes (juce::PopupMenu& menu);
// Gives every item of the menu, sub menus included, the ids 1, 2, 3, ... in order.
void renumber (juce::PopupMenu& menu);
} // namespace QUOXGroupedMenus
