// Scroll bars, buttons, toggles, image buttons and linear sliders of QUOXLookAndFeel.
#include "gui/lookandfeel/QUOXLookAndFeel.h"

#include "gui/lookandfeel/QUOXLookAndFeelClient.h"

namespace
{
    // The MIDI-learn highlight: a parameter-bound control whose id is the pending learn target.
    bool isLearnHighlighted (const juce::Component& c)
    {
        // A component that does not implement the client interface gives null here and is never
        // highlighted; the processor is asked for only once the control says it is bound to a
        // parameter.
        auto* client = dynamic_cast<const QUOXLookAndFeelClient*> (&c);
        return client != nullptr && client->isParameterBoundControl()
               && QUOXLookAndFeel::isMidiLearnTarget (client->getLookAndFeelProcessor(), c.getComponentID());
    }

    juce::Colour alphaTimes (juce::Colour c, float f)
    {
        // Scales the alpha the colour already has instead of replacing it: 255 times 0.2 gives 51.
        // The cap keeps a factor above 1 from wrapping round in the 8-bit value.
        return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * f)));
    }
}

//==============================================================================
void QUOXLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height, int buttonDirection,
                                           bool, bool, bool isDown)
{
    const auto w = (float) width, h = (float) height;
    juce::Path p;
    // The triangle points up for 0, right for 1, down for 2 and left for any other value. Its
    // corners are fractions of the button size, so it stretches with the button.
    switch (buttonDirection)
    {
        case 0: p.addTriangle (0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h); break;
        case 1: p.addTriangle (0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h); break;
        case 2: p.addTriangle (0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h); break;
        default: p.addTriangle (0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h); break;
    }
    g.setColour (findThemeColour (isDown ? 22 : 21));
    g.fillPath (p);
    g.setColour (juce::Colour (0x80000000));
    g.strokePath (p, juce::PathStrokeType (0.5f));
}

void QUOXLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                     bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    const float fx = (float) x, fy = (float) y, w = (float) width, h = (float) height;
    // Only a bar thicker than 15 pixels gets a margin around its slot. At the default width of 12
    // the slot fills the bar and the thumb is inset by 1 pixel.
    const float slotIndent = juce::jmin (width, height) > 15 ? 1.0f : 0.0f;
    const float thumbIndent = slotIndent + 1.0f;

    juce::Path slot, thumb;
    const auto slotW = w - 2.0f * slotIndent, slotH = h - 2.0f * slotIndent;
    // A radius of half the slot's thickness makes its ends semicircles; the thumb is built the
    // same way.
    slot.addRoundedRectangle (fx + slotIndent, fy + slotIndent, slotW, slotH, 0.5f * (isVertical ? slotW : slotH));

    // A thumb size of 0 leaves the path empty, and the method then stops after the track. The
    // thumb start is already a position along the bar, so x or y is added only across it.
    if (thumbSize > 0)
    {
        const float ts = (float) thumbStart, tz = (float) thumbSize;
        if (isVertical)
        {
            const auto tw = w - 2.0f * thumbIndent;
            thumb.addRoundedRectangle (fx + thumbIndent, ts + thumbIndent, tw, tz - 2.0f * thumbIndent, 0.5f * tw);
        }
        else
        {
            const auto th = h - 2.0f * thumbIndent;
            thumb.addRoundedRectangle (ts + thumbIndent, fy + thumbIndent, tz - 2.0f * thumbIndent, th, 0.5f * th);
        }
    }

    // Track, then the shade over its far side.
    if (isVertical)
        g.setGradientFill ({ juce::Colour (0x66000000), fx, 0.0f, juce::Colour (0x22222222), fx + 0.7f * w, 0.0f, false });
    else
        g.setGradientFill ({ juce::Colour (0x66000000), 0.0f, fy, juce::Colour (0x22222222), 0.0f, fy + 0.7f * h, false });
    g.fillPath (slot);

    // A gradient holds its first colour before its start point, so this shade is even over the
    // first 60 percent of the thickness and blends to the second colour over the rest. On a bar 10
    // wide at x = 0 the blend runs from 6 to 10. Slot and thumb both use it.
    auto shade = [&] (juce::Colour from, juce::Colour to) {
        if (isVertical)
            return juce::ColourGradient (from, fx + 0.6f * w, 0.0f, to, fx + w, 0.0f, false);
        return juce::ColourGradient (from, 0.0f, fy + 0.6f * h, to, 0.0f, fy + h, false);
    };
    g.setGradientFill (shade (findThemeColour (23), juce::Colour (0x19000000)));
    g.fillPath (slot);

    if (thumb.isEmpty())
        return;

    // The fill is translucent, so the track shades laid down before it show through the thumb.
    g.setColour (juce::Colour (0x66eeeeee));
    g.fillPath (thumb);

    {
        // The extra shade goes on the far half of the thumb only. The saved state restores the
        // clip region afterwards; without that the outline below would be stroked on one half
        // only.
        const juce::Graphics::ScopedSaveState state (g);
        if (isVertical)
            g.reduceClipRegion (juce::Rectangle<float> (fx + 0.5f * w, fy, w, h).getSmallestIntegerContainer());
        else
            g.reduceClipRegion (juce::Rectangle<float> (fx, fy + 0.5f * h, w, h).getSmallestIntegerContainer());
        g.setGradientFill (shade (juce::Colour (0x10000000), juce::Colours::transparentBlack));
        g.fillPath (thumb);
    }

    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumb, juce::PathStrokeType (0.4f));
}

