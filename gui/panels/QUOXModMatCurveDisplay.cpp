/*
 * Draws one matrix slot's transfer curve into an image and lets paint() merely scale that image to
 * the component. resized() prepares an active and an inactive background at screen resolution,
 * then forces a redraw. updateCurve() runs from the timer or by force, picks the background by the
 * slot's in-use flag, and compares bend, value and voice levels with the last drawn ones before it
 * redraws. bendFactor() and curvePath() are pure functions that turn value and curve into
 * geometry, and the voice markers are then placed along the returned path.
 */
#include "gui/controls/QUOXShowingWatcher.h"
#include "gui/panels/QUOXModMatCurveDisplay.h"

#include "gui/controls/QUOXControlServices.h"
#include "gui/panels/QUOXPanelParts.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
// Bends outside these limits are drawn as a right-angled corner. The margin is needed because
// 0.005f is slightly below 0.005: a curve of 100 gives about 0.99999999, not 1, and -100 gives
// about 0.00000001, not 0.
constexpr double kBendLow = 1e-6;
constexpr double kBendHigh = 0.999999;

float zoomOf (int size, int designSize)
{
    return designSize != 0 ? (float) size / (float) designSize : 1.0f;
}
} // namespace

// The slot is clamped because it indexes the 16-entry settings tables directly.
QUOXModMatCurveDisplay::QUOXModMatCurveDisplay (QUOXAudioProcessor* p, QUOXAudioProcessorEditor* e, int slot)
    : processor (p), editor (e), slotIndex (juce::jlimit (0, 15, slot))
{
    setComponentID ("curveDisplay");
    setOpaque (true);
    // Allowed because paint() fills exactly the component's bounds and draws nothing outside them.
    setPaintingIsUnclipped (true);
    startTimer (kTimerMs);
    // With no bounds yet this makes 1 x 1 images and the forced update returns early; the real
    // picture follows once the row sets a size.
    resized();
}

QUOXModMatCurveDisplay::~QUOXModMatCurveDisplay()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

// 0.5 means a straight line. A negative value mirrors the bend: a curve of 40 gives 0.7 for value
// 50 and 0.3 for value -50.
double QUOXModMatCurveDisplay::bendFactor (float value, float curve)
{
    const double k = (double) 0.005f;
    return value >= 0.0f ? 0.5 + curve * k : 0.5 - curve * k;
}

juce::Path QUOXModMatCurveDisplay::curvePath (float v, double b, float w, float h, float zx, float zy, juce::Path* corner)
{
    // Half the value's fraction, so the line tilts about the centre: value 100 runs from bottom
    // left to top right, 0 is flat, and -100 runs from top left to bottom right.
    const float a = v * 0.005f;
    const float hh = h - 4.0f * zy, ww = w - 4.0f * zx;
    const float x0 = 2.0f * zx, y0 = 2.0f * zy + hh * (0.5f + a);
    const float x1 = 2.0f * zx + ww, y1 = 2.0f * zy + hh * (0.5f - a);
    juce::Path p;
    if (b > kBendLow && b < kBendHigh)
    {
        const float d = (float) (1.0 - b);
        float cx, cy;
        // The control point slides along the diagonal between the corners (x1, y0) and (x0, y1).
        // At b = 0.5 it is the midpoint, giving a straight line; for value 50 and b = 0.7 it sits
        // 30% from the left and 30% below the top of the curve.
        if (y0 <= y1)
        {
            cx = x1 - d * (x1 - x0);
            cy = d * (y1 - y0) + juce::jmin (y0, y1);
        }
        else
        {
            cx = x0 + d * (x1 - x0);
            cy = d * (y0 - y1) + juce::jmin (y0, y1);
        }
        p.startNewSubPath (x0, y0);
        p.cubicTo (cx, cy, cx, cy, x1, y1);
        return p;
    }
    juce::Path q;
    // Picks the corner that the control point approaches at that limit, so the shape does not jump
    // when the bend reaches it.
    const bool horizontalFirst = (v >= 0.0f && b <= kBendLow) || (v < 0.0f && b >= kBendHigh);
    if (horizontalFirst)
    {
        p.startNewSubPath (x0, y0);
        p.lineTo (x1, y0);
        q.startNewSubPath (x1, y0);
        q.lineTo (x1, y1);
    }
    else
    {
        q.startNewSubPath (x0, y0);
        q.lineTo (x0, y1);
        p.startNewSubPath (x0, y1);
        p.lineTo (x1, y1);
    }
    // Of the two legs, the horizontal one is returned and the vertical one becomes the corner, so
    // markers spread across the width. The curved case returns earlier and leaves the caller's
    // path untouched, so it must start empty.
    if (corner != nullptr)
        *corner = q;
    return p;
}

