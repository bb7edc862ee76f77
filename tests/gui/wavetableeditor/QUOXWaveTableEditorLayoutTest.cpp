/*
 * Builds the wavetable editor page through a fixture and checks its geometry, click handling and
 * timers. Expected bounds are recomputed from the page size: a toolbar band first, then three
 * views sharing the height left in the upper panel. A click on the strip has to arrive in the
 * bank's table, and the timer test takes the page through being off screen, shown, stopped and
 * hidden.
 */
#include "WaveTablePageFixture.h"

#include "gui/controls/QUOXConcertinaPanel.h"
#include "gui/wavetableeditor/QUOXSamplerEditorComponent.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"

#include <gtest/gtest.h>

using namespace wtviews;

namespace
{
using PageFixture = WaveTablePageFixture;
} // namespace

TEST (QUOXWaveTableEditorLayout, ViewsStackBelowTheToolbarBandAtEverySize)
{
    PageFixture f;
    auto& page = *f.page;
    struct Case
    {
        int w, h;
    };
    for (const auto& c : { Case { 800, 575 }, Case { 1200, 900 }, Case { 300, 60 } })
    {
        page.setSize (c.w, c.h);
        const int h = juce::roundToInt (c.h * 0.16696);
        // The editor view is the accordion's upper panel, over the sampler panel.
        const int H = page.editorView->getHeight();
        // The views split r as 0.12, 0.23 and 0.65, and the casts truncate. With H at 500 and h at
        // 96, r is 404: the strip gets y 96 and height 48, the frequency view y 144 and height 92,
        // the cycle view y 237 and height 262. The clamp keeps heights from going negative when
        // the band is taller than the panel.
        const double r = juce::jmax (0, H - h);
        EXPECT_EQ (page.concertina->getBounds(), page.getLocalBounds());
        EXPECT_EQ (page.editorView->getWidth(), c.w);
        EXPECT_LE (page.editorView->getScreenBounds().getBottom(), page.samplerEditor->getScreenY());
        EXPECT_EQ (page.c_viewportPositions->getBounds(), juce::Rectangle<int> (0, h, c.w, (int) (r * 0.12))) << c.w << "x" << c.h;
        EXPECT_EQ (page.c_viewportFreqDomain->getBounds(), juce::Rectangle<int> (0, (int) (h + r * 0.12), c.w, (int) (r * 0.23)));
        EXPECT_EQ (page.c_editorOscilloscope->getBounds(), juce::Rectangle<int> (0, (int) (r * 0.35 + h), c.w, (int) (r * 0.65)));
        // The views do not overlap, and the single-cycle view reaches the editor view's bottom within a pixel.
        EXPECT_LE (page.c_viewportPositions->getBottom(), page.c_viewportFreqDomain->getY());
        EXPECT_LE (page.c_viewportFreqDomain->getBottom(), page.c_editorOscilloscope->getY());
        // Both y and height are truncated, so the bottom can fall short by almost two pixels; in
        // the example above it ends at 499 of 500.
        EXPECT_NEAR (page.c_editorOscilloscope->getBottom(), H, 2);
        EXPECT_EQ (page.positionViewport->getHeight(), page.c_viewportPositions->getMaximumVisibleHeight());
        EXPECT_GE (page.freqDomainViewport->getWidth(), c.w);
    }
    // The single-cycle view is the editor's instance: it shows the edited bank, not a panel's.
    EXPECT_TRUE (page.c_editorOscilloscope->isEditorInstance());
    EXPECT_EQ (page.c_editorOscilloscope->getBankNumber(), 0);
    EXPECT_EQ (page.positionViewport->controller, &page);
    EXPECT_EQ (page.freqDomainViewport->controller, &page);
}

TEST (QUOXWaveTableEditorLayout, ClickingAStripCellSelectsThatPosition)
{
    PageFixture f;
    auto& page = *f.page;
    page.setSize (800, 575);
    auto& strip = *page.positionViewport;
    strip.updateContent (true);
    ASSERT_EQ (f.bank.getCurrentWaveTable()->selectedWTPos.load(), 0);
    // Five and a half pitches is the middle of the sixth cell, index 5, away from any rounding at
    // the cell edges.
    click (strip, { (5.5f) * strip.getPitch(), 10.0f });
    EXPECT_EQ (f.bank.getCurrentWaveTable()->selectedWTPos.load(), 5);
}

TEST (QUOXWaveTableEditorLayout, ViewTimersRunOnlyWhileThePageShows)
{
    PageFixture f;
    auto& page = *f.page;
    page.setSize (800, 575);
    page.startDisplayTimers();
    EXPECT_FALSE (page.c_editorOscilloscope->isTimerRunning()); // not on screen
    EXPECT_FALSE (page.isViewRefreshRunning());
    page.addToDesktop (0); // the window opening starts them without a tab change
    page.setVisible (true);
    EXPECT_TRUE (page.c_editorOscilloscope->isTimerRunning());
    EXPECT_TRUE (page.isViewRefreshRunning());
    EXPECT_TRUE (page.positionViewport->isTimerRunning());
    EXPECT_TRUE (page.freqDomainViewport->isTimerRunning());
    page.stopDisplayTimers();
    EXPECT_FALSE (page.c_editorOscilloscope->isTimerRunning());
    // Started again while the page still shows, so that hiding it has running timers to stop.
    page.startDisplayTimers();
    page.setVisible (false); // hidden (another tab): they stop
    EXPECT_FALSE (page.c_editorOscilloscope->isTimerRunning());
    EXPECT_FALSE (page.positionViewport->isTimerRunning());
    EXPECT_FALSE (page.freqDomainViewport->isTimerRunning());
    EXPECT_FALSE (page.isViewRefreshRunning());
    page.removeFromDesktop();
}