//==============================================================================
void QUOXLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool isHighlighted, bool isDown)
{
    const bool enabled = button.isEnabled();
    const float W = (float) button.getWidth(), H = (float) button.getHeight();
    // Thickness of the outline, which also signals the state: at zoomY 1 it is 0.4 disabled, 0.7
    // at rest and 1.2 when hovered or pressed. The free sides are then inset by half of it,
    // because a stroke is centred on its path.
    const float t = zoomY * (! enabled ? 0.4f : ((isHighlighted || isDown) ? 1.2f : 0.7f));
    const float half = 0.5f * t * zoomY;

    const bool cl = button.isConnectedOnLeft(), cr = button.isConnectedOnRight();
    const bool ct = button.isConnectedOnTop(), cb = button.isConnectedOnBottom();
    const float connectedIndent = 0.1f * zoomY;
    // A side joined to a neighbour gets the small indent instead, so that connected buttons nearly
    // touch and read as one strip.
    const float il = cl ? connectedIndent : half, ir = cr ? connectedIndent : half;
    const float it = ct ? connectedIndent : half, ib = cb ? connectedIndent : half;

    // The colour for the "screenSize" id has alpha 0, and the shades derived from it keep that
    // alpha, so this button shows no body at rest. Hover and press overlay a contrasting colour,
    // which brings in some alpha and makes it visible.
    auto base = button.getComponentID().equalsIgnoreCase ("screenSize") ? juce::Colour (0x00a45c94) : findThemeColour (kButtonBodyThemeColour);
    // Keyboard focus, a child's included, shows as a stronger saturation.
    base = base.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    if (isDown)
        base = base.contrasting (0.2f);
    else if (isHighlighted)
        base = base.contrasting (0.1f);
    const auto C = alphaTimes (base, enabled ? 1.0f : 0.2f);

    const float x = il, y = it, w = W - il - ir, h = H - it - ib;
    // A button no larger than its own outline thickness in either direction is left undrawn.
    if (! (w > t && h > t))
        return;

    juce::Path outline;
    // A corner is rounded only when both sides that meet there are free; one connected side is
    // enough to make it square.
    outline.addRoundedRectangle (x, y, w, h, 1.0f, 1.0f,
                                 ! (cl || ct), ! (cr || ct), ! (cl || cb), ! (cr || cb));

    const auto dark = C.darker (0.2f);
    // The darker shade is confined to the outer 3 percent at top and bottom: with h = 30 it blends
    // into the body colour within 0.9 pixels.
    juce::ColourGradient body (dark, 0.0f, y, dark, 0.0f, y + h, false);
    body.addColour (0.03, C);
    body.addColour (0.4, C);
    body.addColour (0.97, C);
    g.setGradientFill (body);
    g.fillPath (outline);

    // Edge shading at the free ends.
    const float e = 1.75f * h - 2.0f;
    // The colour stops below divide by e, so it must be positive. It grows with the height: h = 20
    // gives 33.
    if (e > 0.0f)
    {
        // A radial gradient whose radius is e, reaching from the centre point to the rim. The
        // stops lie 0.5 and 0.25 pixels inside the rim, which for e = 33 is about 0.985 and 0.992,
        // so only a hairline at the end is shaded. The limits keep the stops within 0 to 1 when e
        // is under half a pixel.
        auto edge = [&] (float centreX, float rimX) {
            juce::ColourGradient grad (C, centreX, y + 0.5f * h, dark, rimX, y + 0.5f * h, true);
            grad.addColour (juce::jlimit (0.0, 1.0, 1.0 - 0.5 / e), C);
            grad.addColour (juce::jlimit (0.0, 1.0, 1.0 - 0.25 / e), alphaTimes (dark, 0.3f));
            return grad;
        };
        // The left end is shaded only if top and bottom are free too. The clip keeps the gradient
        // to the strip of width e, and the saved state lifts it again before the right end is
        // drawn.
        if (! cl && ! ct && ! cb)
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion ((int) x, (int) y, (int) e, (int) h);
            g.setGradientFill (edge (x + e, x));
            g.fillPath (outline);
        }
        if (! cr && ! ct && ! cb)
        {
            // Start and width are both cut to whole pixels; the 2 added to the width makes up for
            // that, so the clip still reaches the right rim.
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion ((int) (x + w - e), (int) y, (int) (e + 2.0f), (int) h);
            g.setGradientFill (edge (x + w - e, x + w));
            g.fillPath (outline);
        }
    }

    // Highlight along the top.
    const float leftInset = (ct || cl) ? 0.0f : 0.4f, rightInset = (ct || cr) ? 0.0f : 0.4f;
    // The gloss covers the top 40 percent of the body. It is drawn in by 0.4 on a side only where
    // that side and the top are free, so it runs unbroken across connected buttons.
    juce::Path gloss;
    gloss.addRoundedRectangle (x + leftInset, y + 0.1f, w - leftInset - rightInset, 0.4f * h, 0.4f, 0.4f,
                               ! (cl || ct), ! (cr || ct), ! (cl || cb), ! (cr || cb));
    g.setGradientFill ({ C.brighter (0.3f), 0.0f, y + 0.06f * h, juce::Colours::white.withAlpha (0.0f), 0.0f, y + 0.4f * h, false });
    g.fillPath (gloss);

    // Multiplying the alpha by 10 keeps the outline solid on a faded button: a disabled one with
    // alpha 51 would reach 510 and is capped at 255. An alpha of 0 stays 0, so an invisible body
    // gets no outline either.
    g.setColour (C.darker (0.4f).withAlpha ((juce::uint8) juce::jmin (255, (int) C.getAlpha() * 10)));
    g.strokePath (outline, juce::PathStrokeType (t));
}

