// A display inside a window starts its timer when the window is shown and stops it when the window
// is hidden, though only the window's own visibility changes.
#include "gui/wavetableviews/QUOXOscilloscope.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

TEST (QUOXShowingWatcher, ADisplayFollowsItsWindowBeingShownAndHidden)
{
    juce::Component window;
    window.setBounds (0, 0, 300, 200);
    QUOXOscilloscope display;
    display.setBounds (10, 10, 200, 100);
    window.addAndMakeVisible (display);
    window.addToDesktop (0);
    display.startDisplayTimer (80);
    EXPECT_FALSE (display.isTimerRunning()) << "the window is not on screen yet";

    window.setVisible (true);
    EXPECT_TRUE (display.isShowing());
    EXPECT_TRUE (display.isTimerRunning());

    window.setVisible (false);
    EXPECT_FALSE (display.isTimerRunning());
    window.removeFromDesktop();
}
