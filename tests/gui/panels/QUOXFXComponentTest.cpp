/*
 * Checks the FX page's bus tabs at a fixed size, then feeds wheel movements with made-up times to
 * the tab switching.
 */
#include "QUOXPanelsTestSupport.h"

#include "gui/panels/QUOXFXComponent.h"

#include <gtest/gtest.h>

TEST (QUOXFXComponent, BusTabsGeometryAndWheelSwitching)
{
    QUOXShellRig rig;
    rig.openEditor();
    auto* fx = dynamic_cast<QUOXFXComponent*> (rig.frame().getPage (QUOXQuillmothComponent::tabFX));
    ASSERT_NE (fx, nullptr);
    ASSERT_EQ (fx->busTabs->getNumTabs(), 3);
    EXPECT_EQ (fx->busTabs->getTabNames(), juce::StringArray ({ "BUS1", "BUS2", "BUS3" }));
    fx->setBounds (0, 0, 800, 575);
    EXPECT_EQ (fx->busTabs->getTabBarDepth(), 22); // 0.04 x 574
    EXPECT_EQ (fx->maximizeButton->getBounds(), juce::Rectangle<int> (787, 1, 12, 12));

    struct Step
    {
        float delta;
        juce::int64 dt;
        int expectedTab;
    };
    // Two notches 20 ms apart switch once; forward from BUS3 wraps to BUS1; backward wraps too.
    const Step steps[] = { { 1.0f, 100, 1 }, { 1.0f, 20, 1 }, { 1.0f, 60, 2 }, { 1.0f, 60, 0 }, { -1.0f, 60, 2 }, { 0.0f, 60, 2 } };
    // Times count on from the last recorded wheel time, so the gaps are exact whatever the real
    // clock says. A 20 ms gap is ignored, 60 ms switches, and a delta of 0 leaves the tab alone.
    juce::int64 t = fx->lastTabWheelTime;
    for (const auto& s : steps)
    {
        t += s.dt;
        fx->wheelSwitchBus (s.delta, t);
        EXPECT_EQ (fx->busTabs->getCurrentTabIndex(), s.expectedTab) << t;
    }
}
