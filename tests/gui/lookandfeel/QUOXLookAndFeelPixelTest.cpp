#include "gui/lookandfeel/QUOXLookAndFeelGallery.h"

#include "QUOXLookAndFeelTestSupport.h"

using namespace QUOXLookAndFeelTest;

namespace
{
    const juce::Colour kBackground (0xff000000);

    // Paints a component (and its children) over an opaque background.
    juce::Image render (juce::Component& c, juce::Colour background = kBackground)
    {
        auto image = canvas (c.getWidth(), c.getHeight(), background);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    using Knob = QUOXLookAndFeelGallery::GalleryKnob;

    std::unique_ptr<Knob> makeKnob (QUOXLookAndFeel& skin, QUOXAudioProcessor* processor, bool bound, const juce::String& id,
                                    double value, int size = 70)
    {
        auto knob = std::make_unique<Knob> (processor, bound);
        knob->setLookAndFeel (&skin);
        knob->setComponentID (id);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob->setRange (0.0, 1.0);
        knob->setDoubleClickReturnValue (true, 0.5);
        knob->setValue (value, juce::dontSendNotification);
        knob->setSize (size, size);
        return knob;
    }

    // The pixel on the ring of a knob of this size at ring position p (0 to 1).
    juce::Point<int> ringPoint (int size, double p, float offsetX = 0.0f)
    {
        const float r = 0.6f * (float) (size / 2);
        const float R = 1.3f * r;
        const float angle = juce::MathConstants<float>::pi * (1.2f + 1.6f * (float) p);
        const float c = 0.5f * (float) size;
        return { (int) std::floor (offsetX + c + R * std::sin (angle)), (int) std::floor (c - R * std::cos (angle)) };
    }

}

//==============================================================================
TEST (QUOXLookAndFeelPixels, ToggleRingsAndCoreFollowStateAndHover)
{
    auto skin = makeSkin (2);
    struct Case { bool on, over; int ring, core; };
    const Case cases[] = { { false, false, 39, 41 }, { false, true, 40, 41 }, { true, false, 44, 46 }, { true, true, 45, 46 } };
    for (const auto& c : cases)
    {
        juce::ToggleButton toggle ("a caption that is never drawn");
        toggle.setLookAndFeel (skin.get());
        toggle.setSize (40, 40);
        toggle.setToggleState (c.on, juce::dontSendNotification);
        if (c.over)
            toggle.setState (juce::Button::buttonOver);
        const auto image = render (toggle);
        // Outer ring: the square at 0.35 of the size, stroked 6 wide; x = 4 lies in it alone.
        EXPECT_TRUE (near (image.getPixelAt (4, 20), over (kBackground, skin->findThemeColour (c.ring)))) << c.on << c.over;
        // The core's radial gradient starts at the centre with its first colour.
        EXPECT_TRUE (near (image.getPixelAt (20, 20), skin->findThemeColour (c.core), 6)) << c.on << c.over;
        // No caption: the corners stay background.
        EXPECT_EQ (image.getPixelAt (1, 1), kBackground);
        toggle.setLookAndFeel (nullptr);
    }
}

TEST (QUOXLookAndFeelPixels, TextButtonStates)
{
    auto skin = makeSkin (0);
    const auto base = skin->findThemeColour (94).withMultipliedSaturation (0.9f);
    struct Case { const char* id; bool enabled; juce::Button::ButtonState state; juce::Colour body; };
    const Case cases[] = {
        { "", true, juce::Button::buttonNormal, base },
        { "", true, juce::Button::buttonOver, base.contrasting (0.1f) },
        { "", true, juce::Button::buttonDown, base.contrasting (0.2f) },
        { "", false, juce::Button::buttonNormal, base.withAlpha ((juce::uint8) juce::roundToInt (base.getAlpha() * 0.2f)) },
        // The screen-size button is invisible until hovered; then white at alpha 26, pressed 51.
        { "screenSize", true, juce::Button::buttonNormal, juce::Colour (0x00000000) },
        { "screenSize", true, juce::Button::buttonOver, juce::Colour (0x1affffff) },
        { "screenSize", true, juce::Button::buttonDown, juce::Colour (0x33ffffff) },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button ("OK");
        button.setLookAndFeel (skin.get());
        button.setComponentID (c.id);
        button.setEnabled (c.enabled);
        button.setSize (100, 26);
        button.setState (c.state);
        const auto image = render (button);
        // Below the gloss and away from the shaded ends the body is the base colour itself.
        EXPECT_TRUE (near (image.getPixelAt (50, 19), over (kBackground, c.body))) << c.id << " " << (int) c.state << c.enabled;
        button.setLookAndFeel (nullptr);
    }
}

TEST (QUOXLookAndFeelPixels, LearnTargetsAreFilledWithTheAccent)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    auto& skin = *processor.lookAndFeels[3];
    processor.midiCCMap.requestLearn (0, "m_bLegatoMode");

