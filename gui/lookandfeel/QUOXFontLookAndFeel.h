#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The module's default look-and-feel: only its fonts differ from the framework's. The framework
// resolves every font name through the default look-and-feel, so plain labels and fonts whose
// style changes get the embedded faces too (QUOXSharedDefaultLookAndFeel installs it).
class QUOXFontLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QUOXFontLookAndFeel();
    ~QUOXFontLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXFontLookAndFeel)
};
