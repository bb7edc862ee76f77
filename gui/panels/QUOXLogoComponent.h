#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QUOXAudioProcessor;
class QUOXAudioProcessorEditor;

// The artwork panel at the top left: six vector images over the skin's logo colour. The whole
// panel is an invisible button that opens the zoom menu.
class QUOXLogoComponent : public juce::Component,
                          public juce::Button::Listener
{
public:
    static constexpr int kNumDrawables = 6;

    QUOXLogoComponent (QUOXAudioProcessorEditor* editor, QUOXAudioProcessor* processor);
    ~QUOXLogoComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // Where drawable i (0 to 5) goes, in a panel of the given size.
    static juce::Rectangle<int> drawableArea (int index, int width, int height);

    QUOXAudioProcessorEditor* editor = nullptr;
    QUOXAudioProcessor* processor = nullptr;
    std::unique_ptr<juce::TextButton> c_screenSize;
    std::array<std::unique_ptr<juce::Drawable>, kNumDrawables> drawables;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXLogoComponent)
};
