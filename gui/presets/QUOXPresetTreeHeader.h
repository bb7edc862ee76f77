/*
 * Declares a component that owns its label but borrows the browser that supplies its skin.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXPresetComponent;

// The caption bar above one of the preset browser's trees.
class QUOXPresetTreeHeader : public juce::Component
{
public:
    QUOXPresetTreeHeader (QUOXPresetComponent* owner, const juce::String& text);
    ~QUOXPresetTreeHeader() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String text;
    std::unique_ptr<juce::Label> label;
    // Not owned: it must be non-null at construction and stay valid while the bar can paint.
    QUOXPresetComponent* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXPresetTreeHeader)
};
