#include "gui/shell/QUOXTabbedComponent.h"

QUOXTabbedComponent::QUOXTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
    : juce::TabbedComponent (orientation),
      tabTimersCallback ([] (int) {}),
      tabChangeCallback ([] (int) {})
{
}

QUOXTabbedComponent::~QUOXTabbedComponent()
{
    // The callbacks capture the frame, which is being torn down: drop them before the base
    // deletes the pages (and may report one more tab change).
    tabTimersCallback = nullptr;
    tabChangeCallback = nullptr;
}

void QUOXTabbedComponent::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    if (tabTimersCallback != nullptr)
        tabTimersCallback (newCurrentTabIndex);
    if (tabChangeCallback != nullptr)
        tabChangeCallback (newCurrentTabIndex);
}