    QUOXLookAndFeelGallery::GalleryToggle toggle (&processor);
    toggle.setLookAndFeel (&skin);
    toggle.setSize (40, 40);
    toggle.setComponentID ("M_BLEGATOMODE"); // compared ignoring case
    EXPECT_TRUE (near (render (toggle).getPixelAt (1, 1), skin.findThemeColour (10), 1));
    toggle.setComponentID ("m_fMasterTune");
    EXPECT_EQ (render (toggle).getPixelAt (1, 1), kBackground);

    auto knob = makeKnob (skin, &processor, true, "m_bLegatoMode", 0.5);
    EXPECT_TRUE (near (render (*knob).getPixelAt (1, 1), skin.findThemeColour (10), 1));

    // With no learn pending, a control without an id is not highlighted.
    processor.midiCCMap.cancelLearn();
    toggle.setComponentID ({});
    EXPECT_EQ (render (toggle).getPixelAt (1, 1), kBackground);
    toggle.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (QUOXLookAndFeelPixels, KnobRingsByKind)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    auto& skin = *processor.lookAndFeels[0];
    const int size = 70;

    // An arc is a thick stroke under a thin one, over the track of a target: a probe names the ids
    // drawn there, bottom first (-1: none).
    struct Probe { double position; int track, thick, thin; };
    struct Case
    {
        const char* what;
        bool bound;
        const char* id;
        double value;
        float amount;
        int polarity;
        std::vector<Probe> probes;
    };
    // Probes stay off the lower right, where the body's shadow falls over the ring.
    const std::vector<Case> cases = {
        { "plain at default", false, "", 0.5, 0.0f, 0, { { 0.5, -1, -1, -1 }, { 0.7, -1, -1, -1 } } },
        { "plain moved", false, "", 0.8, 0.0f, 0, { { 0.65, -1, 30, 31 }, { 0.3, -1, -1, -1 } } },
        { "plain moved below", false, "", 0.2, 0.0f, 0, { { 0.35, -1, 30, 31 }, { 0.7, -1, -1, -1 } } },
        { "target, not modulated", true, "m_fOscDetune_OscA", 0.7, 0.0f, 0, { { 0.6, 25, 26, 27 }, { 0.1, 25, -1, -1 }, { 0.3, 25, -1, -1 } } },
        { "modulated unipolar", true, "m_fOscGain_OscA", 0.4, 30.0f, 0, { { 0.55, 25, 28, 29 }, { 0.2, 25, -1, -1 } } },
        { "modulated bipolar", true, "m_fOscGain_OscA", 0.4, 30.0f, 1, { { 0.2, 25, 28, 29 }, { 0.55, 25, 28, 29 } } },
        { "modulated backwards", true, "m_fOscGain_OscA", 0.6, -30.0f, 0, { { 0.45, 25, 28, 29 }, { 0.2, 25, -1, -1 } } },
    };
    for (const auto& c : cases)
    {
        if (c.amount != 0.0f)
            modulate (processor, c.id, c.amount, c.polarity);
        auto knob = makeKnob (skin, &processor, c.bound, c.id, c.value, size);
        const auto image = render (*knob);
        for (const auto& probe : c.probes)
        {
            const auto at = ringPoint (size, probe.position);
            auto expected = kBackground;
            for (int id : { probe.track, probe.thick, probe.thin })
                if (id >= 0)
                    expected = over (expected, skin.findThemeColour (id));
            EXPECT_TRUE (near (image.getPixelAt (at.x, at.y), expected, 8)) << c.what << " at " << probe.position;
        }
        // Every kind has its body: the disc's centre is opaque and not the background.
        EXPECT_NE (image.getPixelAt (size / 2 + 8, size / 2 + 8), kBackground) << c.what;
        knob->setLookAndFeel (nullptr);
    }
}

