// The rotary knob of QUOXLookAndFeel: value or modulation ring, cached body, pointer.
#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "gui/lookandfeel/QUOXLookAndFeelClient.h"
#include "processor/QUOXAudioProcessor.h"

#include <cmath>

namespace
{
    // Paints a rotary slider in layers: learn highlight, ring, cached body, then the pointer on
    // top. drawRotarySlider asks the slider, through its client interface, for a processor, and
    // its parameter ID decides which ring it gets: a plain arc from default to value, or a track
    // with the range of the modulation slot that drives it and a trail per sounding voice.
    // renderKnobBodies fills the hover and normal caches together, and drawRotarySlider picks from
    // them by area size and pixel scale. The cache key holds no colour, so clearImageCaches has to
    // run when the theme colours change.
    constexpr float kRingStart = 1.2f * juce::MathConstants<float>::pi;
    constexpr float kRingSpan = 1.6f * juce::MathConstants<float>::pi;
    constexpr float kRingEnd = kRingStart + kRingSpan;

    // Maps 0..1 to clockwise radians from twelve o'clock: 0 gives 216 degrees at the lower left,
    // 0.5 gives 360 at the top, 1 gives 504, which is 144 at the lower right. The input isn't
    // clamped here, so callers limit it.
    float ringAngle (double position) { return kRingStart + kRingSpan * (float) position; }

    // What the ring shows of a modulated target, copied once per paint.
    struct ModulationRange
    {
        // base and high are linear positions in 0..1, before the skew. base may be the larger one
        // when the amount is negative; slot -1 means that no matching slot was found.
        double base = 0.0, high = 0.0;
        int slot = -1, source = 0;
    };

    // The butt ends stop the stroke exactly at the two angles, so an arc doesn't look longer than
    // the value it stands for.
    void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, juce::Colour colour, float width)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

