// Two processors on one data folder, as two standalones on one home or two plug-in instances in
// one host: each one's favourites, stars, bank entries, controller mappings and settings survive
// the other's writes, in the file and in both instances' memory.
#include "QUOXMessagePump.h"
#include "QUOXScopedDataFolder.h"

#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXSettingsFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// What one instance adds.
struct Edits
{
    juce::String favorite;
    int group;
    juce::String starred;
    int stars;
    juce::String mapped;
    int bank;
    int controller;
    int parameterIndex;
};

const Edits kEditsA { "/p/a.qmp", 0, "/p/starred-a.qmp", 4, "/p/bank-a.qmp", 0, 20, 3 };
const Edits kEditsB { "/p/b.qmp", 1, "/p/starred-b.qmp", 2, "/p/bank-b.qmp", 0, 21, 4 };

void edit (QUOXAudioProcessor& processor, const Edits& e)
{
    auto& index = processor.presetData;
    index.addPresetToFavorites (e.favorite, e.group);
    index.setPresetStars (e.starred, e.stars);
    index.setProgramMapping (e.mapped, e.bank, index.programChangeBanks[(size_t) e.bank].size());
    MidiCCMapping mapping;
    mapping.parameterIndex = e.parameterIndex;
    processor.midiCCMap.setEntry (e.controller, mapping);
}

bool hasFavorite (const std::vector<std::pair<juce::String, int>>& list, const juce::String& id, int group)
{
    return std::find (list.begin(), list.end(), std::make_pair (id, group)) != list.end();
}

// Which of the edits are missing from the file, as text ("" when all are there).
juce::String missingOnDisk (const QUOXScopedDataFolder& folder, const Edits& e)
{
    QUOXSettingsFile stored;
    if (stored.read (QUOXSettingsFile::getSettingsFile (folder.get()), {}) != QUOXSettingsFile::ReadStatus::ok)
        return "no readable file";
    juce::StringArray missing;
    if (! hasFavorite (stored.favorites, e.favorite, e.group))
        missing.add ("favourite " + e.favorite);
    if (! hasFavorite (stored.stars, e.starred, e.stars))
        missing.add ("stars of " + e.starred);
    if (! stored.programChangeBanks[(size_t) e.bank].contains (e.mapped))
        missing.add ("bank entry " + e.mapped);
    if (stored.controllerTexts[(size_t) e.controller] == QUOXSettingsFile::kUnmappedText)
        missing.add ("controller " + juce::String (e.controller));
    return missing.joinIntoString (", ");
}

juce::String missingInMemory (QUOXAudioProcessor& processor, const Edits& e)
{
    auto& index = processor.presetData;
    juce::StringArray missing;
    bool favourite = false;
    const auto range = index.favorites.equal_range (e.favorite);
    for (auto it = range.first; it != range.second; ++it)
        favourite = favourite || it->second == e.group;
    if (! favourite)
        missing.add ("favourite " + e.favorite);
    if (index.favoritesCount[(size_t) e.group] < 1)
        missing.add ("count of group " + juce::String (e.group));
    const auto star = index.stars.find (e.starred);
    if (star == index.stars.end() || star->second != e.stars)
        missing.add ("stars of " + e.starred);
    if (! index.programChangeBanks[(size_t) e.bank].contains (e.mapped))
        missing.add ("bank entry " + e.mapped);
    if (processor.midiCCMap.getEntry (e.controller).parameterIndex != e.parameterIndex)
        missing.add ("controller " + juce::String (e.controller));
    return missing.joinIntoString (", ");
}

enum class Order
{
    aThenB,   // A edits and writes, then B edits and writes
    bThenA,
    crossed   // both edit before either writes: each writes over a file the other has not seen
};

struct Case
{
    Order order;
    bool withEditors;
    const char* name;
};

class QUOXSharedSettings : public ::testing::TestWithParam<Case>
{
};

std::unique_ptr<juce::AudioProcessorEditor> openEditor (QUOXAudioProcessor& processor)
{
    return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
}
} // namespace

