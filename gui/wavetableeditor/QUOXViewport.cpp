/*
 * Lets keys pass through, flags the shown view for redraw when its visible area changes, and works
 * out a scroll-bar thickness that follows the window size.
 */
#include "gui/wavetableeditor/QUOXViewport.h"

#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXPositionViewport.h"
#include "gui/wavetableviews/QUOXSamplerViewport.h"
#include "processor/QUOXAudioProcessor.h"

QUOXViewport::QUOXViewport (const juce::String& name) : juce::Viewport (name)
{
}

// Returning false tells JUCE the key was not used, so it goes on to the parent components.
bool QUOXViewport::keyPressed (const juce::KeyPress&)
{
    return false;
}

void QUOXViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // JUCE can call this with no content set, and a hidden view needs no redraw.
    auto* content = getViewedComponent();
    if (! isVisible() || content == nullptr || ! content->isVisible())
        return;
    if (auto* samples = dynamic_cast<QUOXSamplerViewport*> (content))
        samples->needsRender = true;
    else if (auto* spectrum = dynamic_cast<QUOXFreqDomainViewport*> (content))
        spectrum->needsRender = true;
    else if (auto* strip = dynamic_cast<QUOXPositionViewport*> (content))
        strip->needsRender = true;
}

int QUOXViewport::scrollBarThicknessFor (int storedHeight, int designHeight)
{
    if (designHeight == 0 || storedHeight <= 0)
        return 10;
    // The cast cuts off the fraction: height 900 on a design of 600 gives 15, and 650 gives 10.
    return (int) ((double) storedHeight * 10.0 / (double) designHeight);
}

int QUOXViewport::scrollBarThicknessFor (const QUOXAudioProcessor& processor)
{
    return scrollBarThicknessFor (processor.pluginHeight, processor.pluginDefaultHeight);
}
