/*
 * Switches between tabbed modulation pages and keeps the page timers in step with the tab on show.
 * Tab changes and setActive() both end in currentTabChanged(), which stops the timers before it
 * may start one, so the whole timer rule sits there. A wheel event has to pass the source check,
 * the throttle and the bounds check before it selects a tab. The static helpers work on the
 * components handed to them, so a host page can use them without the strip's state.
 */
#include "gui/modulation/QUOXModulationTabStrip.h"

#include "gui/controls/QUOXDragSource.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/modulation/QUOXModulationDrawing.h"
#include "gui/shell/QUOXMaximizeIcon.h"
#include "gui/shell/QUOXQuillmothComponent.h"

#include <cstdlib>

QUOXModulationTabStrip::QUOXModulationTabStrip (const juce::String& name, std::function<QUOXFrameTimer* (juce::Component*)> timerOfPage, int ms)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), timerOf (std::move (timerOfPage)), timerMs (ms)
{
    setName (name);
    setOutline (0);
}

void QUOXModulationTabStrip::stopAllTimers()
{
    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* timer = timerOf (getTabContentComponent (i)))
            timer->stopTimer();
}

// With no tab selected the index is -1 and the content component is null, so timerOf has to accept
// a null page.
void QUOXModulationTabStrip::currentTabChanged (int newIndex, const juce::String&)
{
    stopAllTimers();
    if (active)
        if (auto* timer = timerOf (getTabContentComponent (newIndex)))
            timer->startTimer (timerMs);
}

void QUOXModulationTabStrip::setActive (bool shouldRun)
{
    // The flag is set first because currentTabChanged() reads it: with the old value, activating
    // would start nothing and deactivating would restart the shown page.
    active = shouldRun;
    currentTabChanged (getCurrentTabIndex(), getCurrentTabName());
}

bool QUOXModulationTabStrip::acceptWheel (juce::int64 eventMs, juce::int64& lastMs) noexcept
{
    // A refused event leaves lastMs alone, so a steady stream still gets through: after one at
    // 1000, events at 1020 and 1040 are dropped and 1060 counts.
    if (std::abs (eventMs - lastMs) < 50)
        return false;
    lastMs = eventMs;
    return true;
}

void QUOXModulationTabStrip::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (dynamic_cast<juce::TabBarButton*> (e.originalComponent) == nullptr)
        return;
    if (! acceptWheel (e.eventTime.toMilliseconds(), *lastWheelTime))
        return;
    if (! getTabbedButtonBar().getScreenBounds().contains (e.getScreenPosition()))
        return;
    const int n = getNumTabs();
    if (n < 1 || wheel.deltaY == 0.0f)
        return;
    // The strips turn the other way from the main tabs: up selects the next tab.
    const int step = wheel.deltaY > 0.0f ? 1 : -1;
    // Adding n keeps the left side of % from going negative: with 5 tabs, down from 0 gives (0 - 1
    // + 5) % 5 = 4, and up from 4 gives (4 + 1 + 5) % 5 = 0.
    setCurrentTabIndex ((getCurrentTabIndex() + step + n) % n);
}

juce::String QUOXModulationTabStrip::dragNameForTab (const juce::String& tabName)
{
    const auto name = tabName.toUpperCase();
    // The trailing number alone would let "MSEG01" pass as 1, so each test rebuilds the name from
    // n and compares it whole.
    const int n = name.getTrailingIntValue();
    if (name.startsWith ("MSEG") && n >= 1 && n <= 5 && name == "MSEG" + juce::String (n))
        return "c_dd_MSEG" + juce::String (n) + "Env";
    if (name.startsWith ("LFO") && n >= 1 && n <= 5 && name == "LFO" + juce::String (n))
        return "c_dd_LFO" + juce::String (n);
    if (name.startsWith ("STEPSEQ") && n >= 1 && n <= 3 && name == "STEPSEQ" + juce::String (n))
        return "c_dd_StepSeq" + juce::String (n);
    return {};
}

juce::TabBarButton* QUOXModulationTabStrip::createTabButton (const juce::String& tabName, int)
{
    auto* button = new juce::TabBarButton (tabName, getTabbedButtonBar());
    auto* tile = new QUOXDragSource (dragNameForTab (tabName), "n/a");
    tile->processor = processor;
    if (tile->dragHandle != nullptr)
        tile->dragHandle->processor = processor;
    tile->setSize (50, 50);
    // The button owns the tile from here on and deletes it with itself.
    button->setExtraComponent (tile, juce::TabBarButton::afterText);
    tile->setVisible (true);
    button->resized();
    return button;
}

void QUOXModulationTabStrip::applyTabColours (juce::TabbedComponent& tabs, const QUOXAudioProcessor* processor, int firstColourId)
{
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        tabs.setTabBackgroundColour (i, QUOXModulationDrawing::theme (processor, firstColourId + i));
    tabs.getTabbedButtonBar().setColour (juce::TabbedButtonBar::tabTextColourId, QUOXModulationDrawing::theme (processor, 76));
    tabs.getTabbedButtonBar().setColour (juce::TabbedButtonBar::frontTextColourId, QUOXModulationDrawing::theme (processor, 75));
}

void QUOXModulationTabStrip::fitTabBarDepth (juce::TabbedComponent& tabs)
{
    // The cast truncates: a height of 410 gives 32.8, so a depth of 32.
    const int depth = (int) ((float) tabs.getHeight() * 0.08f);
    if (depth != tabs.getTabBarDepth())
        tabs.setTabBarDepth (depth);
}

void QUOXModulationTabStrip::placeMaximiseButton (juce::Component& button, int hostWidth, int hostHeight)
{
    // A host 1000 wide gives b = 15 and x = 984, which leaves one pixel free at the right edge.
    const int b = juce::roundToInt (0.015f * (float) hostWidth);
    button.setBounds (hostWidth - b - 1, 1, b, juce::roundToInt (0.0209f * (float) hostHeight));
}

std::unique_ptr<juce::Button> QUOXModulationTabStrip::makeMaximiseButton()
{
    auto button = std::make_unique<QUOXDrawableButton> ("c_iconMaximize", QUOXMaximizeIcon::svg, QUOXMaximizeIcon::svgBytes, "Maximize area");
    button->setName ("c_iconMaximizeEditor");
    return button;
}

void QUOXModulationTabStrip::toggleMaximised (juce::Component& page)
{
    if (auto* frame = page.findParentComponentOfClass<QUOXQuillmothComponent>())
        frame->toggleMaximizedTabs();
}
