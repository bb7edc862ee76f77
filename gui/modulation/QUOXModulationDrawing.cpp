#include "gui/modulation/QUOXModulationDrawing.h"

#include "engine/voice/QUOXVoiceParameterTables.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>
#include <cstdio>

namespace QUOXModulationDrawing
{
float sizeFactor (const QUOXAudioProcessor* processor)
{
    if (processor == nullptr || processor->pluginDefaultWidth <= 0 || processor->pluginWidth <= 0)
        return 1.0f;
    return (float) processor->pluginWidth / (float) processor->pluginDefaultWidth;
}

juce::Colour theme (const QUOXAudioProcessor* processor, int colourId)
{
    return QUOXControlServices::skinColour (processor, colourId, juce::Colours::darkgrey);
}

juce::Font defaultFont (const QUOXAudioProcessor* processor, float height)
{
    auto* skin = QUOXControlServices::currentSkin (processor);
    juce::Font font = skin != nullptr ? skin->regularFont : juce::Font();
    font.setStyleFlags (juce::Font::plain);
    font.setHeight (juce::jmax (1.0f, height));
    return font;
}

juce::String generalNumber (double value)
{
    if (! std::isfinite (value))
        return "0";
    char text[64];
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

juce::String roundedNumber (double value)
{
    return generalNumber (std::round (value));
}

std::vector<GridLine> beatGrid (double totalMs, int timeBeats, double bpm, float marginX, float drawWidth)
{
    std::vector<GridLine> lines;
    const double fraction = QUOXVoiceParameterTables::beatFraction (timeBeats);
    const double msPerBeat = QUOXVoiceParameterTables::msPerBeat (bpm);
    if (fraction <= 0.0 || ! std::isfinite (totalMs) || totalMs <= 0.0 || ! (drawWidth >= 1.0f))
        return lines;
    const float steps = (float) (totalMs / (fraction * msPerBeat));
    if (! std::isfinite (steps) || steps <= 0.0f)
        return lines;
    // More lines than pixels would paint the area solid; such a grid is left out.
    if (steps > drawWidth)
        return lines;
    const int n = (int) steps;
    const int boldEvery = juce::jmax (1, (int) (1.0 / fraction));
    lines.reserve ((size_t) n + 1);
    for (int i = 0; i <= n; ++i)
        lines.push_back ({ (float) i * drawWidth / steps + marginX, i % boldEvery == 0 });
    return lines;
}

juce::Point<int> physicalSize (const juce::Component& component)
{
    const float scale = juce::Component::getApproximateScaleFactorForComponent (&component);
    const float s = std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
    return { juce::jmax (1, juce::roundToInt ((float) component.getWidth() * s)),
             juce::jmax (1, juce::roundToInt ((float) component.getHeight() * s)) };
}
} // namespace QUOXModulationDrawing
