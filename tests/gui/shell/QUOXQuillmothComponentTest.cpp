/*
 * Checks the editor's main frame: child lookup by name, the tabs, zoom sizes, layout, maximizing,
 * the side panel and tab switching by wheel. The lookup and zoom-table tests call static functions
 * and need no editor. The others build a QUOXShellRig, open its editor and only then use the
 * frame, because frame() dereferences the editor. Each of these has a rig of its own, whose
 * destructor drops the editor before the processor.
 */
#include "QUOXShellTestSupport.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/panels/QUOXLogoComponent.h"
#include "gui/shell/QUOXHeaderComponent.h"
#include "processor/QUOXDataFolder.h"
#include "processor/QUOXSettingsFile.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
// root
//  +- a "Alpha"
//  |   +- b "target"   (inside an earlier subtree)
//  +- c "TARGET"       (a direct child after it)
//  +- d "Deep"
//      +- e "Inner"
//          +- f "leaf"
struct SearchTree
{
    // addChildComponent takes no ownership, so the tree lives in these members. They are destroyed
    // in reverse order, which takes every child away before its parent.
    juce::Component root { "root" }, a { "Alpha" }, b { "target" }, c { "TARGET" }, d { "Deep" }, e { "Inner" }, f { "leaf" };
    SearchTree()
    {
        root.addChildComponent (a);
        a.addChildComponent (b);
        root.addChildComponent (c);
        root.addChildComponent (d);
        d.addChildComponent (e);
        e.addChildComponent (f);
    }
};
} // namespace

TEST (QUOXQuillmothComponent, FindChildComponentByIDComparesNamesIgnoringCase)
{
    SearchTree tree;
    struct Case
    {
        const char* text;
        juce::Component* expected;
    } cases[] = {
        { "alpha", &tree.a },
        // A direct child with the name wins over a match inside an earlier sibling's subtree.
        { "Target", &tree.c },
        { "LEAF", &tree.f },
        { "inner", &tree.e },
        { "missing", nullptr },
        { "", nullptr },
    };
    // "Target" shows the precedence: a comes first and holds b, which matches, yet the expected
    // result is c, because c is itself a child of root. "LEAF" has no such rival and is found
    // three levels down, through d and e.
    for (const auto& c : cases)
        EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (&tree.root, c.text), c.expected) << c.text;
    EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (nullptr, "x"), nullptr);
}

// In SearchTree the direct match follows the matching subtree at once and wins. Here second, which
// has a child of its own, stands between them, so inner is the result.
TEST (QUOXQuillmothComponent, FindChildComponentByIDStopsAtTheNextSubtreeAfterAMatch)
{
    // Once one subtree has matched, the next child with children ends the search: the direct
    // child after it is never reached.
    juce::Component root, first { "first" }, inner { "knob" }, second { "second" }, secondInner { "other" }, direct { "KNOB" };
    root.addChildComponent (first);
    first.addChildComponent (inner);
    root.addChildComponent (second);
    second.addChildComponent (secondInner);
    root.addChildComponent (direct);
    EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (&root, "Knob"), &inner);
}

TEST (QUOXQuillmothComponent, HostsTheSevenTabsInOrder)
{
    QUOXShellRig rig;
    // The owning pointer is taken here instead of rig.frame(), which would dereference it before
    // the null check below.
    auto& frame = rig.openEditor().mainFrame;
    ASSERT_NE (frame, nullptr);
    EXPECT_TRUE (frame->isConstructed);
    EXPECT_NE (dynamic_cast<juce::DragAndDropContainer*> (frame.get()), nullptr);
    const juce::StringArray expected { "WT EDITOR", "FILTER", "LFO MSEG ENV", "MATRIX", "FX", "ARP", "PRESET" };
    EXPECT_EQ (frame->tabbedComponent->getTabNames(), expected);
    EXPECT_EQ (frame->tabbedComponent->getCurrentTabIndex(), 0);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NE (frame->getPage (i), nullptr) << i;
    // Seven tabs have the indices 0 to 6, so 7 is the first index out of range and must give null.
    EXPECT_EQ (frame->getPage (7), nullptr);
}

