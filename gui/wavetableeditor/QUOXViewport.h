#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// The scrolling viewport of the position strip, the frequency-domain view and the sample view. It
// leaves every key to its parents (the frame's shortcuts) instead of scrolling, and marks its view
// for redraw when scrolled, since the views render only the visible part into a cached image.
class QUOXViewport : public juce::Viewport
{
public:
    explicit QUOXViewport (const juce::String& componentName = {});

    bool keyPressed (const juce::KeyPress&) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    // Scroll-bar thickness for an editor of storedHeight drawn at designHeight: 10 at the design
    // size, scaled with the window; 10 when either height is unknown (0).
    static int scrollBarThicknessFor (int storedHeight, int designHeight);
    static int scrollBarThicknessFor (const QUOXAudioProcessor& processor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXViewport)
};
