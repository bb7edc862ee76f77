#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// An icon button: one drawable made from the given image data (vector or bitmap) for every state.
class QUOXDrawableButton : public juce::DrawableButton
{
public:
    QUOXDrawableButton (const juce::String& name, const char* imageData, int imageByteCount, const juce::String& tooltip);
    ~QUOXDrawableButton() override;

    // Set by the owner where the button needs the processor.
    QUOXAudioProcessor* processor = nullptr;

    // The colour the icon's white strokes are drawn in: white on dark buttons, dark on the light
    // buttons of a light skin (white strokes there would hardly show).
    juce::Colour getIconColour() const noexcept { return iconColour; }
    static juce::Colour iconColourFor (juce::Colour buttonBackground);
    // The body colour the skin draws behind the icon.
    juce::Colour getBackgroundColour() const;

    void lookAndFeelChanged() override;

private:
    std::unique_ptr<juce::Drawable> originalImage;
    juce::Colour iconColour { juce::Colours::white };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXDrawableButton)
};