// Ids 2 to 10 are scalings of 1420 x 820: id 2 is half (710 x 410), id 5 nine tenths (1278 x 738),
// id 10 double. Id 1 gives the same 425 x 300 that is passed in, and the ids 15 and 20, outside
// that run, give the full design size.
TEST (QUOXQuillmothComponent, ZoomEntriesGiveTheirStoredSizes)
{
    struct Case
    {
        int id, width, height;
    } cases[] = {
        { 1, 425, 300 },   { 2, 710, 410 },   { 3, 1065, 615 },  { 4, 1136, 656 },  { 5, 1278, 738 },
        { 6, 1420, 820 },  { 7, 1775, 1025 }, { 8, 2130, 1230 }, { 9, 2485, 1435 }, { 10, 2840, 1640 },
        { 20, 1420, 820 }, { 15, 1420, 820 },
    };
    for (const auto& c : cases)
    {
        const auto size = QUOXQuillmothComponent::sizeForMenuId (c.id, 425, 300);
        EXPECT_EQ (size.getWidth(), c.width) << c.id;
        EXPECT_EQ (size.getHeight(), c.height) << c.id;
    }
}

TEST (QUOXQuillmothComponent, ZoomChoiceStoresSizesAndTheWindowFollowsItsLimits)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& frame = rig.frame();
    const auto settings = QUOXSettingsFile::getSettingsFile (QUOXDataFolder::getDataFolder());

    // With the file gone first, exists() below can only be true if a menu choice wrote it.
    settings.deleteFile();
    frame.applySizeMenuChoice (0);
    EXPECT_FALSE (settings.exists()) << "a dismissed menu writes nothing";
    EXPECT_EQ (editor.getHeight(), 820);

    frame.applySizeMenuChoice (2);
    EXPECT_EQ (rig.processor->pluginWidth, 710);
    EXPECT_EQ (rig.processor->pluginHeight, 410);
    EXPECT_EQ (editor.getLocalBounds(), juce::Rectangle<int> (0, 0, 710, 410));
    EXPECT_TRUE (settings.exists());

    // The stored size and the window's size are checked apart from here on: the processor must
    // hold exactly what was chosen, while the window may be kept larger for the smallest entry and
    // smaller for the largest.
    frame.applySizeMenuChoice (1);
    EXPECT_EQ (rig.processor->pluginWidth, 425);
    EXPECT_EQ (rig.processor->pluginHeight, 300);
    EXPECT_GE (editor.getWidth(), 425);
    EXPECT_GE (editor.getHeight(), 300);

    frame.applySizeMenuChoice (10);
    EXPECT_EQ (rig.processor->pluginWidth, 2840);
    EXPECT_EQ (rig.processor->pluginHeight, 1640);
    EXPECT_LE (editor.getWidth(), editor.maxWidth);
    EXPECT_LE (editor.getHeight(), editor.maxHeight);
    EXPECT_EQ (frame.getLocalBounds(), editor.getLocalBounds());
}

// The expected rectangles hold only at 1420 x 820, so a different frame size ends the test at
// once. Two pixels separate the parts: the logo ends at 423 and the header starts at 425, the
// header ends at 750 and the voicing part starts at 752, and the top row ends at 76 with the
// concertina at 78.
TEST (QUOXQuillmothComponent, LayoutAtTheDesignSize)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 1420, 820));
    EXPECT_EQ (frame.masterVoicingComponent->getBounds(), juce::Rectangle<int> (752, 0, 668, 76));
    EXPECT_EQ (frame.headerComponent->getBounds(), juce::Rectangle<int> (425, 0, 325, 76));
    EXPECT_EQ (frame.logoComponent->getBounds(), juce::Rectangle<int> (0, 0, 423, 76));
    EXPECT_EQ (frame.sidePanel->getWidth(), 144);
    EXPECT_EQ (frame.tabbedComponent->getTabBarDepth(), (int) (0.035 * frame.tabbedComponent->getWidth()));
    ASSERT_NE (frame.concertinaPanel, nullptr);
    EXPECT_EQ (frame.concertinaPanel->getBounds(), juce::Rectangle<int> (0, 78, 1420, 742));
    EXPECT_EQ (frame.concertinaPanel->getName(), "c_concertinaPanel");
    // The tab host sits right of the oscillator column, the keyboard below both.
    const auto tabs = frame.getLocalArea (frame.tabbedComponent.get(), frame.tabbedComponent->getLocalBounds());
    const auto keys = frame.getLocalArea (frame.keyboardComponent.get(), frame.keyboardComponent->getLocalBounds());
    // The panels are nested, so both areas were converted to frame coordinates first. The tabs
    // should start near x = 532 and the keyboard near y = 78 + 662.9 = 740.9, each within 12
    // pixels.
    EXPECT_NEAR (tabs.getX(), 0.37465 * 1420, 12.0);
    EXPECT_EQ (tabs.getY(), 78);
    EXPECT_NEAR (keys.getY(), 78 + 0.89339 * 742, 12.0);
    EXPECT_EQ (keys.getBottom(), 820);
}

