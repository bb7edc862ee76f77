#include "QUOXShellTestSupport.h"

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
    for (const auto& c : cases)
        EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (&tree.root, c.text), c.expected) << c.text;
    EXPECT_EQ (QUOXQuillmothComponent::findChildComponentByID (nullptr, "x"), nullptr);
}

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
    auto& frame = rig.openEditor().mainFrame;
    ASSERT_NE (frame, nullptr);
    EXPECT_TRUE (frame->isConstructed);
    EXPECT_NE (dynamic_cast<juce::DragAndDropContainer*> (frame.get()), nullptr);
    const juce::StringArray expected { "WT EDITOR", "FILTER", "LFO MSEG ENV", "MATRIX", "FX", "ARP", "PRESET" };
    EXPECT_EQ (frame->tabbedComponent->getTabNames(), expected);
    EXPECT_EQ (frame->tabbedComponent->getCurrentTabIndex(), 0);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NE (frame->getPage (i), nullptr) << i;
    EXPECT_EQ (frame->getPage (7), nullptr);
}
