/*
 * Merges settings values held in memory; it opens no file and keeps no state between calls. merge
 * starts from a copy of theirs and goes over it: plain fields through pick, while favourites,
 * stars, banks and controllers each have a helper that also tells a removal from an addition by
 * looking at base. QUOXSettingsSync calls it around its reads and writes and keeps the result for
 * the next merge, so the result's texts and mappings must agree. The other two methods compare or
 * filter finished values.
 */
#include "processor/QUOXSettingsMerge.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace
{
using Entries = std::vector<std::pair<juce::String, int>>;

// When both sides changed a value, mine wins. With base 820 and theirs 900, mine at 820 gives 900
// and mine at 700 gives 700. A value changed and then set back to base counts as unchanged.
template <typename T>
T pick (const T& base, const T& mine, const T& theirs)
{
    return mine != base ? mine : theirs;
}

// Hashed, not ordered: a large library holds hundreds of thousands of entries whose ids share
// long prefixes, and ordered sets spent seconds comparing them.
struct EntryHash
{
    size_t operator() (const std::pair<juce::String, int>& entry) const noexcept
    {
        return std::hash<juce::String>() (entry.first) * 31u + (size_t) entry.second;
    }
};
using EntrySet = std::unordered_set<std::pair<juce::String, int>, EntryHash>;

EntrySet asSet (const Entries& entries)
{
    // The third argument is the bucket count, sized up front to avoid rehashing while a large list
    // goes in. Duplicates collapse here.
    return { entries.begin(), entries.end(), entries.size() };
}

// Base {A, B}, mine {A, C} and theirs {A, B, D} give A, C, D: B is in base but gone from mine, so
// it counts as removed, while C and D are new on one side each. The early returns compare the
// lists in order, so a mere reordering by mine takes the full path and keeps mine's order.
Entries mergeFavorites (const Entries& base, const Entries& mine, const Entries& theirs)
{
    if (mine == base)
        return theirs;
    if (theirs == base)
        return mine;
    // Mine's entries first, in mine's order, so that with nothing new from theirs the result is
    // mine as it stands; then what theirs added.
    const auto baseSet = asSet (base);
    const auto theirSet = asSet (theirs);
    const auto mineSet = asSet (mine);
    Entries result;
    result.reserve (mine.size() + theirs.size());
    // An entry that base has and theirs lacks was removed by theirs, so it is dropped here even
    // though mine still holds it.
    for (const auto& entry : mine)
        if (theirSet.count (entry) > 0 || baseSet.count (entry) == 0)
            result.push_back (entry);
    EntrySet added;
    for (const auto& entry : theirs)
        if (mineSet.count (entry) == 0 && baseSet.count (entry) == 0 && added.insert (entry).second)
            result.push_back (entry);
    return result;
}

// No rating and a rating of 0 or less are the same: the file holds only ratings above 0.
std::unordered_map<juce::String, int> ratings (const Entries& entries)
{
    std::unordered_map<juce::String, int> result (entries.size());
    for (const auto& [presetID, ranking] : entries)
    {
        // The last entry of a preset decides: rankings 3 and then 0 leave it without a rating. As
        // no zero is stored, two of these maps can be compared directly.
        if (ranking > 0)
            result[presetID] = ranking;
        else
            result.erase (presetID);
    }
    return result;
}

int ratingOf (const std::unordered_map<juce::String, int>& map, const juce::String& presetID)
{
    const auto it = map.find (presetID);
    return it != map.end() ? it->second : 0;
}

// A missing rating reads as 0, so removing a star is a change like any other: base 3, mine none
// and theirs 5 pick 0, and the star is left out. With mine still at 3 the result is 5. The maps
// iterate in no fixed order, hence the sort at the end.
Entries mergeStars (const Entries& base, const Entries& mine, const Entries& theirs)
{
    const auto b = ratings (base), m = ratings (mine), t = ratings (theirs);
    std::unordered_set<juce::String> ids (b.size() + m.size() + t.size());
    Entries result;
    for (const auto* map : { &t, &m, &b })
        for (const auto& entry : *map)
            if (ids.insert (entry.first).second)
                if (const int ranking = pick (ratingOf (b, entry.first), ratingOf (m, entry.first), ratingOf (t, entry.first)); ranking > 0)
                    result.emplace_back (entry.first, ranking);
    // In the order of the index's map: by code point, which is the byte order of UTF-8.
    std::sort (result.begin(), result.end(),
               [] (const auto& x, const auto& y) { return std::strcmp (x.first.toRawUTF8(), y.first.toRawUTF8()) < 0; });
    return result;
}

int countOf (const juce::StringArray& list, const juce::String& entry)
{
    int n = 0;
    for (const auto& s : list)
        n += (s == entry) ? 1 : 0;
    return n;
}

// An entry's position is its program and an entry may occur more than once, so this works with
// counts and positions instead of sets. It edits a copy of theirs, removals first.
juce::StringArray mergeBank (const juce::StringArray& base, const juce::StringArray& mine, const juce::StringArray& theirs)
{
    if (mine == base || mine == theirs)
        return theirs;
    if (theirs == base)
        return mine;

    juce::StringArray result (theirs);
    // The entries mine removed (as many of each as it holds fewer than base) leave theirs.
    std::set<juce::String> seen;
    for (const auto& entry : base)
    {
        if (! seen.insert (entry).second)
            continue;
        // For base [A, A, B] and mine [A, B] one A goes, the first in theirs. Each distinct entry
        // is handled once, or its count would be removed again for every repeat in base. Theirs
        // may have dropped the entry already, hence the index test.
        for (int n = countOf (base, entry) - countOf (mine, entry); n > 0; --n)
            if (const int at = result.indexOf (entry); at >= 0)
                result.remove (at);
    }
    // The entries mine added go in at the program they have in mine, unless theirs added them too.
    std::map<juce::String, int> occurrence;
    for (int i = 0; i < mine.size(); ++i)
    {
        const auto& entry = mine[i];
        // k counts the earlier occurrences of this entry in mine; the first ones, up to base's
        // count, are not additions. Base [A], mine [A, B] and theirs [A, C] give [A, B, C]: B goes
        // in at 1 and moves C up one program.
        const int k = occurrence[entry]++;
        if (k < countOf (base, entry) || countOf (result, entry) > k)
            continue;
        result.insert (juce::jmin (i, result.size()), entry);
    }
    // Insertions can push a full bank past its limit; the entries at the highest programs are then
    // lost.
    while (result.size() > QUOXSettingsFile::kMaxBankEntries)
        result.remove (result.size() - 1);
    return result;
}

// An absent text and an unmapped one in any letter case become the same text, so they never count
// as a difference.
juce::String normalisedText (const juce::String& text)
{
    return (text.isEmpty() || text.equalsIgnoreCase (QUOXSettingsFile::kUnmappedText)) ? juce::String (QUOXSettingsFile::kUnmappedText)
                                                                                       : text;
}

// Compares by stored text. Theirs' text comes from controllerTexts, not from its mapping, because
// the file may name something the mapping cannot express.
MidiCCMapping mergeController (int c, const QUOXSettingsFile& base, const QUOXSettingsFile& mine, const QUOXSettingsFile& theirs,
                               const juce::StringArray& parameterIDs)
{
    const auto& m = mine.midiCCMapping[(size_t) c];
    const auto mineText = normalisedText (QUOXSettingsFile::controllerText (m, parameterIDs));
    const auto baseText = normalisedText (QUOXSettingsFile::controllerText (base.midiCCMapping[(size_t) c], parameterIDs));
    const auto theirText = normalisedText (theirs.controllerTexts[(size_t) c]);
    if (mineText != baseText || theirText == mineText)
        return m;
    const auto& t = theirs.midiCCMapping[(size_t) c];
    if (t.parameterIndex >= 0 || theirText == QUOXSettingsFile::kUnmappedText)
        return t;
    // A control of the editor, or a parameter this build does not have: kept as the file says it.
    MidiCCMapping kept;
    kept.parameterIndex = MidiCCMapping::kControlTarget;
    kept.componentID = theirText;
    return kept;
}
} // namespace

