/*
 * Shows channel levels and lets them fall to zero once measuring stops. Both the timer tick and
 * paint() run decayIfIdle(), which either sees a new measurement or moves the meter's own copy one
 * step down. The idle flag then tells shownRMS() and shownPeak() whether to read the source or
 * that copy. paint() records the levels it draws, and the tick compares against that record before
 * asking for a repaint.
 */
#include "gui/shell/QUOXVUMeter.h"

#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include <cmath>

QUOXVUMeter::QUOXVUMeter()
{
    setOpaque (true);
    refreshTimer.start (1000 / kRefreshHz);
}

QUOXVUMeter::~QUOXVUMeter()
{
    // Stopped first, so that no tick reaches a meter that is being taken apart.
    stopTimer();
    source = nullptr;
}

int QUOXVUMeter::getNumChannelsShown() const
{
    return source != nullptr ? source->getNumChannels() : 1;
}

// Splits the width evenly: with bounds 30 wide and two channels, channel 1 starts 15 to the right
// of the left edge and is 15 wide. A count of zero or less gives an empty rectangle instead of a
// division by zero.
juce::Rectangle<float> QUOXVUMeter::channelStrip (juce::Rectangle<float> bounds, int channel, int numChannels)
{
    if (numChannels <= 0)
        return {};
    const float w = juce::jmax (0.0f, bounds.getWidth() / (float) numChannels);
    return { bounds.getX() + (float) channel * w, bounds.getY(), w, bounds.getHeight() };
}

// All margins scale with the strip's width. For a strip 20 wide and a height of 200, the bar
// starts at y 12 and is 18 by 187, ending 1 above the bottom; the clip box spans y 1 to 10,
// leaving a gap of 2 above the bar.
juce::Rectangle<float> QUOXVUMeter::barArea (juce::Rectangle<float> strip, float height)
{
    const float w = strip.getWidth();
    return { strip.getX() + 0.05f * w, 0.6f * w, 0.9f * w, juce::jmax (0.0f, height - 0.65f * w) };
}

juce::Rectangle<float> QUOXVUMeter::clipArea (juce::Rectangle<float> strip)
{
    const float w = strip.getWidth();
    return { strip.getX() + 0.05f * w, 0.05f * w, 0.9f * w, 0.45f * w };
}

float QUOXVUMeter::shownRMS (int channel) const
{
    if (source == nullptr || ! juce::isPositiveAndBelow (channel, QUOXVUMeterSource::kMaxChannels))
        return 0.0f;
    if (! idle)
        return source->getRMSLevel (channel);
    double sum = 0.0;
    for (const double v : decay[(size_t) channel].window)
        sum += v;
    // The window holds squared levels, so this is the root of their mean. A level of 0.5 fills it
    // with 0.25; with half the slots zeroed the result is about 0.35.
    return (float) std::sqrt (juce::jmax (0.0, sum / QUOXVUMeterSource::kRMSHistory));
}

float QUOXVUMeter::shownPeak (int channel) const
{
    if (source == nullptr || ! juce::isPositiveAndBelow (channel, QUOXVUMeterSource::kMaxChannels))
        return 0.0f;
    return idle ? decay[(size_t) channel].peak : source->getChannel (channel).peak.load (std::memory_order_relaxed);
}

void QUOXVUMeter::decayIfIdle (juce::int64 nowMs)
{
    // The source looked up once: each access through the weak reference asks it anew, and the
    // compiler then reads the channel records as possibly missing.
    const auto* levels = source.get();
    if (levels == nullptr)
        return;
    // Idle means: no new block measured for a while by the meter's own clock, whatever clock the
    // audio thread stamps its blocks with.
    const auto measured = levels->getLastMeasurement();
    // Any change of the stamp counts as a new block, so its unit and direction do not matter. The
    // meter returns to live levels at once.
    if (measured != lastSeenMeasurement)
    {
        lastSeenMeasurement = measured;
        lastBlockSeenMs = nowMs;
        idle = false;
        return;
    }
    // A block noticed at 1000 ms keeps the live levels up to and including 1100 ms; the first call
    // after that begins the fall.
    if (nowMs - lastBlockSeenMs <= kIdleMs)
        return;
    const int n = juce::jmin (levels->getNumChannels(), QUOXVUMeterSource::kMaxChannels);
    if (! idle)
    {
        // The last levels measured are where the fall starts.
        idle = true;
        lastDecayMs = nowMs;
        for (int c = 0; c < n; ++c)
        {
            auto& d = decay[(size_t) c];
            const float rms = levels->getRMSLevel (c);
            // Filling each slot with the squared RMS makes the copy start at the level last
            // measured, without a jump.
            d.window.fill ((double) rms * (double) rms);
            d.position = 0;
            d.peak = levels->getChannel (c).peak.load (std::memory_order_relaxed);
            d.holdUntil = levels->getChannel (c).holdUntil.load (std::memory_order_relaxed);
        }
        return;
    }
    // Ticks and paints both arrive here, so this gate keeps extra paints from speeding up the
    // fall.
    if (nowMs - lastDecayMs <= kIdleMs)
        return;
    lastDecayMs = nowMs;
    for (int c = 0; c < n; ++c)
    {
        auto& d = decay[(size_t) c];
        // The peak does not fade like the RMS: it stays until its hold time has passed, then drops
        // to zero in one step.
        if (d.peak <= 0.0f)
        {
            d.peak = 0.0f;
            d.holdUntil = nowMs + QUOXVUMeterSource::kHoldTimeMs;
        }
        else if (d.holdUntil < nowMs)
        {
            d.peak = 0.0f;
        }
        // One slot is zeroed per step, so after kRMSHistory steps the RMS reads zero.
        d.window[(size_t) d.position] = 0.0;
        d.position = (d.position + 1) % QUOXVUMeterSource::kRMSHistory;
    }
}

