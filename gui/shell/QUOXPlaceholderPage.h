#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A tab page whose panels are not built yet: an opaque area in the page's colour with its title.
class QUOXPlaceholderPage : public juce::Component
{
public:
    QUOXPlaceholderPage (const juce::String& title, juce::Colour background);

    void paint (juce::Graphics& g) override;

private:
    juce::Colour backgroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPlaceholderPage)
};
