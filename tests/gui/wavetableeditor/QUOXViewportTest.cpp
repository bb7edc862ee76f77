/*
 * Scrolls a viewport over each of three content views and watches the needsRender flag that asks a
 * view to draw itself again. The flag must rise while both viewport and content are visible, and
 * stay down when either is hidden. Further tests show that key presses are passed on unused and
 * that the scroll bar thickness scales with the window height.
 */
#include "gui/wavetableeditor/QUOXViewport.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"

#include <gtest/gtest.h>

namespace
{
// A template serves here because the helper needs no more from the content than a JUCE component
// with a needsRender flag.
template <typename Content>
void expectScrollingMarksForRedraw (Content& content)
{
    QUOXViewport viewport ("c_viewport");
    viewport.setVisible (true);
    viewport.setSize (100, 40);
    // Content 1000 wide in a viewport 100 wide can scroll as far as 900, so the positions used
    // below are not clamped.
    content.setSize (1000, 40);
    // The false means the viewport does not take ownership. The content belongs to the caller and
    // must not be deleted with the viewport.
    viewport.setViewedComponent (&content, false);
    // Resizing and attaching may already have raised the flag, so it is cleared just before the
    // scroll under test.
    content.needsRender = false;

    viewport.setViewPosition (300, 0);
    EXPECT_TRUE (content.needsRender);

    // Hidden, the viewport leaves its content alone (it renders when shown again).
    content.needsRender = false;
    viewport.setVisible (false);
    viewport.setViewPosition (100, 0);
    EXPECT_FALSE (content.needsRender);

    // The flag is not cleared again from here on, so the last expectation also covers showing the
    // viewport and hiding the content.
    viewport.setVisible (true);
    content.setVisible (false);
    viewport.setViewPosition (200, 0);
    EXPECT_FALSE (content.needsRender);
    viewport.setViewedComponent (nullptr, false);
}
} // namespace

TEST (QUOXViewport, ScrollingMarksEachKindOfViewForRedraw)
{
    QUOXPositionViewport strip;
    expectScrollingMarksForRedraw (strip);
    QUOXFreqDomainViewport spectrum;
    expectScrollingMarksForRedraw (spectrum);
    QUOXSamplerViewport samples;
    expectScrollingMarksForRedraw (samples);
}

TEST (QUOXViewport, LeavesEveryKeyToItsParents)
{
    QUOXViewport viewport;
    juce::Component content;
    content.setSize (1000, 40);
    viewport.setSize (100, 40);
    viewport.setViewedComponent (&content, false);
    for (const auto& key : { juce::KeyPress (juce::KeyPress::rightKey), juce::KeyPress (juce::KeyPress::pageDownKey),
                             juce::KeyPress (juce::KeyPress::endKey), juce::KeyPress ('a') })
    {
        // False tells JUCE that the key was not used, so it goes on to the parent component. The
        // content has room to move sideways, so a position of 0 means that no key scrolled it.
        EXPECT_FALSE (viewport.keyPressed (key));
        EXPECT_EQ (viewport.getViewPositionX(), 0);
    }
    viewport.setViewedComponent (nullptr, false);
}

TEST (QUOXViewport, ScrollBarThicknessFollowsTheWindowHeight)
{
    struct Case
    {
        int stored, design, expected;
    };
    // The thickness is 10 times stored / design, rounded down: 615 / 820 gives 7.5 and so 7. A
    // zero on either side falls back to 10, which also avoids a division by zero.
    for (const auto& c : { Case { 820, 820, 10 }, Case { 1640, 820, 20 }, Case { 615, 820, 7 }, Case { 820, 0, 10 }, Case { 0, 820, 10 } })
        EXPECT_EQ (QUOXViewport::scrollBarThicknessFor (c.stored, c.design), c.expected) << c.stored << "/" << c.design;
}
