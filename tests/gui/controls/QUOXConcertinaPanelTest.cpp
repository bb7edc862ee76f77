/*
 * Checks how a two-panel accordion divides its length, cycles its layout modes and answers header
 * drags, by calling it directly with no desktop window and no message loop. The Accordion fixture
 * builds the panel over two empty components and a processor whose editor size is the default. A
 * test then writes layoutMode and calls applyLayoutMode, or hands a made-up mouse event to the
 * second holder, which carries the header. The outcome is read back from the holders' sizes along
 * the stacking axis and from layoutMode. Layout depends on the processor's pluginWidth and
 * pluginHeight, so those have to be set before the layout call that should use them.
 */
#include "gui/controls/QUOXConcertinaPanel.h"
#include "processor/QUOXAudioProcessor.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

using namespace QUOXGuiTest;

namespace
{
struct Accordion
{
    Accordion (QUOXAudioProcessor& p, bool vertical, bool secondMayFill, float ratio, bool firstMayFill, bool dragResizes, int size)
        : panel (&p, vertical)
    {
        // Current size equal to default size means zoom 1, which gives a stacked accordion a 10
        // pixel header. This comes before addPanels so that the first layout already uses it.
        p.pluginWidth = p.pluginDefaultWidth;
        p.pluginHeight = p.pluginDefaultHeight;
        // size is the length along the stacking axis; the other side is fixed at 300, which the
        // overlay test relies on for its width.
        panel.setSize (vertical ? 300 : size, vertical ? size : 300);
        panel.addPanels (&first, &second, 20000, 20000, secondMayFill, ratio, firstMayFill, dragResizes);
    }
    int along (juce::Component& c) const { return panel.vertical ? c.getHeight() : c.getWidth(); }
    // A holder's length includes its header: in a stacked accordion at zoom 1, a second holder of
    // 95 leaves 85 for the component inside.
    int firstHolder() const { return along (*panel.holders[0]); }
    int secondHolder() const { return along (*panel.holders[1]); }

    // Declared before panel, so they are destroyed after it and outlive the panel that was given
    // their addresses.
    juce::Component first, second;
    QUOXConcertinaPanel panel;
};
} // namespace

TEST (QUOXConcertinaPanel, ModesShareTheSpaceAsTheExamplesGive)
{
    QUOXAudioProcessor p;
    struct Case
    {
        int mode, total;
        float ratio;
        // A first of -1 marks a case that must leave the layout as it was; second is then not
        // read. In the other cases the two add up to total, so no pixel is lost.
        int first, second;
    };
    const Case cases[] = {
        { 0, 500, 0.4f, 490, 10 },      // the second panel keeps only its header
        { 2, 500, 0.4f, 0, 500 },       // the second panel takes everything, header included
        { 1, 800, 0.89339f, 705, 95 },  // 714 first, then the second to 85 + 10 takes 9 from it
        { 3, 800, 0.89339f, 705, 95 },
        { 7, 800, 0.5f, -1, -1 },       // an unknown mode changes nothing
    };
    for (auto& c : cases)
    {
        // A new accordion for each case, so no mode or size carries over from the one before.
        Accordion a (p, true, true, c.ratio, true, false, c.total);
        const int firstBefore = a.firstHolder();
        a.panel.layoutMode = c.mode;
        a.panel.applyLayoutMode (false);
        if (c.first < 0)
        {
            EXPECT_EQ (a.firstHolder(), firstBefore);
            continue;
        }
        EXPECT_EQ (a.firstHolder(), c.first) << "mode " << c.mode;
        EXPECT_EQ (a.secondHolder(), c.second) << "mode " << c.mode;
        EXPECT_EQ (a.first.getHeight(), c.first); // the first panel has no header
        EXPECT_EQ (a.second.getHeight(), c.second - 10);
        EXPECT_EQ (a.panel.holders[1]->getY(), c.first);
        // The mode, not the pixel sizes, survives a resize.
        a.panel.setSize (300, c.total * 2);
        // No applyLayoutMode call follows the resize, so setSize alone has to lay out by mode. In
        // mode 0 at height 1000 the second holder must still be 10; scaling the old sizes would
        // have made it 20.
        if (c.mode == 0)
        {
            EXPECT_EQ (a.secondHolder(), 10);
        }
        if (c.mode == 2)
        {
            EXPECT_EQ (a.firstHolder(), 0);
        }
    }
}

TEST (QUOXConcertinaPanel, HeaderFollowsTheEditorZoomTruncated)
{
    QUOXAudioProcessor p;
    Accordion a (p, true, true, 0.5f, true, false, 800);
    struct Case
    {
        float zoom;
        int header;
    };
    for (auto c : { Case { 1.0f, 10 }, Case { 2.0f, 20 }, Case { 1.55f, 15 } })
    {
        // 1.55 tells truncation from rounding: 10 * 1.55 = 15.5 must give 15, where rounding would
        // give 16. Mode 0 leaves the second holder nothing but its header, so its size shows the
        // header directly.
        p.pluginHeight = (int) std::lround ((float) p.pluginDefaultHeight * c.zoom);
        a.panel.layoutMode = 0;
        a.panel.applyLayoutMode (false);
        EXPECT_EQ (a.panel.headerSize, c.header) << c.zoom;
        EXPECT_EQ (a.secondHolder(), c.header) << c.zoom;
    }
    // Side by side, the zoom comes from the width: just the width is doubled here, and the header
    // becomes 16 = 2 * 8. A second processor keeps the height changed above out of this check.
    QUOXAudioProcessor q;
    Accordion side (q, false, true, 0.37465f, false, false, 1000);
    q.pluginWidth = q.pluginDefaultWidth * 2;
    side.panel.applyLayoutMode (false);
    EXPECT_EQ (side.panel.headerSize, 16);
}

