// Two processors on one data folder writing the settings file at the same time, each from its own
// thread, as two instances in two hosts do: every entry either adds is in the file at the end.
#include "QUOXMessagePump.h"
#include "QUOXScopedDataFolder.h"

#include "processor/QUOXAudioProcessor.h"
#include "processor/QUOXSettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace
{
constexpr int kWritesPerInstance = 60;

juce::String presetOf (int instance, int n)
{
    return "/p/" + juce::String (instance) + "-" + juce::String (n) + ".qmp";
}
} // namespace

TEST (QUOXSharedSettingsStress, TwoInstancesWritingAtOnceLoseNothing)
{
    QUOXScopedDataFolder folder;
    QUOXAudioProcessor a, b;
    QUOXAudioProcessor* instances[] = { &a, &b };

    // Each thread has its instance to itself; the file is all they share. The edits go into the
    // index directly (as the browser's removals do), so no delayed write is posted meanwhile.
    std::atomic<int> ready { 0 };
    std::atomic<int> failedWrites { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
    {
        threads.emplace_back ([&, i] {
            auto& p = *instances[i];
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            for (int n = 0; n < kWritesPerInstance; ++n)
            {
                p.presetData.favorites.emplace (presetOf (i, n), i);
                p.presetData.recountFavorites();
                p.presetData.stars[presetOf (i, n)] = 1 + n % 5;
                if (n < 20)
                    p.presetData.programChangeBanks[(size_t) i].add (presetOf (i, n));
                if (! p.writeSettingsToFile())
                    ++failedWrites;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (failedWrites.load(), 0);

    QUOXSettingsFile stored;
    ASSERT_EQ (stored.read (QUOXSettingsFile::getSettingsFile (folder.get()), {}), QUOXSettingsFile::ReadStatus::ok);
    const std::set<std::pair<juce::String, int>> favorites (stored.favorites.begin(), stored.favorites.end());
    const std::set<std::pair<juce::String, int>> stars (stored.stars.begin(), stored.stars.end());
    int missing = 0;
    for (int i = 0; i < 2; ++i)
        for (int n = 0; n < kWritesPerInstance; ++n)
            missing += (favorites.count ({ presetOf (i, n), i }) == 0 ? 1 : 0) + (stars.count ({ presetOf (i, n), 1 + n % 5 }) == 0 ? 1 : 0)
                       + (n < 20 && ! stored.programChangeBanks[(size_t) i].contains (presetOf (i, n)) ? 1 : 0);
    EXPECT_EQ (missing, 0);
    EXPECT_EQ (stored.favorites.size(), (size_t) (2 * kWritesPerInstance));
    EXPECT_EQ (stored.programChangeBanks[0].size(), 20);
    EXPECT_EQ (stored.programChangeBanks[1].size(), 20);

    // And both instances hold everything once they have taken the file over.
    for (auto* p : instances)
    {
        ASSERT_TRUE (p->readPresetSettingsFromFile());
        EXPECT_EQ (p->presetData.favorites.size(), (size_t) (2 * kWritesPerInstance));
        EXPECT_EQ (p->presetData.favoritesCount[0], kWritesPerInstance);
        EXPECT_EQ (p->presetData.favoritesCount[1], kWritesPerInstance);
    }
    // No temporary file is left behind.
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false, ".QUOXquillmothSettings.xml.tmp-*").size(), 0);
}
