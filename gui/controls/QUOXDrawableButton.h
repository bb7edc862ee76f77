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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXDrawableButton)
};
