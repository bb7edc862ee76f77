/*
 * Checks the splitting of search text, then filters and sorts 5000 generated presets and compares
 * each row with a slow, simple reference. For each case the index gets its filters and words,
 * applyPresetFilters builds searchResult, and sortSearchResult puts it in order. referenceResult
 * works from the same index and words and must arrive at the same presets in the same order.
 */
#include "QUOXPresetFixture.h"

#include "gui/presets/QUOXPresetSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The reference: a plain reading of the filter and sort rules, one element at a time.
bool referenceKeeps (const QUOXPresetElement& e, const juce::StringArray& words, const juce::StringArray& codes, const juce::StringArray& folders)
{
    // An empty list sets no limit. Otherwise the first two letters of the category decide, in
    // upper or lower case: BA Bass passes for the code BA.
    if (! codes.isEmpty() && ! codes.contains (e.category.substring (0, 2), true))
        return false;
    if (! folders.isEmpty() && ! folders.contains (e.folder, true))
        return false;
    // Every word must occur in at least one field, but different words may match in different
    // fields. With no words, this loop rejects nothing.
    for (const auto& word : words)
    {
        const juce::String fields[] = { e.internalID, e.name, e.date, e.category, e.tags, e.author, e.folder, e.comments };
        bool found = false;
        for (const auto& field : fields)
            found = found || field.containsIgnoreCase (word);
        if (! found)
            return false;
    }
    return true;
}

std::vector<const QUOXPresetElement*> referenceResult (const QUOXPresetData& index, const juce::StringArray& words, const juce::StringArray& codes,
                                                       const juce::StringArray& folders, int column, bool forward)
{
    std::vector<const QUOXPresetElement*> kept;
    const QUOXPresetElement* init = nullptr;
    for (auto* e : index.presets)
    {
        if (! referenceKeeps (*e, words, codes, folders))
            continue;
        if (e->isInit)
            init = e;
        else
            kept.push_back (e);
    }
    // Insertion sort: stable by construction.
    for (size_t i = 1; i < kept.size(); ++i)
        for (size_t j = i; j > 0; --j)
        {
            const auto& a = *kept[j - 1];
            const auto& b = *kept[j];
            // For the name column the comparison is left at zero, so the name test below decides
            // alone.
            int c = column == QUOXPresetSearch::columnName ? 0 : QUOXPresetSearch::getCellText (a, column).compare (QUOXPresetSearch::getCellText (b, column));
            if (c == 0)
                c = a.name.compare (b.name);
            // The direction also applies to the name tie-break, so a backward sort reverses names
            // within equal cells. When both compare equal, the break keeps index order in either
            // direction.
            if ((forward && c > 0) || (! forward && c < 0))
                std::swap (kept[j - 1], kept[j]);
            else
                break;
        }
    // Init leads the list in both directions, but only if it passed the filters like any other
    // preset.
    if (init != nullptr)
        kept.insert (kept.begin(), init);
    return kept;
}
} // namespace

TEST (QUOXPresetSearch, SplitsAtBlankCommaAndHashKeepingQuotedWordsWhole)
{
    EXPECT_EQ (QUOXPresetSearch::splitSearchWords ("dark, wide#mono").joinIntoString ("|"), "dark|wide|mono");
    EXPECT_EQ (QUOXPresetSearch::splitSearchWords (" ,,## ").size(), 0);
    EXPECT_EQ (QUOXPresetSearch::splitSearchWords ("\"deep sub\" bass").joinIntoString ("|"), "\"deep sub\"|bass");
}

TEST (QUOXPresetSearch, FiveThousandPresetsFilterAndSortAsTheReferenceDoes)
{
    QUOXPresetData index;
    QUOXPresetFixture::fill (index, 5000);
    struct Case
    {
        const char* search;
        juce::StringArray codes, folders;
        int column;
        bool forward;
    };
    // The blank splits as well as the hash, so author 1#2017 means three words: author, 1 and
    // 2017.
    const Case cases[] = {
        { "", {}, {}, QUOXPresetSearch::columnName, true },
        { "pad", {}, {}, QUOXPresetSearch::columnName, false },
        { "dark, wide", {}, {}, QUOXPresetSearch::columnAuthor, true },
        { "author 1#2017", {}, {}, QUOXPresetSearch::columnDate, false },
        { "", { "ST" }, {}, QUOXPresetSearch::columnCategory, true },
        { "", { "IN", "OC" }, {}, QUOXPresetSearch::columnTag, false },
        { "live", {}, { "Live" }, QUOXPresetSearch::columnFolder, true },
        { "", {}, { "Factory" }, QUOXPresetSearch::columnID, false },
        { "usr00", { "BA" }, { "User", "Factory Bass" }, QUOXPresetSearch::columnRating, true },
        { "nothing-matches-this", {}, {}, QUOXPresetSearch::columnName, true },
        { "PAD DaRk", {}, {}, QUOXPresetSearch::columnName, true }, // letters of either case match
        { "AuThOr 3", {}, {}, QUOXPresetSearch::columnAuthor, false },
    };
    for (const auto& c : cases)
    {
        index.filterTokens = c.folders;
        index.categoryFilter = c.codes;
        index.searchWords = QUOXPresetSearch::splitSearchWords (c.search);
        index.applyPresetFilters();
        QUOXPresetSearch::sortSearchResult (index.searchResult, c.column, c.forward);
        const auto expected = referenceResult (index, index.searchWords, c.codes, c.folders, c.column, c.forward);
        ASSERT_EQ ((size_t) index.searchResult.size(), expected.size()) << c.search;
        // Comparing presetID and not the name also reveals a wrong order among presets of equal
        // name, since the fixture ends each path with its own number.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (index.searchResult[(int) i]->presetID, expected[i]->presetID) << c.search << " row " << i;
    }
}