void QUOXVUMeter::paint (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    auto* skin = dynamic_cast<QUOXLookAndFeel*> (&getLookAndFeel());
    if (skin == nullptr)
        return;
    const auto bounds = getLocalBounds().toFloat();
    const int n = getNumChannelsShown();
    g.fillAll (skin->findColour (QUOXLookAndFeel::meterFillColourId));
    skin->drawMeterBarsBackground (g, meterStyleFlags, bounds, n, fixedNumChannels);
    decayIfIdle ((juce::int64) juce::Time::getMillisecondCounterHiRes());
    if (source == nullptr)
        return;
    // Recorded after the decay step, so that a falling level is remembered as drawn rather than as
    // it stood before.
    drawnLevels = currentLevels();
    for (int c = 0; c < juce::jmin (n, QUOXVUMeterSource::kMaxChannels); ++c)
    {
        const auto strip = skin->getMeterChannelArea (meterStyleFlags, bounds, c, n, fixedNumChannels);
        const auto bar = skin->getMeterInnerBounds (meterStyleFlags, strip);
        if (bar.getWidth() > 0.0f && bar.getHeight() > 0.0f)
            skin->drawMeterLevelBar (g, meterStyleFlags, bar, shownRMS (c), shownPeak (c));
        const auto clip = skin->getMeterClipBounds (meterStyleFlags, strip);
        if (source->getChannel (c).clip.load (std::memory_order_relaxed) && clip.getWidth() > 0.0f && clip.getHeight() > 0.0f)
        {
            g.setColour (skin->findColour (QUOXLookAndFeel::meterClipColourId));
            g.fillRect (clip);
            g.setColour (skin->findColour (QUOXLookAndFeel::meterOutlineColourId));
            g.drawRect (clip, skin->zoomY);
        }
    }
}

QUOXVUMeter::Levels QUOXVUMeter::currentLevels() const
{
    Levels levels;
    if (source == nullptr)
        return levels;
    for (int c = 0; c < juce::jmin (getNumChannelsShown(), QUOXVUMeterSource::kMaxChannels); ++c)
        levels[(size_t) c] = { shownRMS (c), shownPeak (c), source->getChannel (c).clip.load (std::memory_order_relaxed) };
    return levels;
}

bool QUOXVUMeter::levelsChangedSinceLastPaint() const
{
    // Before the first recorded paint there is nothing to compare with, which counts as a change.
    return ! drawnLevels.has_value() || currentLevels() != *drawnLevels;
}

void QUOXVUMeter::resized()
{
    if (auto* skin = dynamic_cast<QUOXLookAndFeel*> (&getLookAndFeel()))
        skin->clearMeterGradients();
}

void QUOXVUMeter::timerCallback()
{
    if (dynamic_cast<QUOXLookAndFeel*> (&getLookAndFeel()) == nullptr)
    {
        repaint();
        return;
    }
    if (source != nullptr && source->getNumChannels() == 0)
        return;
    // Levels that would draw as they are now ask for no repaint: a silent meter costs the window
    // system nothing (its repaint machinery keeps ticking for seconds after every repaint).
    decayIfIdle ((juce::int64) juce::Time::getMillisecondCounterHiRes());
    if (! levelsChangedSinceLastPaint())
        return;
    const int n = getNumChannelsShown();
    const auto bounds = getLocalBounds().toFloat();
    const auto limit = getLocalBounds();
    for (int c = 0; c < n; ++c)
    {
        const auto strip = channelStrip (bounds, c, n);
        for (const auto area : { barArea (strip, bounds.getHeight()), clipArea (strip) })
        {
            // Rounding outwards includes partly covered edge pixels: a bar from x 0.75 to 14.25
            // repaints pixels 0 to 15. Clipping to the component drops whatever lies outside.
            const auto pixels = area.getSmallestIntegerContainer().getIntersection (limit);
            if (! pixels.isEmpty())
                repaint (pixels);
        }
    }
}
