/*
 * Stateless helpers that supply the modulation pictures with skin colours and fonts, number texts,
 * beat grid positions, curve segments and image scaling. The processor is read only for its stored
 * editor size and current skin. Unusable input leads to a neutral result, such as a scale of 1,
 * the text "0" or an empty grid, so a caller can carry on drawing.
 */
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
    // NaN and infinity become "0" rather than text such as "nan". Large finite values switch to
    // exponent form: 1234567 prints as "1.23457e+06".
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
    // The negated width comparison also rejects NaN, which a plain "less than 1" test would let
    // through.
    if (fraction <= 0.0 || ! std::isfinite (totalMs) || totalMs <= 0.0 || ! (drawWidth >= 1.0f))
        return lines;
    // The step count keeps its fraction so that the spacing stays true to time. With 1000 ms, a
    // fraction of 0.25 and 500 ms per beat there are 8 steps; with 2.5 steps over 100 pixels the
    // lines fall at 0, 40 and 80.
    const float steps = (float) (totalMs / (fraction * msPerBeat));
    if (! std::isfinite (steps) || steps <= 0.0f)
        return lines;
    // More lines than pixels would paint the area solid; such a grid is left out.
    if (steps > drawWidth)
        return lines;
    const int n = (int) steps;
    // A fraction of 0.25 makes every fourth line bold. A fraction above 1 would truncate to 0, so
    // the minimum of 1 prevents a modulo by zero and makes each line bold.
    const int boldEvery = juce::jmax (1, (int) (1.0 / fraction));
    lines.reserve ((size_t) n + 1);
    for (int i = 0; i <= n; ++i)
        lines.push_back ({ (float) i * drawWidth / steps + marginX, i % boldEvery == 0 });
    return lines;
}

// The path must already stand at (x0, y0), as no move is made here. A larger c lifts the curve in
// both directions. Rising from (0, 100) to (100, 0) with c = 0.75 gives k = 0.25 and the control
// point (25, 25); falling from (0, 0) to (100, 100) gives (75, 25). At c = 0.5 the control point
// is the midpoint, hence a straight line.
float addCurve (juce::Path& path, float x0, float y0, float x, float y, float c)
{
    const float k = 1.0f - c;
    const float dX = x - x0;
    const bool rising = y0 > y;
    const float cy = rising ? y + k * (y0 - y) : y0 + k * (y - y0);
    if ((double) c <= 0.000001)
    {
        if (rising)
            path.lineTo (x, y0);
        else
            path.lineTo (x0, y);
        path.lineTo (x, y);
    }
    else if ((double) c >= 0.999999)
    {
        if (rising)
            path.lineTo (x0, y);
        else
            path.lineTo (x, y0);
        path.lineTo (x, y);
    }
    else
    {
        path.quadraticTo (rising ? x0 + k * dX : x - k * dX, cy, x, y);
    }
    return cy;
}

// The crossing holds a usable point only when the result is true.
bool firstCrossing (const juce::Path& areaPath, const juce::Line<float>& line, juce::Point<float>& crossing)
{
    for (juce::PathFlatteningIterator it (areaPath, {}, 1.0f); it.next();)
        if (line.intersects ({ it.x1, it.y1, it.x2, it.y2 }, crossing))
            return true;
    return false;
}

juce::Colour playLineColour (const QUOXAudioProcessor* processor)
{
    const auto mark = theme (processor, 169);
    return juce::Colour ((juce::uint8) ((float) mark.getRed() * 0.6666667f), (juce::uint8) ((float) mark.getGreen() * 0.6666667f),
                         (juce::uint8) ((float) mark.getBlue() * 0.6666667f), (juce::uint8) 0x66);
}

void drawCovering (juce::Graphics& g, const juce::Image& image, int width, int height)
{
    // An empty image gets scale 1, which avoids a division by zero. The two axes scale
    // independently, so the aspect ratio is not kept.
    const bool sized = image.getWidth() > 0 && image.getHeight() > 0;
    const float sx = sized ? (float) width / (float) image.getWidth() : 1.0f;
    const float sy = sized ? (float) height / (float) image.getHeight() : 1.0f;
    g.drawImageTransformed (image, juce::AffineTransform::scale (sx, sy));
}

juce::Point<int> physicalSize (const juce::Component& component)
{
    const float scale = juce::Component::getApproximateScaleFactorForComponent (&component);
    // A scale that is zero, negative or not finite counts as 1; at 1.5, a component 800 wide gives
    // 1200.
    const float s = std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
    return { juce::jmax (1, juce::roundToInt ((float) component.getWidth() * s)),
             juce::jmax (1, juce::roundToInt ((float) component.getHeight() * s)) };
}
} // namespace QUOXModulationDrawing
