#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXQuillmothComponent;

// The side panel's title bar: the dismiss button at the left, then the title.
class QUOXSidePanelHeader : public juce::Component
{
public:
    explicit QUOXSidePanelHeader (QUOXQuillmothComponent* mainFrame);
    ~QUOXSidePanelHeader() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    QUOXQuillmothComponent* mainFrame = nullptr;
    juce::Label titleLabel;
    juce::ShapeButton dismissButton { "dismissButton", juce::Colour (0xffd3d3d3), juce::Colour (0xffd3d3d3), juce::Colour (0xffffffff) };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXSidePanelHeader)
};