TEST_P (QUOXSharedSettings, NeitherInstanceLosesTheOthersEdits)
{
    const auto& c = GetParam();
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor a, b;
    std::unique_ptr<juce::AudioProcessorEditor> editorA, editorB;
    if (c.withEditors)
    {
        editorA = openEditor (a);
        editorB = openEditor (b);
    }

    if (c.order == Order::crossed)
    {
        edit (a, kEditsA);
        edit (b, kEditsB);
        ASSERT_TRUE (a.writeSettingsToFile());
        ASSERT_TRUE (b.writeSettingsToFile());
    }
    else
    {
        const bool aFirst = c.order == Order::aThenB;
        for (auto* p : { aFirst ? &a : &b, aFirst ? &b : &a })
        {
            edit (*p, p == &a ? kEditsA : kEditsB);
            ASSERT_TRUE (p->writeSettingsToFile());
        }
    }
    // And the delayed writes the edits posted run too.
    QUOXMessagePump::runFor (2 * QUOXAudioProcessor::kSettingsWriteDelayMs);

    for (const auto* e : { &kEditsA, &kEditsB })
        EXPECT_EQ (missingOnDisk (folder, *e), "") << "on disk";

    // Each takes the other's edits over once the file changed (the processor's timer does it).
    for (auto* p : { &a, &b })
    {
        const bool took = QUOXMessagePump::runUntil ([&] { return missingInMemory (*p, kEditsA).isEmpty() && missingInMemory (*p, kEditsB).isEmpty(); });
        EXPECT_TRUE (took) << (p == &a ? "A" : "B") << " misses: " << missingInMemory (*p, kEditsA) << " / " << missingInMemory (*p, kEditsB);
    }

    // A Reload, and an editor opened anew (a whole read of the file), keep them all.
    a.rescanPresets();
    editorB.reset();
    editorB = openEditor (b);
    for (auto* p : { &a, &b })
        for (const auto* e : { &kEditsA, &kEditsB })
            EXPECT_EQ (missingInMemory (*p, *e), "") << (p == &a ? "A after a rescan" : "B after a new editor");
    EXPECT_EQ (a.presetData.favoritesCount[0], 1);
    EXPECT_EQ (a.presetData.favoritesCount[1], 1);
    for (const auto* e : { &kEditsA, &kEditsB })
        EXPECT_EQ (missingOnDisk (folder, *e), "") << "on disk at the end";
}

INSTANTIATE_TEST_SUITE_P (OrdersAndEditors, QUOXSharedSettings,
                          ::testing::Values (Case { Order::aThenB, false, "AThenB" }, Case { Order::bThenA, false, "BThenA" },
                                             Case { Order::crossed, false, "Crossed" }, Case { Order::aThenB, true, "AThenBWithEditors" },
                                             Case { Order::bThenA, true, "BThenAWithEditors" },
                                             Case { Order::crossed, true, "CrossedWithEditors" }),
                          [] (const ::testing::TestParamInfo<Case>& param) { return std::string (param.param.name); });

// The settings other than the preset data: each instance's change reaches the file, and neither
// writes back the other's older value.
TEST (QUOXSharedSettingsKeys, EachInstancesChangedSettingStays)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor a, b;
    a.skinIndex = 1;
    a.wtEditorGridMode = 5;
    b.mpeMode = 2;
    b.togglePerspectiveDisplay[2] = true;
    ASSERT_TRUE (a.writeSettingsToFile());
    ASSERT_TRUE (b.writeSettingsToFile());
    // A writes again for a change of its own: B's settings stay.
    a.wtEditorDrawMode = 2;
    ASSERT_TRUE (a.writeSettingsToFile());

    QUOXSettingsFile stored;
    ASSERT_EQ (stored.read (QUOXSettingsFile::getSettingsFile (folder.get()), {}), QUOXSettingsFile::ReadStatus::ok);
    EXPECT_EQ (stored.skinIndex, 1);
    EXPECT_EQ (stored.wtEditorGridMode, 5);
    EXPECT_EQ (stored.wtEditorDrawMode, 2);
    EXPECT_EQ (stored.mpeMode, 2);
    EXPECT_TRUE (stored.togglePerspectiveDisplay[2]);

    // B's next whole read (a new editor) shows A's settings, with its own.
    ASSERT_TRUE (b.readSettingsFromFile());
    EXPECT_EQ (b.skinIndex, 1);
    EXPECT_EQ (b.wtEditorDrawMode, 2);
    EXPECT_EQ (b.mpeMode, 2);
}

// Removals are changes too: a favourite one instance removes stays removed, while the other's
// later write keeps its own additions.
TEST (QUOXSharedSettingsKeys, ARemovalIsNotUndoneByTheOthersWrite)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor a, b;
    a.presetData.addPresetToFavorites ("/p/old.qmp", 2);
    a.presetData.setPresetStars ("/p/old.qmp", 5);
    ASSERT_TRUE (a.writeSettingsToFile());
    b.rescanPresets();
    ASSERT_EQ (b.presetData.favorites.count ("/p/old.qmp"), 1u);

    // A removes them as the browser does; B, which still holds them, adds something else.
    a.presetData.favorites.erase ("/p/old.qmp");
    a.presetData.recountFavorites();
    a.presetData.setPresetStars ("/p/old.qmp", 0);
    ASSERT_TRUE (a.writeSettingsToFile());
    b.presetData.addPresetToFavorites ("/p/new.qmp", 3);
    ASSERT_TRUE (b.writeSettingsToFile());

    QUOXSettingsFile stored;
    ASSERT_EQ (stored.read (QUOXSettingsFile::getSettingsFile (folder.get()), {}), QUOXSettingsFile::ReadStatus::ok);
    EXPECT_FALSE (hasFavorite (stored.favorites, "/p/old.qmp", 2));
    EXPECT_TRUE (stored.stars.empty());
    EXPECT_TRUE (hasFavorite (stored.favorites, "/p/new.qmp", 3));
    EXPECT_EQ (b.presetData.favorites.count ("/p/old.qmp"), 0u);
    EXPECT_EQ (b.presetData.favoritesCount[2], 0);
}
