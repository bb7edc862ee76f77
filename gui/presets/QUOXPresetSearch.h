#pragma once

#include "processor/QUOXPresetElement.h"

#include <juce_core/juce_core.h>

// What the browser does to the preset index's search result between keystrokes: the search text
// into words, the text of a table cell, and the table's sort. Plain functions, so the table and
// the benchmark run the same code.
namespace QUOXPresetSearch
{
// Table column ids (the settings store them as the sort column).
enum Column
{
    columnID = 1,
    columnCategory = 2,
    columnAuthor = 3,
    columnTag = 4,
    columnFolder = 5,
    columnDate = 6,
    columnName = 7,
    columnRating = 8
};

// Splits at blank, comma and "#"; a double-quoted stretch stays one word with its quotes; every
// word trimmed, empty words dropped.
juce::StringArray splitSearchWords (const juce::String& text);

// The text a cell of the column shows; the empty text for an unknown column.
juce::String getCellText (const QUOXPresetElement& element, int columnId);

// Sorts by the column's text (the name for the Name column, ties by name in the same direction),
// ascending when forward, comparing code points. Stable and O(n log n): a keystroke over
// thousands of presets never stalls the editor. Column 0 leaves the order; afterwards the Init
// element, if any, is moved to the top.
void sortSearchResult (juce::OwnedArray<QUOXPresetElement>& result, int columnId, bool forward);
} // namespace QUOXPresetSearch