TEST (QUOXLookAndFeelPixels, ModulatedKnobsTrailTheSoundingVoices)
{
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    int active = -1;
    for (int j = 0; j < 16 && active < 0; ++j)
        if (auto* voice = processor.engine.poly.singleNotes[(size_t) j]; voice != nullptr && voice->isVoiceActive())
            active = j;
    ASSERT_GE (active, 0);

    modulate (processor, "m_fOscGain_OscA", 30.0f, 0); // unipolar: the range runs from 0.4 to 0.7
    auto& settings = processor.engine.m_settingsObject;
    for (int j = 0; j < 16; ++j)
        settings.sourceDisplayValues[0][2][j] = 0.5f; // three quarters up the range
    auto& skin = *processor.lookAndFeels[3];
    auto knob = makeKnob (skin, &processor, true, "m_fOscGain_OscA", 0.4);
    auto& trails = *knob->getLastDrawnVoicePositions();

    // Voice trails are skipped while the scope graphics are off, and nothing is stored.
    processor.disableOpenGLGFX = true;
    render (*knob);
    EXPECT_FLOAT_EQ (trails[(size_t) active], 0.0f);

    // The first paint draws from the voice's position back to 0 and stores the position.
    processor.disableOpenGLGFX = false;
    const auto withTrail = render (*knob);
    EXPECT_NEAR (trails[(size_t) active], 0.4f + 0.75f * 0.3f, 1.0e-5f);
    for (int j = 0; j < 16; ++j)
    {
        if (j != active)
        {
            EXPECT_FLOAT_EQ (trails[(size_t) j], 0.0f) << j; // voices at rest keep their position
        }
    }
    // The trail starts white at the voice's position.
    const auto at = ringPoint (70, 0.62);
    EXPECT_GT (withTrail.getPixelAt (at.x, at.y).getBrightness(), 0.8f);

    // A voice at rest draws a zero-length trail: the picture is the one without trails.
    processor.disableOpenGLGFX = true;
    const auto without = render (*knob);
    processor.disableOpenGLGFX = false;
    EXPECT_TRUE (samePixels (render (*knob), without));
    knob->setLookAndFeel (nullptr);
}

TEST (QUOXLookAndFeelPixels, KnobBodiesFollowTheirAreaAndShareOneCacheEntryPerSize)
{
    auto skin = makeSkin (3);
    skin->clearImageCaches();

    // A knob whose area starts right of a text box, and one of the same size at the origin.
    QUOXLookAndFeelGallery::GalleryKnob offset (nullptr, false);
    offset.setLookAndFeel (skin.get());
    offset.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    offset.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    offset.setSize (150, 50);
    auto plain = makeKnob (*skin, nullptr, false, {}, 0.5, 50);
    plain->setSize (70, 50);

    const auto a = render (offset);
    const auto b = render (*plain);
    EXPECT_EQ (skin->normalKnobImages.size(), 1);
    EXPECT_EQ (skin->hoverKnobImages.size(), 1);

    // The body sits in the knob area in both: the same pixels, shifted by the text box.
    const int areaX = offset.getLookAndFeel().getSliderLayout (offset).sliderBounds.getX();
    ASSERT_EQ (areaX, 80);
    for (auto p : { juce::Point<int> (35, 25), juce::Point<int> (25, 15), juce::Point<int> (45, 35) })
        EXPECT_TRUE (near (a.getPixelAt (areaX + p.x, p.y), b.getPixelAt (p.x, p.y), 2)) << p.toString();
    EXPECT_NE (a.getPixelAt (areaX + 35, 30), kBackground);

    // The pair: the hover body is a linear gradient 36 to 37, the normal one a radial 34 to 35; both
    // reach half way at the disc's centre.
    const auto& hoverImage = skin->hoverKnobImages[0]->image;
    const auto& normalImage = skin->normalKnobImages[0]->image;
    const auto centre = juce::Point<int> (hoverImage.getWidth() / 2, hoverImage.getHeight() / 2);
    auto halfWay = [&] (int from, int to) { return skin->findThemeColour (from).interpolatedWith (skin->findThemeColour (to), 0.5f); };
    EXPECT_TRUE (near (hoverImage.getPixelAt (centre.x, centre.y), halfWay (36, 37), 8));
    EXPECT_TRUE (near (normalImage.getPixelAt (centre.x, centre.y), halfWay (34, 35), 8));

    // A new size adds one entry to each cache; clearing empties both, and the next paint renders again.
    auto bigger = makeKnob (*skin, nullptr, false, {}, 0.5, 90);
    render (*bigger);
    EXPECT_EQ (skin->normalKnobImages.size(), 2);
    EXPECT_EQ (skin->hoverKnobImages.size(), 2);
    skin->clearImageCaches();
    EXPECT_EQ (skin->normalKnobImages.size(), 0);
    render (*bigger);
    EXPECT_EQ (skin->normalKnobImages.size(), 1);

    // A context with twice the pixel density gets its own body instead of a stretched one.
    juce::Image dense (juce::Image::ARGB, 180, 180, true);
    {
        juce::Graphics g (dense);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        bigger->paintEntireComponent (g, true);
    }
    EXPECT_EQ (skin->normalKnobImages.size(), 2);
    EXPECT_FLOAT_EQ (skin->normalKnobImages.getLast()->scale, 2.0f);
    EXPECT_EQ (skin->normalKnobImages.getLast()->image.getWidth(), 180);

    offset.setLookAndFeel (nullptr);
    plain->setLookAndFeel (nullptr);
    bigger->setLookAndFeel (nullptr);
}

