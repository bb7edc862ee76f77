#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXPresetComponent;

// The Rating cell of the preset table: five stars; a click or drag at x sets trunc(x / (W / 6))
// stars (0 to 5) through the preset index.
class QUOXPresetStars : public juce::Component
{
public:
    QUOXPresetStars (QUOXPresetComponent* owner, const juce::String& presetID, int ranking);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    // The star count a press at x gives in a cell of the given width, or -1 outside 0 to 5.
    static int starsAt (int x, int width);

    QUOXPresetComponent* owner = nullptr;
    juce::String presetID;
    int ranking = 0;

private:
    void setFromMouse (const juce::MouseEvent& event);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetStars)
};