juce::Font QUOXLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    const auto h = (float) button.getHeight();
    // One or two characters are sized by the button's height, longer captions by its width with
    // the height as the limit. On a button of 100 by 28, "OK" gets 21 and "Cancel" gets 20, both
    // before fontScale. The height passed in is ignored in favour of the button's own.
    const float height = button.getButtonText().length() < 3 ? 0.75f * h : juce::jmin (0.2f * (float) button.getWidth(), h);
    return heightFont (regularFont, height * fontScale);
}

void QUOXLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (alphaTimes (findThemeColour (0), button.isEnabled() ? 1.0f : 0.3f));

    const int width = button.getWidth(), height = button.getHeight();
    // For a button of 100 by 28 with a font height of 20, the vertical indent is 4, the corner
    // size 14 and the limit from the font 12. A free side is then indented by 9 and a connected
    // one by 5, which leaves 82 for the text between two free sides.
    const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) height));
    const int cornerSize = juce::jmin (height, width) / 2;
    const int fontHeight = juce::roundToInt (0.6f * font.getHeight());
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // Indents can use up a narrow button, and then no text is drawn. The last argument turns off
    // the ellipsis for captions that do not fit.
    if (textWidth > 0)
        g.drawText (button.getButtonText(), leftIndent, yIndent, textWidth, height - 2 * yIndent,
                    juce::Justification::centred, false);
}

void QUOXLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isHighlighted, bool)
{
    // The highlight is filled first here, so the box stays visible on top of it; drawImageButton
    // fills it last, over the picture.
    if (isLearnHighlighted (button))
        g.fillAll (findThemeColour (10));

    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const float m = juce::jmin (w, h), cx = 0.5f * w, cy = 0.5f * h;
    // Corner radius taken from the gap above the outer square. When the button is at least as wide
    // as it is high this is 0.15 of the height, so 3 for a height of 20.
    const float k = cy - 0.35f * m;

    const bool on = button.getToggleState();
    // Hovering changes the outer ring only; the inner ring and the core depend on the toggle state
    // alone.
    const auto ring = findThemeColour (on ? (isHighlighted ? 45 : 44) : (isHighlighted ? 40 : 39));
    const auto innerRing = findThemeColour (on ? 47 : 42);
    const auto core1 = findThemeColour (on ? 46 : 41), core2 = findThemeColour (on ? 48 : 43);

    // The argument is half the side as a fraction of the button's shorter dimension: 0.35 with m =
    // 20 gives a centred square of 14 pixels. The squares are drawn from the largest to the
    // smallest, each over the one before.
    auto square = [&] (float half) { return juce::Rectangle<float> (cx - half * m, cy - half * m, 2.0f * half * m, 2.0f * half * m); };

    g.setColour (ring);
    g.drawRoundedRectangle (square (0.35f), k, k);
    g.setColour (findThemeColour (49));
    g.drawRoundedRectangle (square (0.3f), 0.5f * k, 0.5f * k);
    g.setColour (innerRing);
    g.drawRoundedRectangle (square (0.27f), 0.5f * k, 0.25f * k);

    g.setGradientFill ({ core1, cx, cy, core2, cx + 0.25f * m, cy + 0.25f * m, true });
    g.fillRoundedRectangle (square (0.25f), 0.5f * k);
}

void QUOXLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                       const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    if (image != nullptr && image->isValid())
    {
        const float opacity = imageOpacity * (button.isEnabled() ? 1.0f : 0.3f);
        // The picture is stretched to fill the target rectangle, whatever its own proportions.
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit);
        const auto transform = placement.getTransformToFit (image->getBounds().toFloat(),
                                                            juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());
        // An opaque overlay would cover the picture completely, so the picture is skipped; a
        // half-transparent one needs both passes.
        if (! overlayColour.isOpaque())
        {
            g.setOpacity (opacity);
            g.drawImageTransformed (*image, transform, false);
        }
        if (! overlayColour.isTransparent())
        {
            // In this pass the image serves as a mask that is filled with the overlay colour.
            // Setting the colour replaces the opacity set above, so the overlay keeps its own
            // alpha even on a disabled button.
            g.setColour (overlayColour);
            g.drawImageTransformed (*image, transform, true);
        }
    }

    if (isLearnHighlighted (button))
        g.fillAll (findThemeColour (10));
}

