/*
 * Prepares search words and cell texts and orders the search result in place. The sort takes its
 * keys from getCellText, so the table is ordered by the same text that its cells show. It
 * rearranges the element pointers without copying or deleting an element.
 */
#include "gui/presets/QUOXPresetSearch.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace QUOXPresetSearch
{
juce::StringArray splitSearchWords (const juce::String& text)
{
    juce::StringArray words;
    // For example, bass,#"soft pad" gives bass and "soft pad"; the empty token between the comma
    // and "#" is dropped below.
    words.addTokens (text, " ,#", "\"");
    words.trim();
    words.removeEmptyStrings();
    return words;
}

juce::String getCellText (const QUOXPresetElement& element, int columnId)
{
    switch (columnId)
    {
        case columnID: return element.internalID;
        case columnCategory: return element.category;
        case columnAuthor: return element.author;
        case columnTag: return element.tags;
        case columnFolder: return element.folder;
        case columnDate: return element.date;
        case columnName: return element.name;
        case columnRating: return juce::String (element.ranking);
        default: return {};
    }
}

void sortSearchResult (juce::OwnedArray<QUOXPresetElement>& result, int columnId, bool forward)
{
    const int n = result.size();
    if (columnId != 0 && n > 1)
    {
        // Keys are taken once, not per comparison.
        std::vector<juce::String> keys ((size_t) n);
        // For the Name column all keys stay empty, so the first comparison ties and the name alone
        // decides.
        for (int i = 0; i < n; ++i)
            keys[(size_t) i] = columnId == columnName ? juce::String() : getCellText (*result[i], columnId);
        std::vector<int> order ((size_t) n);
        std::iota (order.begin(), order.end(), 0);
        // UTF-8 bytes sort as their code points do: the raw texts compare without decoding.
        const auto less = [&] (int a, int b) {
            const int byKey = std::strcmp (keys[(size_t) a].toRawUTF8(), keys[(size_t) b].toRawUTF8());
            if (byKey != 0)
                return forward ? byKey < 0 : byKey > 0;
            const int byName = std::strcmp (result[a]->name.toRawUTF8(), result[b]->name.toRawUTF8());
            return forward ? byName < 0 : byName > 0;
        };
        // Elements equal in key and name keep their earlier order in both directions, since less
        // is then false either way.
        std::stable_sort (order.begin(), order.end(), less);
        juce::Array<QUOXPresetElement*> sorted;
        sorted.ensureStorageAllocated (n);
        for (const int i : order)
            sorted.add (result[i]);
        // Empties the array without deleting the elements; sorted holds the pointers until they
        // are added back, and the array owns them again.
        result.clear (false);
        for (auto* element : sorted)
            result.add (element);
    }
    for (int i = 0; i < result.size(); ++i)
    {
        // Runs for column 0 and for descending sorts too, so the Init element leads in any order.
        if (result[i]->isInit)
        {
            result.move (i, 0);
            break;
        }
    }
}
} // namespace QUOXPresetSearch