QUOXSettingsFile QUOXSettingsMerge::merge (const QUOXSettingsFile& base, const QUOXSettingsFile& mine, const QUOXSettingsFile& theirs,
                                           const juce::StringArray& parameterIDs)
{
    QUOXSettingsFile r (theirs);
    // Each plain setting needs its own line below: a field not taken keeps theirs' value, and a
    // change in mine would be lost.
    const auto take = [&] (auto field) { r.*field = pick (base.*field, mine.*field, theirs.*field); };
    take (&QUOXSettingsFile::presetRootFolder);
    take (&QUOXSettingsFile::wavetableRootFolder);
    take (&QUOXSettingsFile::wavRootFolder);
    take (&QUOXSettingsFile::pluginWidth);
    take (&QUOXSettingsFile::pluginHeight);
    take (&QUOXSettingsFile::skinIndex);
    take (&QUOXSettingsFile::uiFontSize);
    take (&QUOXSettingsFile::wavetableFrequencyMode);
    take (&QUOXSettingsFile::disableOpenGLGFX);
    take (&QUOXSettingsFile::mpeMode);
    take (&QUOXSettingsFile::pitchBendRange);
    take (&QUOXSettingsFile::wtEditorDrawMode);
    take (&QUOXSettingsFile::wtEditorGridMode);
    take (&QUOXSettingsFile::wtEditorBinMode);
    take (&QUOXSettingsFile::wtEditorBinEditMode);
    for (size_t s = 0; s < (size_t) QUOXSettingsFile::kNumSkins; ++s)
    {
        r.presetBrowserSortColumn[s] = pick (base.presetBrowserSortColumn[s], mine.presetBrowserSortColumn[s], theirs.presetBrowserSortColumn[s]);
        r.presetBrowserSortForward[s] = pick (base.presetBrowserSortForward[s], mine.presetBrowserSortForward[s], theirs.presetBrowserSortForward[s]);
    }
    for (size_t i = 0; i < r.togglePerspectiveDisplay.size(); ++i)
        r.togglePerspectiveDisplay[i] = pick (base.togglePerspectiveDisplay[i], mine.togglePerspectiveDisplay[i], theirs.togglePerspectiveDisplay[i]);

    r.favorites = mergeFavorites (base.favorites, mine.favorites, theirs.favorites);
    r.stars = mergeStars (base.stars, mine.stars, theirs.stars);
    for (size_t b = 0; b < (size_t) QUOXSettingsFile::kNumBanks; ++b)
        r.programChangeBanks[b] = mergeBank (base.programChangeBanks[b], mine.programChangeBanks[b], theirs.programChangeBanks[b]);
    for (int c = 0; c < QUOXSettingsFile::kNumControllers; ++c)
    {
        r.midiCCMapping[(size_t) c] = mergeController (c, base, mine, theirs, parameterIDs);
        // The copied texts are still those of theirs. QUOXSettingsSync keeps a written result as
        // the file's values, and the next merge reads these texts as theirs, so they must follow
        // the merged mapping.
        r.controllerTexts[(size_t) c] = normalisedText (QUOXSettingsFile::controllerText (r.midiCCMapping[(size_t) c], parameterIDs));
    }
    // The result holds whole lists, which a taker applies as a read's would be.
    r.presetDataRead = true;
    r.programChangeBankRead.fill (true);
    return r;
}

// Banks must match position by position, since that is the program. For favourites and stars the
// plain list comparison comes first, so that hash containers are built only when the lists differ.
bool QUOXSettingsMerge::samePresetData (const QUOXSettingsFile& a, const QUOXSettingsFile& b)
{
    if (a.programChangeBanks != b.programChangeBanks || a.favorites.size() != b.favorites.size())
        return false;
    const bool sameFavorites = a.favorites == b.favorites || asSet (a.favorites) == asSet (b.favorites);
    return sameFavorites && (a.stars == b.stars || ratings (a.stars) == ratings (b.stars));
}

std::array<MidiCCMapping, QUOXSettingsFile::kNumControllers> QUOXSettingsMerge::controllersToTakeOver (const QUOXSettingsFile& merged,
                                                                                                    const QUOXSettingsFile& mine)
{
    auto entries = merged.midiCCMapping;
    // Only the returned copy is reset to the default entry; merged keeps the mapping. A control
    // mapping that mine holds identically passes through.
    for (size_t c = 0; c < entries.size(); ++c)
        if (entries[c].parameterIndex == MidiCCMapping::kControlTarget && entries[c] != mine.midiCCMapping[c])
            entries[c] = {};
    return entries;
}
