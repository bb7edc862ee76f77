// The level meter drawing of QUOXLookAndFeel: channel frames, scale, bars, clip boxes and peak numbers.
#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "processor/QUOXVUMeterSource.h"

#include <cmath>

namespace
{
    // Draws a multi-channel level meter in two passes that share their geometry.
    // drawMeterBarsBackground paints the boxes and the scale and needs no source; drawMeterBars
    // then reads each channel's record and paints bar, clip light and peak number into the same
    // places. Both split the meter with getMeterChannelArea and place the parts with the bounds
    // methods, so a change there moves frame and level together. Levels turn into decibels on a
    // scale from 0 down to -80. The bar gradients are built at first use and kept until
    // clearMeterGradients.
    bool isCompact (int styleFlags) { return (styleFlags & QUOXLookAndFeel::meterStyleCompact) != 0; }

    // Floors the result at -80 dB, and sends zero, negative and not-a-number levels there too, as
    // the logarithm has no usable value for them. 1.0 gives 0 dB, 0.5 about -6, and levels above
    // 1.0 stay positive.
    float levelToDb (float level)
    {
        return level > 0.0f ? juce::jmax (-80.0f, 20.0f * std::log10 (level)) : -80.0f;
    }

    // Empty rectangles stand for parts that a style or a small size leaves out, so each drawing
    // step tests this first.
    bool isDrawable (juce::Rectangle<float> r) { return r.getWidth() > 0.0f && r.getHeight() > 0.0f; }

    // Root of the mean: the stored sum is divided by the history length, or used as it is when
    // that length is 0. The relaxed load is enough for a display value, but it gives no ordering
    // with the record's other fields.
    float channelRMS (const QUOXVUMeterSource::ChannelLevel& record)
    {
        // A sum that rounding left slightly below zero reads as silence.
        const double sum = juce::jmax (0.0, record.rmsSum.load (std::memory_order_relaxed));
        return (float) std::sqrt (QUOXVUMeterSource::kRMSHistory > 0 ? sum / QUOXVUMeterSource::kRMSHistory : sum);
    }
}

//==============================================================================
juce::Rectangle<float> QUOXLookAndFeel::getMeterInnerBounds (int styleFlags, juce::Rectangle<float> area) const
{
    // In the compact style a 20 x 200 area puts the bar at 12 to 199, or to 179 when the peak
    // number takes a box as high as the area is wide. In the full style a 40 x 200 area gives 13
    // to 171, leaving 25 for the number plus margins.
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isCompact (styleFlags))
    {
        const float m = 0.05f * w;
        const float top = y + 0.5f * w + 2.0f * m;
        const float bottom = y + h - m - ((styleFlags & meterStylePeakNumber) != 0 ? w : 0.0f);
        return { x + m, top, w - 2.0f * m, juce::jmax (0.0f, bottom - top) };
    }
    const float a = 0.05f * w, b = 0.45f * w;
    return { x + a, y + 2.0f * a + 0.5f * b, b, juce::jmax (0.0f, h - 25.0f - 4.0f * a - 0.5f * b) };
}

juce::Rectangle<float> QUOXLookAndFeel::getMeterScaleBounds (int styleFlags, juce::Rectangle<float> area) const
{
    if (isCompact (styleFlags))
        return {};
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float a = 0.05f * w, b = 0.45f * w;
    const float top = y + 2.0f + 2.0f * a + 0.5f * b;
    // The scale starts at the bar's right edge and is 2 shorter than the bar at both ends: 15 to
    // 169 against 13 to 171 in a 40 x 200 area.
    return { x + 0.5f * w, top, b, juce::jmax (0.0f, (y + h - 27.0f - 2.0f * a) - top) };
}

