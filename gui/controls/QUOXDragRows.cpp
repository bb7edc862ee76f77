/*
 * Gives rows that swap places by dragging a common look and a common way to read which row was
 * dragged. The functions keep no state; colours are looked up from the skin at each call.
 */
#include "gui/controls/QUOXDragRows.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDragHandleImages.h"
#include "gui/controls/QUOXImageButton.h"

namespace QUOXDragRows
{
void applyHandleOverlays (QUOXImageButton& handle, const QUOXAudioProcessor* processor)
{
    const auto& image = QUOXDragHandleImages::rowHandle();
    if (processor == nullptr)
    {
        QUOXDragHandleImages::apply (handle, image, image, juce::Colour (0x451c6d2f), {}, {});
        return;
    }
    const auto base = QUOXControlServices::skinColour (processor, 56, juce::Colours::grey).withAlpha (1.0f);
    // Each contrasting step mixes towards black for a bright colour and towards white for a dark
    // one. A grey base of 64 gives about 160 at rest, then 112 hovered and 80 pressed.
    const auto c = base.contrasting (0.5f);
    QUOXDragHandleImages::apply (handle, image, image, c, c.contrasting (0.3f), c.contrasting (0.5f));
}

void paintRow (juce::Graphics& g, const QUOXAudioProcessor& processor, int width, int height, juce::uint8 alpha)
{
    const float w = (float) width, h = (float) height;
    g.setGradientFill (juce::ColourGradient (QUOXControlServices::skinColour (&processor, 59, juce::Colours::darkgrey).withAlpha (alpha), 0.0f, 0.0f,
                                             QUOXControlServices::skinColour (&processor, 60, juce::Colours::black).withAlpha (alpha), w, h, false));
    g.fillRect (0, 0, width, height);
    g.setColour (QUOXControlServices::skinColour (&processor, 56, juce::Colours::grey));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, 3.0f, 2.0f);
}

// "FXDragButton12" with its 12-letter prefix leaves "12", read as 1 and then 12. On false, number
// keeps its old value. The cut-off limits the result to 10000009, which fits an int.
bool readDragNumber (const juce::String& description, const char* prefix, int& number)
{
    if (! description.contains (prefix))
        return false;
    const auto rest = description.substring ((int) std::strlen (prefix));
    int value = 0;
    for (auto p = rest.getCharPointer(); p.isDigit(); ++p)
    {
        value = value * 10 + (int) (*p - '0');
        if (value > 1000000)
            break; // no handle has such a number; stop before it could overflow
    }
    number = value;
    return true;
}
} // namespace QUOXDragRows