TEST (QUOXLookAndFeelPixels, LinearSliderGlowIsRenderedOnceAndDrawnTheSame)
{
    auto skin = makeSkin (0);
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (skin.get());
    slider.setSize (40, 120);
    const auto fresh = render (slider);
    EXPECT_EQ (skin->sliderGlowImages.size(), 1);
    EXPECT_TRUE (samePixels (render (slider), fresh));
    EXPECT_EQ (skin->sliderGlowImages.size(), 1);
    // The dark slot covers the left 70 % of the width.
    EXPECT_NE (fresh.getPixelAt (10, 60), kBackground);
    skin->clearImageCaches();
    EXPECT_EQ (skin->sliderGlowImages.size(), 0);
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
namespace
{
    juce::Image drawMeter (QUOXLookAndFeel& skin, int style, const QUOXVUMeterSource* source, juce::Rectangle<float> area)
    {
        auto image = canvas (200, 300, kBackground);
        juce::Graphics g (image);
        const int channels = source != nullptr ? source->getNumChannels() : 1;
        skin.drawMeterBarsBackground (g, style, channels, -1, area);
        skin.drawMeterBars (g, style, source, -1, -1, area);
        return image;
    }

    void feed (QUOXVUMeterSource& source, float amplitude, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, 480);
        buffer.clear();
        for (int c = 0; c < channels && amplitude > 0.0f; ++c)
            for (int i = 0; i < 480; ++i)
                buffer.setSample (c, i, amplitude * (i % 2 == 0 ? 1.0f : -1.0f));
        for (int block = 0; block < 8; ++block)
            source.measureBlock (buffer, 480, 100 + block);
    }
}

TEST (QUOXLookAndFeelPixels, MeterInSilenceAndAtFullScale)
{
    auto skin = makeSkin (0);
    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 300.0f);
    const auto box = skin->findColour (QUOXLookAndFeel::meterBoxColourId);

    // The bar box of channel 0: the area shrinks by the border, each channel takes half the width.
    const auto channel = skin->getMeterChannelArea (QUOXLookAndFeel::meterStyleBordered, area, 0, 2, -1);
    const auto bar = skin->getMeterInnerBounds (QUOXLookAndFeel::meterStyleBordered, channel);
    const auto middle = bar.getCentre().toInt();
    const juce::Point<int> top ((int) bar.getCentreX(), (int) std::ceil (bar.getY()) + 1);

    QUOXVUMeterSource silent;
    feed (silent, 0.0f);
    auto image = drawMeter (*skin, QUOXLookAndFeel::meterStyleBordered, &silent, area);
    EXPECT_TRUE (near (image.getPixelAt (middle.x, middle.y), box, 1));
    EXPECT_TRUE (near (image.getPixelAt (top.x, top.y), box, 1)); // no peak line at -80 dB

    QUOXVUMeterSource full;
    feed (full, 1.0f);
    image = drawMeter (*skin, QUOXLookAndFeel::meterStyleBordered, &full, area);
    // The bar fills the box: half way up the gradient is still its bottom colour.
    EXPECT_TRUE (near (image.getPixelAt (middle.x, middle.y), over (box, skin->findColour (QUOXLookAndFeel::meterGradientLowColourId)), 4));
    // A peak of 1.0 puts the one-pixel line at the top of the full bar, in the loud colour.
    const auto barTop = over (box, skin->findColour (QUOXLookAndFeel::meterGradientTopColourId));
    EXPECT_TRUE (near (image.getPixelAt (top.x, top.y), over (barTop, skin->findColour (QUOXLookAndFeel::meterPeakHighColourId)), 4));
    EXPECT_TRUE (near (image.getPixelAt (top.x, top.y + 1), barTop, 6));
    // Not clipped: the clip box keeps its fill.
    const auto clip = skin->getMeterClipBounds (QUOXLookAndFeel::meterStyleBordered, channel).getCentre().toInt();
    EXPECT_TRUE (near (image.getPixelAt (clip.x, clip.y), box, 1));

    QUOXVUMeterSource clipped;
    feed (clipped, 1.5f);
    image = drawMeter (*skin, QUOXLookAndFeel::meterStyleBordered, &clipped, area);
    EXPECT_TRUE (near (image.getPixelAt (clip.x, clip.y), over (box, skin->findColour (QUOXLookAndFeel::meterClipColourId)), 2));
}