//==============================================================================
void QUOXLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The background has to come first, since it paints an almost opaque track that would cover
    // the thumb.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void QUOXLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int y, int width, int height,
                                                  float, float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float w = (float) width, h = (float) height, fy = (float) y;
    if (! (0.7f * w > 0.0f))
        return;

    // Naming the base class bypasses virtual dispatch, so an override of the thumb radius in a
    // skin has no effect on the drawing; getSliderLayout makes the ordinary virtual call.
    const float r = (float) juce::LookAndFeel_V4::getSliderThumbRadius (slider);
    const float top = fy + 1.0f - r;

    g.setColour (juce::Colour (0xcc000000));
    g.fillRect (juce::Rectangle<float> (juce::Point<float> (0.0f, top), juce::Point<float> (0.7f * w, top + fy + h + 7.0f)));

    // The glow is drawn from the cache; it is rendered over the slider's own bounds.
    const float scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // Holds the integer inputs that shape the image; x is left out because the drawing does not
    // use it. The glow colour is not part of the key, so the cache must be emptied if colour 38 of
    // a skin changes.
    const std::array<int, 5> key { { slider.getWidth(), slider.getHeight(), y, width, height } };
    SliderGlow* glow = nullptr;
    for (auto* entry : sliderGlowImages)
        if (entry->key == key && entry->scale == scale)
        {
            glow = entry;
            break;
        }

    if (glow == nullptr)
    {
        // No image can be made for an empty slider. The track is already painted, and nothing is
        // added to the cache.
        if (slider.getWidth() <= 0 || slider.getHeight() <= 0)
            return;
        juce::Path path;
        // The strip that casts the glow is centred on the track: with w = 50 the track spans 0 to
        // 35 and the strip 14 to 21.
        path.addRectangle (juce::Rectangle<float> (juce::Point<float> (0.28f * w, top + 0.13f * h),
                                                   juce::Point<float> (0.28f * w + 0.14f * w, top + 0.13f * h + fy + 7.0f + 0.6f * h)));
        const juce::DropShadow shadow (findThemeColour (38), (int) (0.7f * w), { (int) (0.28f * w), (int) (top + 0.13f * h) });

        auto* entry = new SliderGlow();
        entry->key = key;
        entry->scale = scale;
        // The image is sized in physical pixels to stay sharp on scaled displays: a slider of 50
        // by 120 at scale 1.5 gives 75 by 180. It starts out cleared, so only the shadow has any
        // colour.
        entry->image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) slider.getWidth() * scale)),
                                    juce::jmax (1, juce::roundToInt ((float) slider.getHeight() * scale)), true);
        {
            // The scale transform lets the path keep slider coordinates. The three passes add up
            // to a denser glow, and the inner scope closes the drawing context before the image is
            // used.
            juce::Graphics ig (entry->image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            for (int i = 0; i < 3; ++i)
                shadow.drawForPath (ig, path);
        }
        // The array takes shared ownership of the entry, so the plain pointer stays valid for the
        // draw below. Each new size or scale adds an entry that stays until the caches are
        // emptied.
        sliderGlowImages.add (entry);
        glow = entry;
    }
    // Undoes the render scale, so that one image pixel lands on one physical pixel.
    g.drawImageTransformed (glow->image, juce::AffineTransform::scale (1.0f / scale));
}

void QUOXLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float, float, const juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    const float r = (float) juce::LookAndFeel_V4::getSliderThumbRadius (slider);
    const float p = sliderPos, w = (float) width, h = (float) height, fx = (float) x, fy = (float) y;

    // Only the plain horizontal and vertical styles get a thumb here; other styles draw nothing in
    // this method.
    if (style == juce::Slider::LinearHorizontal)
    {
        const auto colour = juce::Colour (0xff2b2e33).withMultipliedSaturation (0.8f);
        const float top = fx + 0.2f + 0.5f * h - r;
        g.setColour (colour);
        g.fillRect (p - 5.0f, top, 10.0f, r - 0.2f);
        g.setColour (juce::Colour (0x80808080));
        // The light mark shifts inside the thumb as the slider moves: at p = 12 it lies at the
        // left edge, and at p = 78 it is 8 further right, where its width of 2 ends flush with the
        // thumb's width of 10.
        g.fillRect ((p - 5.0f) + (p - 12.0f) * 8.0f / 66.0f, top, 2.0f, r - 0.2f);
    }
    else if (style == juce::Slider::LinearVertical)
    {
        // The bars start at x = 2, so taking 4 off leaves a dark margin of 2 on both sides of the
        // track. With w = 50 they span 2 to 33 in a track of 35.
        const float barWidth = 0.7f * w - 4.0f;
        const float D = fy + h + 4.0f;
        const float top = fy - r + 2.0f;
        // Two bars split the length D into 30 and 70 percent, the second starting 1 pixel early so
        // that no gap shows. The first ends in the light shade with which the second begins, so
        // the track is brightest where they meet.
        fillGradientBar (g, juce::Colour (0xff444951), true, true, top, barWidth, 0.3f * D);
        fillGradientBar (g, juce::Colour (0xff444951), false, true, top + 0.3f * D - 1.0f, barWidth, 0.7f * D);
        // The thumb is two bars of half the radius each, one above and one below p, so the slider
        // position is the line between them.
        fillGradientBar (g, juce::Colour (0xff2d3036), false, false, p - 0.5f * r, barWidth, 0.5f * r);
        fillGradientBar (g, juce::Colour (0xff444951), true, false, p, barWidth, 0.5f * r);
    }
}

