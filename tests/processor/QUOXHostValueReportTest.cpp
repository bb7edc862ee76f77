#include "processor/QUOXHostValueReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
std::vector<int> takeAll (QUOXHostValueReport& report, int numParameters = QUOXHostValueReport::kMaxParameters)
{
    std::vector<int> taken;
    report.take (numParameters, [&taken] (int index) { taken.push_back (index); });
    return taken;
}
} // namespace

// Whether anything is pending is answered from one flag: it must follow every mark and take, so
// that the audio thread's look at it never passes by a mark.
TEST (QUOXHostValueReport, PendingFollowsEveryMarkAndTake)
{
    struct Case
    {
        const char* what;
        std::vector<int> marks;
        int numParameters;
        std::vector<int> taken;
    };
    const Case cases[] = {
        { "nothing marked", {}, QUOXHostValueReport::kMaxParameters, {} },
        { "one mark", { 5 }, QUOXHostValueReport::kMaxParameters, { 5 } },
        { "marks in different words, one twice", { 700, 3, 64, 3 }, QUOXHostValueReport::kMaxParameters, { 3, 64, 700 } },
        { "the first and the last index", { 0, QUOXHostValueReport::kMaxParameters - 1 }, QUOXHostValueReport::kMaxParameters,
          { 0, QUOXHostValueReport::kMaxParameters - 1 } },
        { "a mark past the parameters taken", { 10, 400 }, 100, { 10 } },
    };
    for (const auto& c : cases)
    {
        QUOXHostValueReport report;
        EXPECT_FALSE (report.isPending()) << c.what;
        for (int index : c.marks)
            report.mark (index);
        EXPECT_EQ (report.isPending(), ! c.marks.empty()) << c.what;
        EXPECT_EQ (takeAll (report, c.numParameters), c.taken) << c.what;
        EXPECT_FALSE (report.isPending()) << c.what;
        EXPECT_TRUE (takeAll (report).empty()) << c.what;
        // Marked again after a take: pending again.
        report.mark (1);
        EXPECT_TRUE (report.isPending()) << c.what;
        EXPECT_EQ (takeAll (report), std::vector<int> { 1 }) << c.what;
    }

    // Indexes outside the report mark nothing.
    QUOXHostValueReport outside;
    outside.mark (-1);
    outside.mark (QUOXHostValueReport::kMaxParameters);
    EXPECT_FALSE (outside.isPending());

    // Everything marked at once.
    QUOXHostValueReport all;
    all.markAll();
    EXPECT_TRUE (all.isPending());
    EXPECT_EQ ((int) takeAll (all, 300).size(), 300);
    EXPECT_FALSE (all.isPending());
}

// A thread that marks while another looks and takes, as the audio thread marks while the message
// thread reports: every mark is taken by a take that follows a look finding it pending. Each index
// is marked once, so a mark lost between a sweep and the flag would stay lost.
TEST (QUOXHostValueReport, NoMarkIsLostToATakeRunningBesideIt)
{
    for (int round = 0; round < 50; ++round)
    {
        QUOXHostValueReport report;
        std::atomic<bool> done { false };
        std::thread marker ([&] {
            for (int i = 0; i < QUOXHostValueReport::kMaxParameters; ++i)
                report.mark (i);
            done = true;
        });
        std::set<int> seen;
        auto takeIfPending = [&] {
            if (report.isPending())
                report.take (QUOXHostValueReport::kMaxParameters, [&seen] (int index) { seen.insert (index); });
        };
        while (! done.load())
            takeIfPending();
        marker.join();
        takeIfPending();
        ASSERT_EQ ((int) seen.size(), QUOXHostValueReport::kMaxParameters) << "round " << round;
        EXPECT_FALSE (report.isPending());
    }
}