juce::Rectangle<float> QUOXLookAndFeel::getMeterClipBounds (int styleFlags, juce::Rectangle<float> area) const
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth();
    if (isCompact (styleFlags))
        return { x + 0.05f * w, y + 0.05f * w, 0.9f * w, 0.45f * w };
    // Half as high as it is wide, like the compact one, and it ends one margin or more above the
    // bar, so the light never covers it.
    return { x + 0.05f * w, y + 0.05f * w, 0.45f * w, 0.225f * w };
}

juce::Rectangle<float> QUOXLookAndFeel::getMeterPeakNumberBounds (int styleFlags, juce::Rectangle<float> area) const
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float a = 0.05f * w;
    if (isCompact (styleFlags))
    {
        // The flag matters in the compact style alone. getMeterInnerBounds tests the same flag to
        // leave room, so the two conditions have to stay equal.
        if ((styleFlags & meterStylePeakNumber) == 0)
            return {};
        return { x + a, y + h - a - w, w - 2.0f * a, w };
    }
    return { x + a, y + h - 25.0f - a, w - 2.0f * a, 25.0f };
}

juce::Rectangle<float> QUOXLookAndFeel::getMeterChannelArea (int styleFlags, juce::Rectangle<float> meterArea,
                                                             int channel, int numChannels, int fixedNumChannels) const
{
    auto area = meterArea;
    if (! isCompact (styleFlags))
    {
        const float border = 0.01f * juce::jmin (area.getWidth(), area.getHeight()) + 3.0f;
        // The border is capped at half of each side, so a very small meter shrinks to nothing
        // instead of turning negative. A 100 x 200 meter loses 4 on each side and keeps 92 x 192.
        area = area.reduced (juce::jmin (border, 0.5f * area.getWidth()), juce::jmin (border, 0.5f * area.getHeight()));
    }
    // A fixed count of zero would divide the width by zero: the real count is used then.
    const int n = fixedNumChannels > 0 ? fixedNumChannels : numChannels;
    if (n <= 0)
        return {};
    // A fixed count keeps the columns equally wide while the real count changes: 92 wide with a
    // fixed 8 gives 11.5 per channel, even if two are present.
    const float c = area.getWidth() / (float) n;
    return { area.getX() + (float) channel * c, area.getY(), juce::jmax (c, 0.0f), area.getHeight() };
}

//==============================================================================
void QUOXLookAndFeel::drawMeterBarsBackground (juce::Graphics& g, int styleFlags, int numChannels, int fixedNumChannels,
                                               juce::Rectangle<float> meterArea)
{
    for (int i = 0; i < numChannels; ++i)
        drawMeterChannelFrame (g, styleFlags, getMeterChannelArea (styleFlags, meterArea, i, numChannels, fixedNumChannels));
}

void QUOXLookAndFeel::drawMeterBars (juce::Graphics& g, int styleFlags, const QUOXVUMeterSource* source,
                                     int fixedNumChannels, int, juce::Rectangle<float> meterArea)
{
    // Without a source the frames from the background pass stay visible and no levels are drawn.
    if (source == nullptr)
        return;
    const int numChannels = source->getNumChannels();
    for (int i = 0; i < numChannels; ++i)
        drawMeterChannelLevels (g, styleFlags, *source, i,
                                getMeterChannelArea (styleFlags, meterArea, i, numChannels, fixedNumChannels));
}

void QUOXLookAndFeel::drawMeterChannelFrame (juce::Graphics& g, int styleFlags, juce::Rectangle<float> area)
{
    // The outline goes on after the fill, which would cover it otherwise.
    auto frame = [&] (juce::Rectangle<float> box) {
        if (! isDrawable (box))
            return;
        g.setColour (findColour (meterBoxColourId));
        g.fillRect (box);
        g.setColour (findColour (meterOutlineColourId));
        g.drawRect (box, zoomY);
    };

    const auto bar = getMeterInnerBounds (styleFlags, area);
    frame (bar);
    frame (getMeterClipBounds (styleFlags, area));
    if (isCompact (styleFlags))
    {
        // Ticks every 8 dB at the bar's left edge.
        if (isDrawable (bar))
        {
            g.setColour (findColour (meterScaleColourId));
            for (int i = 0; i <= 10; ++i)
                g.fillRect (bar.getX(), std::floor (bar.getY() + bar.getHeight() * (float) i / 10.0f), 0.3f * bar.getWidth(), 1.0f);
        }
        // This is empty unless the style asks for the peak number, and frame skips it then.
        frame (getMeterPeakNumberBounds (styleFlags, area));
        return;
    }

    const auto scale = getMeterScaleBounds (styleFlags, area);
    if (isDrawable (scale))
        drawMeterScale (g, styleFlags, scale);
    frame (getMeterPeakNumberBounds (styleFlags, area));
}