// Only the pair inner 2, outer 0 counts as maximized and goes back to 1, 1. Every other pair in
// the table, mixed ones included, ends at 2, 0, so a half-switched state is resolved by
// maximizing.
TEST (QUOXQuillmothComponent, MaximizeToggleSwitchesBothConcertinas)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    auto& inner = *frame.innerConcertinaPanel;
    auto& outer = *frame.concertinaPanel;
    struct Case
    {
        int innerBefore, outerBefore, innerAfter, outerAfter;
    } cases[] = {
        { 1, 1, 2, 0 }, // split: maximize
        { 2, 0, 1, 1 }, // maximized: split again
        { 2, 1, 2, 0 }, // only one maximized: maximize
        { 1, 0, 2, 0 },
    };
    for (const auto& c : cases)
    {
        inner.layoutMode = c.innerBefore;
        outer.layoutMode = c.outerBefore;
        frame.toggleMaximizedTabs();
        EXPECT_EQ (inner.layoutMode, c.innerAfter) << c.innerBefore << c.outerBefore;
        EXPECT_EQ (outer.layoutMode, c.outerAfter) << c.innerBefore << c.outerBefore;
    }
}

TEST (QUOXQuillmothComponent, AnOpenSidePanelStaysOpenAcrossLayouts)
{
    QUOXShellRig rig;
    auto& editor = rig.openEditor();
    auto& frame = rig.frame();
    frame.sidePanel->showOrHide (true);
    // The panel slides open by animation. Ending it with true puts the panel at its final
    // position, so the layouts below start from a fully open panel.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    ASSERT_TRUE (frame.sidePanel->isPanelShowing());
    for (const int height : { 600, 410, 820 })
    {
        // The factor is 1420 / 820, which keeps the design's proportions: height 600 gives width
        // 1039. The side panel is then 0.1014 * 1039 = 105.35, rounded to 105; at 1420 it is
        // 143.99, where rounding gives 144 and truncation would give 143.
        editor.setSize ((int) (height * 1.7317073170731707), height);
        EXPECT_TRUE (frame.sidePanel->isPanelShowing()) << height;
        EXPECT_EQ (frame.sidePanel->getWidth(), (int) std::nearbyint (0.1014 * editor.getWidth()));
        EXPECT_EQ (frame.sidePanel->getRight(), frame.getWidth()) << height;
    }
}

// The steps share one frame, so their order matters. The third comes 60 ms after the first but
// only 40 ms after the ignored second, and it must still switch: an ignored movement does not
// restart the 50 ms wait.
TEST (QUOXQuillmothComponent, WheelSwitchesTabsAtMostEvery50ms)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto& frame = rig.frame();
    auto& tabs = *frame.tabbedComponent;
    // Times are passed in, so nothing really waits. Starting a second after the stored time keeps
    // the first step clear of the limit.
    const juce::int64 t0 = frame.lastTabWheelTime + 1000;
    struct Step
    {
        float delta;
        juce::int64 at;
        int expectedTab;
    } steps[] = {
        { -1.0f, t0, 1 },        // down: next tab
        { -1.0f, t0 + 20, 1 },   // within 50 ms: ignored
        { -1.0f, t0 + 60, 2 },   // 60 ms after the last switch
        { 1.0f, t0 + 120, 1 },   // up: previous tab
        { 0.0f, t0 + 200, 1 },   // no vertical movement keeps the tab
    };
    for (const auto& s : steps)
    {
        frame.wheelSwitchTab (s.delta, s.at);
        EXPECT_EQ (tabs.getCurrentTabIndex(), s.expectedTab) << s.at - t0;
    }
    tabs.setCurrentTabIndex (6);
    frame.wheelSwitchTab (-1.0f, t0 + 1000);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0) << "down on the last tab wraps to the first";
    frame.wheelSwitchTab (1.0f, t0 + 2000);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 6);
}