TEST (QUOXConcertinaPanel, DoubleClickCyclesTheModesTheFlagsAllow)
{
    QUOXAudioProcessor p;
    struct Case
    {
        bool secondMayFill, firstMayFill;
        std::vector<int> modes; // the starting mode, then after each double click
    };
    const Case cases[] = {
        { true, true, { 1, 2, 3, 0, 1 } },
        { true, false, { 3, 2, 3, 2 } },
        { false, true, { 1, 0, 1, 0 } },
    };
    for (auto& c : cases)
    {
        Accordion a (p, true, c.secondMayFill, 0.5f, c.firstMayFill, false, 600);
        // The flags given to addPanels already decide the starting mode. With both flags set the
        // cycle is 1, 2, 3, 0; without firstMayFill it alternates between 3 and 2, without
        // secondMayFill between 1 and 0.
        EXPECT_EQ (a.panel.layoutMode, c.modes[0]);
        for (size_t i = 1; i < c.modes.size(); ++i)
        {
            a.panel.holders[1]->mouseDoubleClick (mouseEventOn (*a.panel.holders[1], { 5.0f, 2.0f }, {}, 2));
            EXPECT_EQ (a.panel.layoutMode, c.modes[i]) << c.secondMayFill << c.firstMayFill << " click " << i;
        }
    }
}

TEST (QUOXConcertinaPanel, DragsMoveTheBoundaryOrSwitchModes)
{
    QUOXAudioProcessor p;
    // The wavetable editor's accordion: the header drag moves the boundary.
    Accordion a (p, true, true, 0.8f, true, true, 500);
    auto& header = *a.panel.holders[1];
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press (5.0f, 3.0f);
    // The same press point goes into each event as the down position, because mouseEventOn would
    // otherwise put it at the origin and the drag distance would be wrong.
    header.mouseDown (mouseEventOn (header, press, left, 1, press));
    // 1000 pixels is twice the accordion's length, so the boundary has to stop where the second
    // panel is down to its 10 pixel header, and that end position counts as mode 0.
    header.mouseDrag (mouseEventOn (header, press.translated (0.0f, 1000.0f), left, 1, press));
    EXPECT_EQ (a.panel.layoutMode, 0);
    EXPECT_EQ (a.secondHolder(), 10);
    a.panel.setSize (300, 700); // the next resize lays out mode 0
    EXPECT_EQ (a.secondHolder(), 10);
    EXPECT_EQ (a.firstHolder(), 690);

    // The main frame's stacked accordion: drags switch modes.
    Accordion b (p, true, false, 0.89339f, true, false, 800);
    auto& bHeader = *b.panel.holders[1];
    ASSERT_EQ (b.panel.layoutMode, 1);
    bHeader.mouseDown (mouseEventOn (bHeader, press, left, 1, press));
    bHeader.mouseDrag (mouseEventOn (bHeader, press.translated (0.0f, 30.0f), left, 1, press));
    EXPECT_EQ (b.panel.layoutMode, 0);
    // Still the same press: the offset is 30 above the press point, not above the previous drag
    // position.
    bHeader.mouseDrag (mouseEventOn (bHeader, press.translated (0.0f, -30.0f), left, 1, press));
    EXPECT_EQ (b.panel.layoutMode, 1);
    bHeader.mouseDrag (mouseEventOn (bHeader, press.translated (0.0f, -60.0f), left, 1, press));
    EXPECT_EQ (b.panel.layoutMode, 1); // the second panel may not fill here
}

TEST (QUOXConcertinaPanel, SizesNeverGoBelowTheMinimaAndTheOverlayFollows)
{
    QUOXAudioProcessor p;
    QUOXConcertinaPanel::PanelSizes sizes;
    sizes.sizes.add ({ 0, 0, 20000 });
    sizes.sizes.add ({ 10, 10, 20010 });
    // With 4 pixels on offer and a minimum of 10, the sizes overflow the space and do not shrink
    // below the minimum.
    const auto fitted = sizes.fittedInto (4); // less than the headers need
    EXPECT_EQ (fitted.getTotalSize (0, 2), 10);
    EXPECT_EQ (fitted.sizes[1].size, 10);
    // Asking for 9999 out of 300 gives the first panel 300 - 10 = 290, because the second keeps
    // its minimum.
    EXPECT_EQ (sizes.withResizedPanel (0, 9999, 300).sizes[0].size, 290);

    Accordion a (p, true, true, 0.5f, true, false, 600);
    juce::Component overlay;
    a.first.addAndMakeVisible (overlay);
    a.panel.overlayComponent = &overlay;
    // Both names must lead to the same pointer, whichever one was assigned.
    EXPECT_EQ (a.panel.presetBrowser, &overlay);
    a.panel.layoutMode = 0;
    a.panel.applyLayoutMode (false);
    // The test never sets the overlay's bounds, so its size can come only from the panel's layout:
    // 600 - 10 = 590 high.
    EXPECT_EQ (overlay.getHeight(), 590);
    EXPECT_EQ (overlay.getWidth(), 300);
}