TEST (QUOXLookAndFeelPixels, CompactMeterAndMetersWithoutChannels)
{
    auto skin = makeSkin (3);
    const juce::Rectangle<float> area (10.0f, 0.0f, 40.0f, 200.0f);

    // The compact style's bar area: (x + 0.05 w, 0.6 w, 0.9 w, H - 0.65 w) for each strip.
    const auto strip = skin->getMeterChannelArea (QUOXLookAndFeel::meterStyleCompact, area, 1, 2, -1);
    EXPECT_EQ (strip, juce::Rectangle<float> (30.0f, 0.0f, 20.0f, 200.0f));
    EXPECT_EQ (skin->getMeterInnerBounds (QUOXLookAndFeel::meterStyleCompact, strip), juce::Rectangle<float> (31.0f, 12.0f, 18.0f, 187.0f));
    EXPECT_EQ (skin->getMeterClipBounds (QUOXLookAndFeel::meterStyleCompact, strip), juce::Rectangle<float> (31.0f, 1.0f, 18.0f, 9.0f));

    QUOXVUMeterSource full;
    feed (full, 1.0f);
    const auto image = drawMeter (*skin, QUOXLookAndFeel::meterStyleCompact, &full, area);
    const auto bar = skin->getMeterInnerBounds (QUOXLookAndFeel::meterStyleCompact, strip);
    const auto box = skin->findColour (QUOXLookAndFeel::meterBoxColourId);
    EXPECT_FALSE (near (image.getPixelAt ((int) bar.getCentreX(), (int) bar.getCentreY()), box, 2));

    // No channels, no source, a fixed count of zero: nothing is drawn and nothing divides by zero.
    QUOXVUMeterSource empty;
    auto blank = canvas (200, 300, kBackground);
    {
        juce::Graphics g (blank);
        for (int style : { (int) QUOXLookAndFeel::meterStyleBordered, (int) QUOXLookAndFeel::meterStyleCompact })
        {
            skin->drawMeterBarsBackground (g, style, 0, -1, area);
            skin->drawMeterBars (g, style, &empty, -1, -1, area);
            skin->drawMeterBars (g, style, nullptr, -1, -1, area);
            skin->drawMeterBarsBackground (g, style, 0, 0, area);
        }
    }
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 200; x += 7)
            ASSERT_EQ (blank.getPixelAt (x, y), kBackground);

    // A fixed count of zero with channels present lays them out by their real count.
    EXPECT_EQ (skin->getMeterChannelArea (QUOXLookAndFeel::meterStyleCompact, area, 1, 2, 0), strip);
}