void QUOXModMatCurveDisplay::resized()
{
    if (editor == nullptr || processor == nullptr)
        return;
    const auto c61 = QUOXPanelParts::themeColour (processor, 61);
    const auto screen = localAreaToGlobal (getLocalBounds());
    // At least one pixel each way, since an image cannot have a zero size.
    const int w = juce::jmax (1, screen.getWidth()), h = juce::jmax (1, screen.getHeight());
    backgroundImage = juce::Image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (backgroundImage);
        g.fillAll (c61);
        g.setGradientFill (juce::ColourGradient (c61.brighter (0.06f), 0.0f, 0.0f, c61.darker (1.0f), (float) w, (float) h, false));
        g.fillAll();
        g.setColour (juce::Colours::black);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), 1.0f);
    }
    inactiveImage = backgroundImage.createCopy();
    {
        juce::Graphics g (inactiveImage);
        g.setGradientFill (juce::ColourGradient (c61.darker (0.6f), 0.0f, 0.0f, c61.darker (1.0f), (float) w, (float) h, false));
        g.fillAll();
    }
    // juce::Image shares its pixels on plain assignment, so without a copy the curve would be
    // drawn into the background too.
    displayedImage = backgroundImage.createCopy();
    inactiveShown = false;
    updateCurve (true);
}

void QUOXModMatCurveDisplay::updateCurve (bool force)
{
    if (! (force || QUOXShowingWatcher::isVisibleInAWindow (*this)) || getWidth() < 2 || getHeight() < 2 || processor == nullptr || ! processor->initCompleted.load()
        || ! backgroundImage.isValid())
        return;
    const auto screen = localAreaToGlobal (getLocalBounds());
    screenScaleX = (float) screen.getWidth() / (float) getWidth();
    screenScaleY = (float) screen.getHeight() / (float) getHeight();

    auto& settings = QUOXControlServices::settingsOf (*processor);
    if (! settings.m_bSlotInUse[(size_t) slotIndex].load())
    {
        // An unused slot is drawn once; later unforced polls return without a repaint.
        if (! inactiveShown || force)
        {
            displayedImage = inactiveImage.createCopy();
            inactiveShown = true;
            repaint();
        }
        return;
    }
    inactiveShown = false;
    const auto& slot = settings.m_modMatrixSlots[(size_t) slotIndex];
    const float v = slot.value != nullptr ? slot.value->load() : 0.0f;
    const float c = slot.curve != nullptr ? slot.curve->load() : 0.0f;
    const int source = slot.source != nullptr ? juce::jlimit (0, CQUOXSettings::kNumSources - 1, (int) slot.source->load()) : 0;
    std::array<float, 16> voices {};
    for (int i = 0; i < 16; ++i)
    {
        // A NaN would differ from itself in the comparison below and force a redraw on each poll,
        // so non-finite values count as 0.
        const float x = settings.sourceDisplayValues[slotIndex][source][i].load();
        voices[(size_t) i] = std::isfinite (x) ? x : 0.0f;
    }
    const double b = bendFactor (v, c);
    if (! force && b == lastShape && v / 100.0f == lastValue && voices == lastVoiceValues)
        return;
    lastVoiceValues = voices;

    displayedImage = backgroundImage.createCopy();
    juce::Graphics g (displayedImage);
    // Lets the drawing use local coordinates: at a screen scale of 1.5, local x 50 lands on pixel
    // 75.
    g.addTransform (juce::AffineTransform::scale (screenScaleX, screenScaleY));
    const float zx = zoomOf (processor->pluginWidth, processor->pluginDefaultWidth);
    const float zy = zoomOf (processor->pluginHeight, processor->pluginDefaultHeight);
    juce::Path corner;
    const auto path = curvePath (v, b, (float) getWidth(), (float) getHeight(), zx, zy, &corner);
    const auto lineColour = QUOXPanelParts::themeColour (processor, 65);
    g.setColour (lineColour);
    if (! corner.isEmpty())
        g.strokePath (corner, juce::PathStrokeType (b <= kBendLow ? 2.0f * zx : 1.5f * zx, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.strokePath (path, juce::PathStrokeType (1.5f * zx, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    auto& synth = processor->engine.poly.synthesiser;
    const float length = path.getLength();
    const auto markerColour = QUOXPanelParts::themeColour (processor, 63);
    // Bounded by both the 16 published values and the number of voices that exist.
    for (int i = 0; i < juce::jmin (16, (int) synth.voices.size()); ++i)
    {
        auto* voice = synth.voices[(size_t) i].get();
        if (voice == nullptr || ! voice->isVoiceActive())
            continue;
        const float value = juce::jlimit (-1.0f, 1.0f, voices[(size_t) i]);
        // Maps -1..1 onto the path by distance travelled: on a path 80 long, 0 sits at 40 and 0.5
        // at 60.
        const auto point = path.getPointAlongPath (length * 0.5f * (1.0f + value));
        // Voice 0 keeps the theme colour, and higher voices move towards a contrasting shade in
        // steps of 1/16.
        g.setColour (markerColour.contrasting ((float) i * 0.0625f));
        g.fillRect (juce::Rectangle<float> (point.x - 2.0f * zx, point.y - 2.0f * zy, 3.5f * zx, 3.5f * zy));
    }
    lastShape = b;
    lastValue = v / 100.0f;
    ++drawCount;
    repaint();
}

void QUOXModMatCurveDisplay::paint (juce::Graphics& g)
{
    if (! displayedImage.isValid())
        return;
    if (displayedImage.getWidth() <= 0 || displayedImage.getHeight() <= 0)
        g.drawImageAt (displayedImage, 0, 0);
    else
        g.drawImageTransformed (displayedImage, juce::AffineTransform::scale ((float) getWidth() / (float) displayedImage.getWidth(),
                                                                              (float) getHeight() / (float) displayedImage.getHeight()));
}