void QUOXLookAndFeel::drawMeterScale (juce::Graphics& g, int, juce::Rectangle<float> area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Twenty steps of 4 dB. The 0.1 taken off each adds up to 2, so the bottom line, drawn one
    // lower, still fits inside the area.
    const float step = 0.05f * h - 0.1f;
    g.setColour (findColour (meterScaleColourId));
    g.setFont (heightFont (regularFont, juce::jmax (0.1f, 0.8f * step)));

    for (int i = 0; i <= 20; ++i)
    {
        const float yi = y + (float) i * step;
        // Even steps get a long line and a number, odd ones a short line: i = 2 reads -8 and i =
        // 18 reads -72. The line at -80 has no number, as there is no room below it.
        if (i % 2 == 0)
        {
            if (x + 4.0f < x + w)
                g.fillRect (x + 4.0f, (float) (int) (yi + 1.0f), w - 4.0f, 1.0f);
            if (i <= 18)
                g.drawFittedText (juce::String (juce::roundToInt ((float) i * -80.0f * 0.05f)),
                                  (int) x, (int) (yi + 4.0f), (int) w, (int) (0.6f * step),
                                  juce::Justification::topRight, 1);
        }
        else if (x + 4.0f < x + 0.5f * w)
        {
            g.fillRect (x + 4.0f, (float) (int) (yi + 2.0f), 0.5f * w - 4.0f, 1.0f);
        }
    }
}

// Each value of the record is loaded once per paint. The audio side may change them in between, so
// bar, clip light and number can come from slightly different moments.
void QUOXLookAndFeel::drawMeterChannelLevels (juce::Graphics& g, int styleFlags, const QUOXVUMeterSource& source, int channel,
                                              juce::Rectangle<float> area)
{
    const auto& record = source.getChannel (channel);
    const auto bar = getMeterInnerBounds (styleFlags, area);
    if (isDrawable (bar))
        drawMeterLevelBar (g, styleFlags, bar, channelRMS (record), record.peak.load (std::memory_order_relaxed));

    const auto clip = getMeterClipBounds (styleFlags, area);
    // An unlit light draws nothing here and leaves the box of the background pass; a lit one
    // covers that box, so its outline is drawn again.
    if (record.clip.load (std::memory_order_relaxed) && isDrawable (clip))
    {
        g.setColour (findColour (meterClipColourId));
        g.fillRect (clip);
        g.setColour (findColour (meterOutlineColourId));
        g.drawRect (clip, zoomY);
    }

    const auto number = getMeterPeakNumberBounds (styleFlags, area);
    if (isDrawable (number))
        drawMeterPeakNumber (g, styleFlags, number, record.overallPeak.load (std::memory_order_relaxed));
}