void QUOXLookAndFeel::fillGradientBar (juce::Graphics& g, juce::Colour base, bool flagA, bool flagB,
                                       float top, float width, float height)
{
    // Applies a function to red, green and blue and leaves the alpha alone.
    auto channels = [&base] (auto fn) {
        return juce::Colour ((juce::uint8) fn (base.getRed()), (juce::uint8) fn (base.getGreen()),
                             (juce::uint8) fn (base.getBlue()), base.getAlpha());
    };
    // Brightens by shrinking the distance to 255 by a factor of 1.3. For a channel of 68 the four
    // shades are 111 for light, 17 for quarter, 34 for half and 61 for soft, with fractions cut
    // off.
    const auto light = channels ([] (int ch) { return (int) (255.0f - (float) (255 - ch) * 0.7692308f); });
    const auto quarter = channels ([] (int ch) { return ch / 4; });
    const auto half = channels ([] (int ch) { return ch / 2; });
    const auto soft = channels ([] (int ch) { return (int) ((float) ch * 0.9090909f); });

    juce::Colour c1, c2;
    // The two flags choose the top and bottom colours. Only the case of flagA alone uses the base
    // colour unchanged; the other three use derived shades at both ends.
    if (flagA && flagB)        { c1 = quarter; c2 = light; }
    else if (! flagA && flagB) { c1 = light;   c2 = quarter; }
    else if (flagA)            { c1 = base;    c2 = light; }
    else                       { c1 = half;    c2 = soft; }

    // Both points share the same x, so the blend runs purely from top to bottom.
    const float cx = 2.0f + 0.5f * width;
    g.setGradientFill ({ c1, cx, top, c2, cx, top + height, false });
    g.fillRect (2.0f, top, width, height);
}

//==============================================================================
juce::Button* QUOXLookAndFeel::createSliderButton (juce::Slider&, bool isIncrement)
{
    // The slider takes ownership of the returned button, as it does of the text box below.
    return new juce::TextButton (isIncrement ? "+" : "-");
}

juce::Label* QUOXLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new SliderLabelComp();
    const auto style = slider.getSliderStyle();
    const bool barStyle = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;

    if (style == juce::Slider::LinearVertical)
        label->setJustificationType (juce::Justification::horizontallyCentred);
    else if (style == juce::Slider::LinearBarVertical)
        label->setJustificationType (juce::Justification::right);
    else if (style == juce::Slider::IncDecButtons)
        label->setJustificationType (juce::Justification::centredRight);
    else if (slider.isRotary() && slider.getTextBoxPosition() == juce::Slider::TextBoxRight)
        label->setJustificationType (juce::Justification::left);
    else
        label->setJustificationType (juce::Justification::centred);

    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);
    // Halves the alpha along with the colour channels, so the outline is both darker and fainter
    // than the slider's own: an alpha of 128 becomes 64.
    const auto halved = juce::Colour ((juce::uint8) (outline.getRed() / 2), (juce::uint8) (outline.getGreen() / 2),
                                      (juce::uint8) (outline.getBlue() / 2), (juce::uint8) (outline.getAlpha() / 2));
    // The label stores these colours as they are now, so a later change of skin shows only once
    // the text box is created again.
    label->setColour (juce::Label::textColourId, findThemeColour (6));
    label->setColour (juce::Label::backgroundColourId, findThemeColour (7));
    label->setColour (juce::Label::outlineColourId, halved);
    label->setColour (juce::TextEditor::textColourId, findThemeColour (6));
    // The editor that opens inside the label takes over the label's editor colours. In the bar
    // styles the text box covers the whole slider, and the lower alpha lets the bar show through
    // while typing.
    label->setColour (juce::TextEditor::backgroundColourId, findThemeColour (7).withAlpha ((juce::uint8) (barStyle ? 0xb2 : 0xff)));
    label->setColour (juce::TextEditor::outlineColourId, halved);
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    label->setFont (boldFont);

    if (style == juce::Slider::IncDecButtons)
        label->setComponentID ("IncDecButtons");
    return label;
}

