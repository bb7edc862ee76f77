#include "QUOXShellTestSupport.h"

#include "gui/controls/QUOXParameterSlider.h"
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

TEST (QUOXTabTimers, OnlyTheCurrentPagesTimersRunAndOnlyWhileTheWindowShows)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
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

    // A hidden editor (a host's closed one, the cached one) runs no page's timers, also after a
    // tab change; the current page's start again when the window shows.
    tabs.setCurrentTabIndex (3, true);
    editor.setVisible (false);
    EXPECT_FALSE (pages[1]->running);
    tabs.setCurrentTabIndex (5, true);
    EXPECT_FALSE (pages[2]->running);
    editor.setVisible (true);
    EXPECT_TRUE (pages[2]->running);
    EXPECT_FALSE (pages[1]->running);
    editor.removeFromDesktop();
}

// The parameter sliders of a page run their modulation timers only while the page is on screen.
TEST (QUOXTabTimers, SlidersOfHiddenPagesStopTheirTimers)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    auto& tabs = *rig.frame().tabbedComponent;
    auto* filterPage = tabs.getTabContentComponent (1);
    ASSERT_NE (filterPage, nullptr);
    const auto runningOnPage = [&rig, filterPage] {
        int running = 0;
        for (int i = 0; i < rig.processor->parameterSliders.size(); ++i)
            if (auto* slider = rig.processor->parameterSliders[i]; slider != nullptr && filterPage->isParentOf (slider))
                running += slider->isModulationTimerRunning() ? 1 : 0;
        return running;
    };
    tabs.setCurrentTabIndex (1, true);
    ASSERT_TRUE (QUOXGuiTest::pumpUntil ([&] { return runningOnPage() > 0; })) << "the shown page's sliders follow their sources";
    tabs.setCurrentTabIndex (0, true);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return runningOnPage() == 0; })) << runningOnPage() << " timers still run";
    tabs.setCurrentTabIndex (1, true);
    EXPECT_TRUE (QUOXGuiTest::pumpUntil ([&] { return runningOnPage() > 0; })) << "showing the page again starts them";
    editor.removeFromDesktop();
}