void QUOXLookAndFeel::drawMeterLevelBar (juce::Graphics& g, int styleFlags, juce::Rectangle<float> area, float rms, float peak)
{
    const float rmsDb = levelToDb (rms), peakDb = levelToDb (peak);

    // Rounds inwards to whole pixels and keeps one pixel free inside the frame: a bar from 2 to 20
    // is filled from 3 to 19.
    const float X = std::ceil (area.getX()) + 1.0f, Y = std::ceil (area.getY()) + 1.0f;
    const float W = std::floor (area.getRight()) - std::ceil (area.getX() + 2.0f);
    const float H = std::floor (area.getBottom()) - std::ceil (area.getY()) - 2.0f;
    // Written as a negation so that sizes that are not a number also return.
    if (! (W > 0.0f && H > 0.0f))
        return;

    // The gradient is vertical, so one serves channels at any x. Its end points are those of the
    // first bar drawn after a clear, so clearMeterGradients is needed when the bars' height or
    // position, or the colours, change.
    if (meterBarGradient.getNumColours() < 2)
    {
        meterBarGradient = juce::ColourGradient (findColour (meterGradientLowColourId), X, Y + H,
                                                 findColour (meterGradientTopColourId), X, Y, false);
        // The low colour holds up to the middle, which is -40 dB; the mid colour sits at -20 dB
        // and the top colour at 0 dB.
        meterBarGradient.addColour (0.5, findColour (meterGradientLowColourId));
        meterBarGradient.addColour (0.75, findColour (meterGradientMidColourId));
    }

    // Distance from the top: in a bar 160 high, -20 dB lies 40 down and -80 dB at the bottom,
    // where the fill has no height. The peak is held at the top edge when it passes 0 dB.
    const float rmsTop = H * rmsDb / -80.0f;
    const float peakTop = juce::jmax (H * peakDb / -80.0f, 0.0f);

    // The compact style also fills the band between the RMS and the peak, in its own gradient.
    if (isCompact (styleFlags) && peakTop < rmsTop)
    {
        if (meterPeakGradient.getNumColours() < 2)
            meterPeakGradient = juce::ColourGradient (findColour (meterPeakBarColourId), X, Y + H,
                                                      findColour (meterPeakBarTopColourId), X, Y, false);
        g.setGradientFill (meterPeakGradient);
        g.fillRect (X, Y + peakTop, W, rmsTop - peakTop);
    }

    // The band above and this fill meet at rmsTop without overlapping.
    g.setGradientFill (meterBarGradient);
    g.fillRect (X, Y + rmsTop, W, juce::jmax (H - rmsTop, 0.0f));

    // Peaks at -49 dB or lower get no line. Above that -10 dB takes the low colour, -3 the mid one
    // and -0.2 the high one; the line comes last so that it lies over the bar.
    if (peakDb > -49.0f)
    {
        const auto colourId = peakDb > -0.3f ? meterPeakHighColourId : (peakDb > -5.0f ? meterPeakMidColourId : meterPeakLowColourId);
        g.setColour (findColour (colourId));
        g.fillRect (X, (float) (int) (Y + peakTop), W, 1.0f);
    }
}

void QUOXLookAndFeel::drawMeterPeakNumber (juce::Graphics& g, int, juce::Rectangle<float> box, float overallPeak)
{
    g.setColour (findColour (meterBoxColourId));
    // Covers digits of an earlier paint in case the background pass wasn't repeated.
    g.fillRect (box);

    const float db = levelToDb (overallPeak);
    // Exactly 0 dB still has the normal colour. A level of 2.0 shows 6.0 dB in the other one, and
    // silence shows -80.0 dB.
    g.setColour (findColour (db > 0.0f ? meterPeakTextOverColourId : meterPeakTextColourId));
    g.setFont (heightFont (regularFont, juce::jmax (0.1f, 0.5f * box.getHeight())));
    const auto textArea = box.reduced (juce::jmin (2.0f, 0.5f * box.getWidth()), juce::jmin (2.0f, 0.5f * box.getHeight()));
    g.drawFittedText (juce::String (db, 1) + " dB", textArea.toNearestInt(), juce::Justification::centred, 1);
}

void QUOXLookAndFeel::clearMeterGradients()
{
    // An empty gradient has fewer than two colours, which is what makes drawMeterLevelBar build it
    // again with the current colours and size.
    meterBarGradient.clearColours();
    meterPeakGradient.clearColours();
}