juce::Slider::SliderLayout QUOXLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The framework's layout, with the room kept for the track scaled by the window zoom.
    const auto textBoxPos = slider.getTextBoxPosition();
    const bool across = textBoxPos == juce::Slider::TextBoxLeft || textBoxPos == juce::Slider::TextBoxRight;
    // Room is reserved only along the axis the text box shares with the track. At a zoom of 1.5
    // that is 30 across or 22 down, the half pixel being cut off.
    const int minXSpace = across ? (int) (20.0f * zoomX) : 0;
    const int minYSpace = across ? 0 : (int) (15.0f * zoomY);

    // The box gives way before the track does: in a slider 100 wide at zoom 1, a box of 90 placed
    // at the left shrinks to 80. The lower limit of 0 covers sliders smaller than the reserved
    // room.
    const int textBoxWidth = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), slider.getWidth() - minXSpace));
    const int textBoxHeight = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), slider.getHeight() - minYSpace));

    juce::Slider::SliderLayout layout;
    if (textBoxPos != juce::Slider::NoTextBox)
    {
        if (slider.isBar())
        {
            // A bar slider shows its value on top of the bar, so both share the full bounds.
            layout.textBoxBounds = slider.getLocalBounds();
        }
        else
        {
            layout.textBoxBounds.setWidth (textBoxWidth);
            layout.textBoxBounds.setHeight (textBoxHeight);

            // The box sits against its own side and is centred along the other axis, which is why
            // the horizontal and vertical positions are chosen separately.
            if (textBoxPos == juce::Slider::TextBoxLeft)
                layout.textBoxBounds.setX (0);
            else if (textBoxPos == juce::Slider::TextBoxRight)
                layout.textBoxBounds.setX (slider.getWidth() - textBoxWidth);
            else
                layout.textBoxBounds.setX ((slider.getWidth() - textBoxWidth) / 2);

            if (textBoxPos == juce::Slider::TextBoxAbove)
                layout.textBoxBounds.setY (0);
            else if (textBoxPos == juce::Slider::TextBoxBelow)
                layout.textBoxBounds.setY (slider.getHeight() - textBoxHeight);
            else
                layout.textBoxBounds.setY ((slider.getHeight() - textBoxHeight) / 2);
        }
    }

    layout.sliderBounds = slider.getLocalBounds();
    if (slider.isBar())
    {
        // Leaves 1 pixel around the bar inside the text box that surrounds it.
        layout.sliderBounds.reduce (1, 1);
    }
    else
    {
        // Cuts off exactly the clamped size of the box, so track and box do not overlap. Without a
        // text box no branch applies and the track keeps the full bounds.
        if (textBoxPos == juce::Slider::TextBoxLeft)       layout.sliderBounds.removeFromLeft (textBoxWidth);
        else if (textBoxPos == juce::Slider::TextBoxRight) layout.sliderBounds.removeFromRight (textBoxWidth);
        else if (textBoxPos == juce::Slider::TextBoxAbove) layout.sliderBounds.removeFromTop (textBoxHeight);
        else if (textBoxPos == juce::Slider::TextBoxBelow) layout.sliderBounds.removeFromBottom (textBoxHeight);

        // Shortens the track by the thumb radius at both ends, so that the thumb stays within the
        // slider at its extreme positions. Rotary sliders are neither horizontal nor vertical and
        // keep their whole area.
        const int thumbIndent = getSliderThumbRadius (slider);
        if (slider.isHorizontal())
            layout.sliderBounds.reduce (thumbIndent, 0);
        else if (slider.isVertical())
            layout.sliderBounds.reduce (0, thumbIndent);
    }
    return layout;
}