//==============================================================================
TEST (QUOXLookAndFeelPixels, LabelsByComponentID)
{
    auto skin = makeSkin (1); // IceCubes: captions in lower case
    struct Case { const char* id; bool enabled; int background; int frame; };
    const Case cases[] = {
        { "Voicing", true, 7, 2 }, { "IncDecButtons", true, 7, 9 }, { "", true, 4, 2 }, { "CustomLabel", false, 4, 2 },
    };
    for (const auto& c : cases)
    {
        juce::Label label ({}, "Cutoff");
        label.setLookAndFeel (skin.get());
        label.setComponentID (c.id);
        label.setEnabled (c.enabled);
        label.setBounds (0, 0, 120, 24);
        const auto image = render (label, juce::Colours::white);
        const float a = c.enabled ? 1.0f : 0.5f;
        auto frame = skin->findThemeColour (c.frame);
        frame = frame.withAlpha ((juce::uint8) juce::roundToInt (frame.getAlpha() * a));
        EXPECT_TRUE (near (image.getPixelAt (60, 0), over (over (juce::Colours::white, skin->findThemeColour (c.background)), frame), 4)) << c.id;
        EXPECT_TRUE (near (image.getPixelAt (3, 12), over (juce::Colours::white, skin->findThemeColour (c.background)), 2)) << c.id;
        label.setLookAndFeel (nullptr);
    }

    // IceCubes shows an enabled label's text in lower case; a disabled one keeps its letters.
    auto renderText = [&skin] (const char* text, bool enabled) {
        juce::Label label ({}, text);
        label.setLookAndFeel (skin.get());
        label.setComponentID ("CustomLabel");
        label.setEnabled (enabled);
        label.setBounds (0, 0, 120, 24);
        auto image = render (label, juce::Colours::white);
        label.setLookAndFeel (nullptr);
        return image;
    };
    EXPECT_TRUE (samePixels (renderText ("Cutoff", true), renderText ("cutoff", true)));
    EXPECT_FALSE (samePixels (renderText ("Cutoff", false), renderText ("cutoff", false)));

    // A transparent text colour draws only the background.
    juce::Label hidden ({}, "Hidden");
    hidden.setLookAndFeel (skin.get());
    hidden.setComponentID ("Voicing");
    hidden.setColour (juce::Label::textColourId, juce::Colour (0x00000000));
    hidden.setBounds (0, 0, 120, 24);
    const auto image = render (hidden, juce::Colours::white);
    for (int x = 0; x < 120; x += 3)
        EXPECT_TRUE (near (image.getPixelAt (x, 0), skin->findThemeColour (7), 1)) << x;
    hidden.setLookAndFeel (nullptr);
}

TEST (QUOXLookAndFeelPixels, PopupSeparatorsAndGroupFrames)
{
    auto skin = makeSkin (0);
    const auto line = over (kBackground, skin->findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
    // The separator line lies round(h/2 - 0.5) below the item's top.
    for (auto [height, offset] : { std::pair<int, int> { 11, 5 }, { 10, 4 }, { 20, 10 } })
    {
        auto image = canvas (100, 40, kBackground);
        juce::Graphics g (image);
        skin->drawPopupMenuItem (g, { 0, 3, 100, height }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        EXPECT_TRUE (near (image.getPixelAt (50, 3 + offset), line, 1)) << height;
        EXPECT_EQ (image.getPixelAt (50, 3 + offset - 1), kBackground) << height;
        EXPECT_EQ (image.getPixelAt (2, 3 + offset), kBackground) << height; // 5 in from the sides
    }

    // A group with an empty caption is a closed frame; the "Voicing" group draws nothing.
    for (const char* id : { "", "Voicing" })
    {
        juce::GroupComponent group ({}, {});
        group.setLookAndFeel (skin.get());
        group.setComponentID (id);
        group.setSize (120, 80);
        const auto image = render (group);
        bool anyFrame = false;
        for (int yy = 0; yy < 20; ++yy)
            anyFrame = anyFrame || image.getPixelAt (60, yy) != kBackground;
        EXPECT_EQ (anyFrame, juce::String (id).isEmpty()) << id;
        group.setLookAndFeel (nullptr);
    }
}

// A box's text label lives as long as the box: painting must not make the box build a new one
// (a pointer to it would dangle, an edit in it would be lost), and a change of skin still gives
// the label the new skin's text colour.
TEST (QUOXLookAndFeelPixels, AComboBoxKeepsItsLabelWhenPaintedAndFollowsTheSkin)
{
    for (int index = 0; index < kNumSkins; ++index)
    {
        auto skin = makeSkin (index);
        auto next = makeSkin ((index + 1) % kNumSkins);
        juce::ComboBox box;
        box.setLookAndFeel (skin.get());
        box.setSize (160, 22);
        box.addItem ("One", 1);
        box.setSelectedId (1, juce::dontSendNotification);
        auto label = [&box]() -> juce::Label* {
            for (auto* child : box.getChildren())
                if (auto* l = dynamic_cast<juce::Label*> (child))
                    return l;
            return nullptr;
        };
        auto* before = label();
        ASSERT_NE (before, nullptr) << kSkinNames[index];
        snapshot (box);
        snapshot (box);
        ASSERT_EQ (label(), before) << kSkinNames[index];
        EXPECT_EQ (before->findColour (juce::Label::textColourId), skin->findThemeColour (6)) << kSkinNames[index];

        box.setLookAndFeel (next.get());
        snapshot (box);
        ASSERT_NE (label(), nullptr);
        EXPECT_EQ (label()->findColour (juce::Label::textColourId), next->findThemeColour (6)) << kSkinNames[index];
        box.setLookAndFeel (nullptr);
    }
}