// The ring uses the file's own fixed angles, while the pointer follows the start and end angles
// passed in, so the two line up when the slider is set to the same sweep.
void QUOXLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Every measure derives from r and is at least 1, so tiny areas still give valid shapes. For a
    // 60 x 60 area r is 18, s 3.6, t 7.2, L 12 and R 23.4; the thick ring then reaches 27 from the
    // centre and stays inside the 30 available.
    const float r = juce::jmax (1.0f, 0.6f * (float) juce::jmin (width / 2, height / 2));
    const float s = juce::jmax (1.0f, 0.2f * r), t = juce::jmax (1.0f, 0.4f * r);
    const float L = juce::jmax (1.0f, (float) (int) (0.7f * r));
    const float R = 1.3f * r, trackWidth = juce::jmax (1.0f, 0.3f * r);
    const float cx = (float) x + 0.5f * (float) width, cy = (float) y + 0.5f * (float) height;

    const auto range = slider.getRange();
    const double minimum = range.getStart(), maximum = juce::jmax (range.getStart(), range.getEnd());
    const double skew = slider.getSkewFactor();
    // Applies the slider's skew to a linear proportion: with a skew of 0.5, a quarter of the range
    // lands at half of the ring. Negative input is raised to 0 first, because pow of a negative
    // base with a fractional exponent is not a number.
    auto P = [skew] (double u) { return std::pow (juce::jmax (0.0, u), skew); };
    // A range of zero width shows everything at the start.
    auto lin = [minimum, maximum] (double v) { return maximum > minimum ? (v - minimum) / (maximum - minimum) : 0.0; };

    auto* client = dynamic_cast<QUOXLookAndFeelClient*> (&slider);
    auto* processor = client != nullptr ? client->getLookAndFeelProcessor() : nullptr;
    const auto componentID = slider.getComponentID();

    // The highlight fills the whole clip area, so it has to come before everything else that is
    // drawn.
    if (processor != nullptr && isMidiLearnTarget (processor, componentID))
        g.fillAll (findThemeColour (10));

    // Kind of knob.
    int destination = -1;
    if (processor != nullptr && client->isParameterBoundControl())
    {
        const auto found = processor->modDestinationByParameterID.find (componentID);
        if (found != processor->modDestinationByParameterID.end())
            destination = found->second;
    }
    // Destination 0 counts as no target, the same as an ID that isn't in the map.
    const bool target = destination >= 1;

    // Draws from the default to the value, whichever is lower first, and nothing when they are
    // equal. With a range of 0 to 10, no skew, default 5 and value 2, the arc runs from position
    // 0.2 to 0.5, or 273.6 to 360 degrees. The thin line goes over the middle of the thick one.
    auto valueArc = [&] (int thickColour, int thinColour) {
        const double value = slider.getValue(), def = slider.getDoubleClickReturnValue();
        if (value == def)
            return;
        const double a = P (juce::jmax (0.0, lin (value))), b = P (juce::jmax (0.0, lin (def)));
        const float from = ringAngle (juce::jmin (a, b)), to = ringAngle (juce::jmax (a, b));
        strokeArc (g, cx, cy, R, from, to, findThemeColour (thickColour), t);
        strokeArc (g, cx, cy, R, from, to, findThemeColour (thinColour), s);
    };

    if (target)
    {
        juce::Path track;
        track.startNewSubPath (cx + R * std::sin (kRingStart), cy - R * std::cos (kRingStart));
        // Steps of 0.05 radians make a polyline close to a circle; the end point is added
        // separately because the steps don't land on it exactly.
        for (float a = kRingStart + 0.05f; a < kRingEnd; a += 0.05f)
            track.lineTo (cx + R * std::sin (a), cy - R * std::cos (a));
        track.lineTo (cx + R * std::sin (kRingEnd), cy - R * std::cos (kRingEnd));
        g.setColour (findThemeColour (25));
        g.strokePath (track, juce::PathStrokeType (trackWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        auto& settings = processor->engine.m_settingsObject;
        ModulationRange mod;
        // The bounds check comes before the flag is read, as the destination is used as an index.
        // The first slot in use with this destination wins, so a target driven by several slots
        // shows the range of one.
        if (destination < CQUOXSettings::kNumDestinations && settings.m_bDestinationModulated[(size_t) destination].load())
        {
            for (int slot = 0; slot < CQUOXSettings::kNumSlots; ++slot)
            {
                const auto& raw = settings.m_modMatrixSlots[(size_t) slot];
                if (settings.m_bSlotInUse[(size_t) slot].load() && raw.destination != nullptr
                    && (int) raw.destination->load() == destination)
                {
                    mod.slot = slot;
                    break;
                }
            }
        }

        if (mod.slot >= 0)
        {
            const auto& raw = settings.m_modMatrixSlots[(size_t) mod.slot];
            const double amount = raw.value != nullptr ? raw.value->load() : 0.0;
            mod.source = raw.source != nullptr ? (int) raw.source->load() : 0;
            // A slot without a polarity parameter counts as unipolar.
            const bool unipolar = raw.polarity == nullptr || (int) raw.polarity->load() == 0;

            // The amount is a percentage of the full range. At position 0.5 an amount of 30 gives
            // 0.5 to 0.8 when unipolar and 0.2 to 0.8 otherwise; both ends are limited to the
            // ring.
            const double d = 0.01 * amount, l = lin (slider.getValue());
            const double hi = juce::jlimit (0.0, 1.0, l + d), lo = juce::jlimit (0.0, 1.0, l - d);
            mod.base = unipolar ? l : lo;
            mod.high = hi;

            juce::Path arc;
            arc.addCentredArc (cx, cy, R, R, 0.0f, ringAngle (P (mod.base)), ringAngle (P (mod.high)), true);
            const juce::PathStrokeType thick (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            g.setColour (findThemeColour (28));
            g.strokePath (arc, thick);
            g.setColour (findThemeColour (29));
            g.strokePath (arc, juce::PathStrokeType (s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

            auto* trails = client->getLastDrawnVoicePositions();
            if (! processor->disableOpenGLGFX && trails != nullptr
                && mod.source >= 0 && mod.source < CQUOXSettings::kNumSources)
            {
                // The voices' source values are copied before any trail is drawn, which keeps the
                // reads close together.
                float values[CQUOXSettings::kNumVoices];
                for (int j = 0; j < CQUOXSettings::kNumVoices; ++j)
                    values[j] = settings.m_fModMatrixSourceDisplay[mod.slot][mod.source][j];

                for (int j = 0; j < CQUOXSettings::kNumVoices && j < QUOXLookAndFeelClient::kNumVoiceTrails; ++j)
                {
                    auto* voice = processor->engine.poly.singleNotes[(size_t) j];
                    if (voice == nullptr || ! voice->isVoiceActive())
                        continue;
                    const double v = juce::jlimit (-1.0f, 1.0f, values[j]);
                    // Spreads -1..1 over the shown range, then applies the skew: with base 0.2 and
                    // high 0.8, a value of 0.5 gives 0.75 * 0.6 + 0.2 = 0.65.
                    const float p = (float) P ((0.5 * v + 0.5) * (mod.high - mod.base) + mod.base);
                    // The position from the previous paint must be read before the new one
                    // overwrites it; the trail joins the two.
                    const float q = (*trails)[(size_t) j];
                    (*trails)[(size_t) j] = p;

                    juce::Path trail;
                    trail.addCentredArc (cx, cy, R, R, 0.0f, ringAngle (juce::jlimit (0.0f, 1.0f, p)),
                                         ringAngle (juce::jlimit (0.0f, 1.0f, q)), true);
                    const auto length = trail.getLength();
                    // The path starts at the new position, so the trail is white there and fades
                    // out towards the old one.
                    g.setGradientFill ({ juce::Colours::white, trail.getPointAlongPath (0.0f),
                                         juce::Colours::transparentBlack, trail.getPointAlongPath (length), false });
                    g.strokePath (trail, thick);
                }
            }
        }
        else
        {
            // The target has no active slot to show, so its own value is drawn over the track.
            valueArc (26, 27);
        }
    }
    else
    {
        valueArc (30, 31);
    }

    // Body from the cache, rendered for this area's size at this context's pixel scale.
    const bool hover = slider.isMouseOverOrDragging() && slider.isEnabled();
    // The lower limit keeps the 1 / scale below from dividing by zero.
    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto& cache = hover ? hoverKnobImages : normalKnobImages;
    KnobBody* body = nullptr;
    for (auto* entry : cache)
        if (entry->width == width && entry->height == height && entry->scale == scale)
        {
            body = entry;
            break;
        }
    if (body == nullptr && width > 0 && height > 0)
    {
        renderKnobBodies (width, height, scale);
        // renderKnobBodies appends to both caches, so the last entry of the chosen one is the body
        // just made.
        body = cache.getLast().get();
    }
    // Undoing the scale puts one image pixel on one physical pixel: 60 units at scale 2 are a 120
    // pixel image drawn at half size.
    if (body != nullptr)
        g.drawImageTransformed (body->image, juce::AffineTransform::scale (1.0f / scale).translated ((float) x, (float) y));

    // Pointer.
    const float theta = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The shapes are laid out pointing up around the origin, turned, and only then moved to the
    // centre; the other order would swing them around the component's corner.
    const auto place = juce::AffineTransform::rotation (theta).translated (cx, cy);
    auto fillShape = [&] (juce::Rectangle<float> shape, int colourId) {
        juce::Path p;
        p.addRectangle (shape);
        g.setColour (findThemeColour (colourId));
        g.fillPath (p, place);
    };
    // The first bar is offset by one unit and lies under the second; the last piece covers the
    // outermost s of the tip.
    fillShape ({ 1.0f - 0.5f * s, 1.0f - r, s, L }, 18);
    fillShape ({ -0.5f * s, -r, s, L }, 19);
    fillShape ({ -0.5f * s, -r, s, s }, 20);
}

// r, s and t must keep the formulas of drawRotarySlider, or the body no longer fits its ring and
// pointer.
void QUOXLookAndFeel::renderKnobBodies (int width, int height, float scale)
{
    // Knob coordinates relative to the knob area, so a body fits any area of its size.
    const float r = juce::jmax (1.0f, 0.6f * (float) juce::jmin (width / 2, height / 2));
    const float s = juce::jmax (1.0f, 0.2f * r), t = juce::jmax (1.0f, 0.4f * r);
    const float cx = 0.5f * (float) width, cy = 0.5f * (float) height;

    const int pixelWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const int pixelHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

    juce::Path e1;
    // With r = 18 the inner disc is 32.4 across and the outer one 35.4, which leaves a rim of the
    // outer gradient showing around it.
    e1.addEllipse (cx - r + s - 1.0f, cy - r + s - 0.5f, 2.0f * r - s, 2.0f * r - s);
    juce::Path e2;
    e2.addEllipse (cx - r + s - r / 6.0f, cy - r + s - r / 12.0f, 2.0f * r - s + r / 6.0f, 2.0f * r - s + r / 6.0f);

    const juce::DropShadow shadow (findThemeColour (38), (int) (1.2f * r), { (int) s, (int) t });

    auto render = [&] (bool hover) {
        juce::Image image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Each pass darkens a translucent shadow further, so the hovered knob, with two passes
        // instead of three, casts a lighter one.
        for (int i = 0; i < (hover ? 2 : 3); ++i)
            shadow.drawForPath (g, e1);

        g.setGradientFill ({ findThemeColour (32), cx - r, cy - r, findThemeColour (33), cx + r, cy + r, false });
        g.fillPath (e2);

        if (hover)
            g.setGradientFill ({ findThemeColour (36), cx - r, cy - r, findThemeColour (37), cx + r, cy + r, false });
        else
            g.setGradientFill ({ findThemeColour (34), cx - r, cy - r, findThemeColour (35), cx + r, cy + r, true });
        g.fillPath (e1);

        auto body = new KnobBody();
        body->width = width;
        body->height = height;
        body->scale = scale;
        body->image = image;
        return body;
    };

    // Both states are stored under the same size and scale, so the first hover over a knob needs
    // no new rendering.
    hoverKnobImages.add (render (true));
    normalKnobImages.add (render (false));
}

void QUOXLookAndFeel::clearImageCaches()
{
    // Clearing drops the images, and the storage calls then give back the arrays' spare capacity.
    // The next paint of a knob renders its body again.
    normalKnobImages.clear();
    hoverKnobImages.clear();
    sliderGlowImages.clear();
    normalKnobImages.minimiseStorageOverheads();
    hoverKnobImages.minimiseStorageOverheads();
    sliderGlowImages.minimiseStorageOverheads();
}
