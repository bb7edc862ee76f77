#include "QUOXShellTestSupport.h"

#include "gui/shell/QUOXTabPageTimers.h"

#include <gtest/gtest.h>

namespace
{
// A page whose display timer the frame switches.
struct TimedPage : juce::Component, QUOXTabPageTimers
{
    bool running = false;
    void stopDisplayTimers() override { running = false; }
    void startDisplayTimers() override { running = true; }
};
} // namespace

TEST (QUOXTabTimers, OnlyTheCurrentPagesTimersRun)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& tabs = *rig.frame().tabbedComponent;
    // Timed pages in place of the WT EDITOR, MATRIX and ARP pages.
    std::array<TimedPage*, 3> pages {};
    const std::array<int, 3> indices { 0, 3, 5 };
    for (size_t i = 0; i < pages.size(); ++i)
    {
        const int index = indices[i];
        const auto name = tabs.getTabNames()[index];
        const auto colour = tabs.getTabBackgroundColour (index);
        tabs.removeTab (index);
        pages[i] = new TimedPage();
        tabs.addTab (name, colour, pages[i], true, index);
    }
    struct Case
    {
        int tab;
        std::array<bool, 3> running;
    } cases[] = {
        { 3, { false, true, false } }, { 1, { false, false, false } }, { 5, { false, false, true } },
        { 0, { true, false, false } },  { 6, { false, false, false } },
    };
    for (const auto& c : cases)
    {
        tabs.setCurrentTabIndex (c.tab, true);
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ (pages[i]->running, c.running[i]) << "tab " << c.tab << " page " << indices[i];
    }
}
