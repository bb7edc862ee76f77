/*
 * Builds a page that shows the look-and-feel's drawing of many controls side by side, each put
 * into a fixed state such as hovered, ticked or disabled. The constructor creates the controls,
 * gives them unscaled rectangles on a kWidth by kHeight page and records both in placements. Its
 * closing setSize leads to resized, which scales those rectangles to the actual size, and paint
 * fills the background behind them. What has no control of its own here is painted by a nested
 * component that calls the look-and-feel directly. The look-and-feel and the meter source are only
 * referred to, so they must outlive the page.
 */
#include "gui/lookandfeel/QUOXLookAndFeelGallery.h"

#include "processor/QUOXVUMeterSource.h"

// What the framework draws only inside popups, tooltips and the level meter, drawn straight through
// the look-and-feel into the page.
class QUOXLookAndFeelGallery::DirectDrawing : public juce::Component
{
public:
    DirectDrawing (QUOXLookAndFeel& s, const QUOXVUMeterSource* source) : skin (s), meterSource (source)
    {
        // Clicks pass through to whatever lies beneath, since nothing painted here reacts to the
        // mouse.
        setInterceptsMouseClicks (false, false);
    }

    // Coordinates are this component's own pixels and do not scale: resizing the page changes how
    // much of the drawing fits, not its size.
    void paint (juce::Graphics& g) override
    {
        // Popup menu: background, a header, items in each state, a separator.
        auto menu = juce::Rectangle<int> (0, 0, 230, 210);
        g.setColour (skin.findColour (juce::PopupMenu::backgroundColourId));
        g.fillRect (menu);
        skin.drawPopupMenuSectionHeader (g, { 0, 0, 230, 24 }, "Section header");
        struct Item { const char* text; bool separator, active, highlighted, ticked, sub; const char* shortcut; };
        const Item items[] = {
            { "Plain item", false, true, false, false, false, "" },
            { "Highlighted item", false, true, true, false, false, "" },
            { "Ticked item", false, true, false, true, false, "" },
            { "", true, true, false, false, false, "" },
            { "Sub-menu", false, true, false, false, true, "" },
            { "With shortcut", false, true, false, false, false, "Ctrl+Z" },
            { "Inactive item", false, false, false, false, false, "" },
        };
        // Items start below the 24-pixel header. Six items of 24 and one separator of 10 bring y
        // to 178, inside the 210-pixel background; more items need a taller menu rectangle.
        int y = 24;
        for (const auto& item : items)
        {
            const int h = item.separator ? 10 : 24;
            // The two null pointers stand for no icon and no text colour of the item's own.
            skin.drawPopupMenuItem (g, { 0, y, 230, h }, item.separator, item.active, item.highlighted, item.ticked, item.sub,
                                    item.text, item.shortcut, nullptr, nullptr);
            y += h;
        }

        // Tooltip.
        {
            // Restores origin and clip region at the end of the block. Without it the meters below
            // would be drawn 300 pixels lower and cut to the tooltip's size.
            const juce::Graphics::ScopedSaveState state (g);
            // Only the width and height of the result are used. The text must be the same as in
            // drawTooltip below, or the measured box will not fit what is drawn in it.
            const auto tip = skin.getTooltipBounds ("A tooltip of two lines: it wraps at four hundred pixels, centred and bold.",
                                                   { 0, 0 }, { 0, 0, 4000, 4000 });
            // The origin moves first because the clip rectangle is given relative to it.
            g.setOrigin (0, 300);
            g.reduceClipRegion (0, 0, tip.getWidth(), tip.getHeight());
            skin.drawTooltip (g, "A tooltip of two lines: it wraps at four hundred pixels, centred and bold.",
                              tip.getWidth(), tip.getHeight());
        }

        // Level meters: the bordered style with scale and peak number, and the compact style.
        const auto meterFill = skin.findColour (QUOXLookAndFeel::meterFillColourId);
        auto meter = juce::Rectangle<float> (250.0f, 0.0f, 120.0f, 290.0f);
        g.setColour (meterFill);
        g.fillRect (meter);
        // With no source the background is still laid out, for one channel, while drawMeterBars is
        // handed the null pointer as it is.
        const int channels = meterSource != nullptr ? meterSource->getNumChannels() : 1;
        // Background first, then the bars on top of it in the same rectangle.
        skin.drawMeterBarsBackground (g, QUOXLookAndFeel::meterStyleBordered, channels, -1, meter);
        skin.drawMeterBars (g, QUOXLookAndFeel::meterStyleBordered, meterSource, -1, -1, meter);

        auto compact = juce::Rectangle<float> (385.0f, 0.0f, 24.0f, 100.0f);
        g.setColour (meterFill);
        g.fillRect (compact);
        skin.drawMeterBarsBackground (g, QUOXLookAndFeel::meterStyleCompact, channels, -1, compact);
        skin.drawMeterBars (g, QUOXLookAndFeel::meterStyleCompact, meterSource, -1, -1, compact);
    }

private:
    QUOXLookAndFeel& skin;
    // Not owned; null when the page was built without a meter source.
    const QUOXVUMeterSource* meterSource;
};

//==============================================================================
template <typename T>
T& QUOXLookAndFeelGallery::add (std::unique_ptr<T> c, juce::Rectangle<int> where)
{
    // The reference is taken before release() empties the pointer. It stays valid afterwards
    // because controls keeps the object, so callers can go on configuring what they have just
    // added.
    auto& ref = *c;
    addAndMakeVisible (ref);
    // Stores the unscaled rectangle; the control has no bounds until resized runs.
    placements.emplace_back (&ref, where);
    controls.add (c.release());
    return ref;
}

// Same steps as add, but the label goes into captions and no reference is returned, as captions
// need no further setup.
void QUOXLookAndFeelGallery::addCaption (const juce::String& text, juce::Rectangle<int> where)
{
    auto* label = captions.add (new juce::Label ({}, text));
    label->setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (label);
    placements.emplace_back (label, where);
}

QUOXLookAndFeelGallery::QUOXLookAndFeelGallery (QUOXLookAndFeel& s, QUOXAudioProcessor* processor,
                                                const QUOXVUMeterSource* meterSource)
    : skin (s)
{
    // Promises that paint covers the whole area, which its fillAll does; a translucent background
    // would break this.
    setOpaque (true);

    // Row 1: text buttons in every state.
    addCaption ("TEXT BUTTONS", { 10, 6, 300, 22 });
    const char* buttonNames[] = { "Normal", "Over", "Down", "Disabled", "On" };
    for (int i = 0; i < 5; ++i)
    {
        auto& b = add (std::make_unique<juce::TextButton> (buttonNames[i]), { 10 + i * 110, 32, 100, 26 });
        // The state is forced without a mouse, so moving the real pointer over the button replaces
        // it.
        if (i == 1) b.setState (juce::Button::buttonOver);
        if (i == 2) b.setState (juce::Button::buttonDown);
        if (i == 3) b.setEnabled (false);
        if (i == 4) b.setToggleState (true, juce::dontSendNotification);
    }
    const char* connected[] = { "Left", "Mid", "Right" };
    for (int i = 0; i < 3; ++i)
    {
        auto& b = add (std::make_unique<juce::TextButton> (connected[i]), { 570 + i * 60, 32, 60, 26 });
        // The first button is joined on its right, the middle one on both sides, the last on its
        // left. The 60-pixel step equals the width, so the joined edges touch.
        b.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 2 ? juce::Button::ConnectedOnRight : 0));
    }
    {
        auto& b = add (std::make_unique<juce::TextButton> ("+"), { 760, 32, 26, 26 });
        juce::ignoreUnused (b);
        auto& screen = add (std::make_unique<juce::TextButton> ("Screen"), { 796, 32, 80, 26 });
        screen.setComponentID ("screenSize");
        screen.setState (juce::Button::buttonOver);
    }

    // Row 1, right: toggles.
    addCaption ("TOGGLES", { 900, 6, 300, 22 });
    // Odd indices are on. That gives plain off and on, hovered off and on, then a disabled one
    // that is off, and finally one that is on and carries the MIDI-learn ID.
    for (int i = 0; i < 6; ++i)
    {
        auto& t = add (std::make_unique<GalleryToggle> (processor), { 900 + i * 50, 30, 40, 40 });
        t.setButtonText ("caption");
        t.setToggleState (i % 2 == 1, juce::dontSendNotification);
        if (i == 2 || i == 3) t.setState (juce::Button::buttonOver);
        if (i == 4) t.setEnabled (false);
        if (i == 5) t.setComponentID (kLearnKnobID);
    }

    // Row 2: labels.
    addCaption ("LABELS", { 10, 76, 300, 22 });
    struct LabelCase { const char* id; const char* text; bool enabled; };
    const LabelCase labels[] = {
        { "", "Plain", true }, { "CustomLabel", "Custom", true }, { "Headertext", "Header", true },
        { "Voicing", "12 / 48", true }, { "IncDecButtons", "64", true }, { "", "Disabled", false },
        { "", "Ab", true }, { "CustomLabel", "Cutoff", false },
    };
    // The bound must match the number of entries in labels. Index 2, the header text, lands at x =
    // 10 + 2 * 140 = 290, and paint fills a bar at that spot, so moving or reordering the labels
    // means changing paint too.
    for (int i = 0; i < 8; ++i)
    {
        auto& l = add (std::make_unique<juce::Label> ("", labels[i].text), { 10 + i * 140, 100, 130, 22 });
        l.setComponentID (labels[i].id);
        l.setEnabled (labels[i].enabled);
        l.setJustificationType (juce::Justification::centred);
    }

    // Row 3: text editors and combo boxes.
    addCaption ("TEXT EDITORS AND COMBO BOXES", { 10, 130, 400, 22 });
    const char* editorTexts[] = { "Editable text", "Read-only text", "Disabled text" };
    for (int i = 0; i < 3; ++i)
    {
        auto& e = add (std::make_unique<juce::TextEditor>(), { 10 + i * 170, 156, 160, 22 });
        e.setText (editorTexts[i], false);
        e.setReadOnly (i == 1);
        e.setEnabled (i != 2);
    }
    for (int i = 0; i < 3; ++i)
    {
        auto& c = add (std::make_unique<juce::ComboBox>(), { 530 + i * 170, 156, 160, 22 });
        c.addItemList ({ "Poly16", "Poly4", "Mono" }, 1);
        // Item IDs start at 1 because 0 means no selection. The first box selects ID 1, "Poly16",
        // the disabled third one ID 3, "Mono", and the middle one stays empty to show the
        // placeholder text.
        if (i != 1) c.setSelectedId (1 + i, juce::dontSendNotification);
        c.setTextWhenNothingSelected ("Nothing selected");
        c.setEnabled (i != 2);
    }

    // Row 4: knobs.
    addCaption ("KNOBS", { 10, 190, 300, 22 });
    struct KnobCase { const char* id; double value; bool bound; };
    const KnobCase knobs[] = {
        { "", 0.5, false },              // at its default: no arc
        { "", 0.8, false },              // value arc above the default
        { "", 0.2, false },              // value arc below the default
        { kTargetKnobID, 0.7, true },    // modulation target, not modulated
        { kModulatedKnobID, 0.4, true }, // modulated (when the processor's matrix says so)
        { kLearnKnobID, 0.3, true },     // MIDI-learn target (while a learn for it is pending)
    };
    for (int i = 0; i < 6; ++i)
    {
        auto& k = add (std::make_unique<GalleryKnob> (processor, knobs[i].bound), { 10 + i * 80, 214, 70, 70 });
        k.setComponentID (knobs[i].id);
        k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        k.setRange (0.0, 1.0);
        // The double-click value is the default that the table above refers to: 0.8 lies above
        // 0.5, 0.2 below it.
        k.setDoubleClickReturnValue (true, 0.5);
        k.setValue (knobs[i].value, juce::dontSendNotification);
    }
    {
        // A knob whose area does not start at the origin: its text box is on the left.
        auto& k = add (std::make_unique<GalleryKnob> (processor, false), { 500, 224, 150, 50 });
        k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
        // The range is set before the value because a slider clips values to its current range; 75
        // would not survive the initial one, which ends at 10.
        k.setRange (0.0, 100.0, 0.1);
        k.setValue (75.0, juce::dontSendNotification);
        k.setDoubleClickReturnValue (true, 0.0);
    }
    {
        auto& k = add (std::make_unique<GalleryKnob> (processor, false), { 660, 214, 90, 70 });
        k.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        k.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
        k.setRange (-12.0, 12.0, 0.01);
        k.setValue (-3.0, juce::dontSendNotification);
        k.setDoubleClickReturnValue (true, 0.0);
        k.setEnabled (false);
    }

    // Row 4, right: linear sliders, number box, wheels.
    addCaption ("SLIDERS", { 780, 190, 300, 22 });
    {
        auto& v = add (std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox), { 780, 214, 40, 120 });
        v.setRange (0.0, 1.0);
        v.setValue (0.6, juce::dontSendNotification);
        auto& h = add (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), { 830, 214, 200, 30 });
        h.setRange (0.0, 1.0);
        h.setValue (0.3, juce::dontSendNotification);
        auto& incDec = add (std::make_unique<juce::Slider> (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft), { 830, 254, 120, 24 });
        incDec.setRange (1.0, 96.0, 1.0);
        incDec.setValue (24.0, juce::dontSendNotification);
    }

    // Row 4, far right: scroll bars.
    addCaption ("SCROLL BARS", { 1060, 190, 300, 22 });
    {
        auto& v = add (std::make_unique<juce::ScrollBar> (true), { 1060, 214, 12, 120 });
        v.setRangeLimits (0.0, 100.0);
        // The arguments are start and size, not start and end: this thumb covers 20 to 50 of 100.
        // The limits come first because the visible range is confined to them.
        v.setCurrentRange (20.0, 30.0);
        auto& h = add (std::make_unique<juce::ScrollBar> (false), { 1090, 214, 200, 12 });
        h.setRangeLimits (0.0, 100.0);
        h.setCurrentRange (50.0, 20.0);
        auto& thick = add (std::make_unique<juce::ScrollBar> (false), { 1090, 240, 200, 18 });
        thick.setRangeLimits (0.0, 100.0);
        thick.setCurrentRange (10.0, 40.0);
    }

    // Row 5: groups.
    addCaption ("GROUPS", { 10, 340, 300, 22 });
    struct GroupCase { const char* text; const char* id; juce::Justification position; bool enabled; };
    const GroupCase groups[] = {
        { "Filter 1", "", juce::Justification::left, true },
        { "Centred caption", "", juce::Justification::centredTop, true },
        { "Right", "", juce::Justification::right, true },
        { "", "", juce::Justification::left, true },
        { "Disabled", "", juce::Justification::left, false },
        { "Voicing", "Voicing", juce::Justification::left, true },
    };
    for (int i = 0; i < 6; ++i)
    {
        auto& grp = add (std::make_unique<juce::GroupComponent> ("", groups[i].text), { 10 + i * 180, 364, 170, 90 });
        grp.setComponentID (groups[i].id);
        grp.setTextLabelPosition (groups[i].position);
        grp.setEnabled (groups[i].enabled);
    }

    // Row 6: tabs and the table header.
    addCaption ("TABS AND TABLE HEADER", { 10, 460, 400, 22 });
    // The bars and the first table header are held by members of their own, so they bypass add and
    // have to be made visible and entered in placements by hand.
    tabsTop = std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop);
    const char* tabNames[] = { "OSC", "Filter 1", "FX", "A very long tab caption indeed", "M" };
    const juce::uint32 tabColours[] = { 0xff3e3e3e, 0xff334761, 0xff68493e, 0xff2d5f33, 0xff7d7d3b };
    // Names and colours are parallel arrays, read with one index; -1 appends the tab at the end.
    for (int i = 0; i < 5; ++i)
        tabsTop->addTab (tabNames[i], juce::Colour (tabColours[i]), -1);
    tabsTop->setCurrentTabIndex (1, false);
    addAndMakeVisible (*tabsTop);
    placements.emplace_back (tabsTop.get(), juce::Rectangle<int> (10, 486, 760, 28));
    // getTabButton returns null for an index without a tab, hence the check.
    if (auto* disabledTab = tabsTop->getTabButton (4))
        disabledTab->setEnabled (false);

    tabsLeft = std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtLeft);
    for (int i = 0; i < 3; ++i)
        tabsLeft->addTab (tabNames[i], juce::Colour (tabColours[i]), -1);
    tabsLeft->setCurrentTabIndex (0, false);
    addAndMakeVisible (*tabsLeft);
    placements.emplace_back (tabsLeft.get(), juce::Rectangle<int> (790, 460, 28, 260));

    tableHeader = std::make_unique<juce::TableHeaderComponent>();
    tableHeader->addColumn ("Name", 1, 200);
    tableHeader->addColumn ("Category", 2, 140);
    tableHeader->addColumn ("Author", 3, 140);
    tableHeader->addColumn ("Stars", 4, 100);
    tableHeader->setSortColumnId (2, true);
    addAndMakeVisible (*tableHeader);
    placements.emplace_back (tableHeader.get(), juce::Rectangle<int> (10, 530, 580, 24));
    // A second header shows the descending sort arrow. It is configured first and then moved into
    // add, after which this local pointer is empty.
    auto backwards = std::make_unique<juce::TableHeaderComponent>();
    backwards->addColumn ("Backwards", 1, 200);
    backwards->addColumn ("Other", 2, 140);
    backwards->setSortColumnId (1, false);
    add (std::move (backwards), { 10, 564, 340, 24 });

    // Row 7: image button.
    {
        // The last argument clears the image, so the pixels around the circle stay transparent.
        juce::Image icon (juce::Image::ARGB, 24, 24, true);
        {
            // The inner scope ends the drawing context before the image is handed to the button.
            juce::Graphics ig (icon);
            ig.setColour (juce::Colours::white);
            ig.fillEllipse (2.0f, 2.0f, 20.0f, 20.0f);
        }
        auto& image = add (std::make_unique<juce::ImageButton>(), { 620, 530, 40, 40 });
        // The first flag keeps the button at its placed size, and the next two scale the 24-pixel
        // icon to it in proportion. Hover lowers the opacity to 0.8; pressing adds a
        // half-transparent orange overlay.
        image.setImages (false, true, true, icon, 1.0f, {}, icon, 0.8f, {}, icon, 1.0f, juce::Colours::orange.withAlpha (0.5f));
    }

    // The directly drawn families.
    direct = std::make_unique<DirectDrawing> (skin, meterSource);
    addAndMakeVisible (*direct);
    placements.emplace_back (direct.get(), juce::Rectangle<int> (860, 460, 540, 360));

    // Set once on the page; children without a look-and-feel of their own inherit it.
    setLookAndFeel (&skin);
    // Must stay last: it triggers resized, which positions only what is already in placements.
    setSize (kWidth, kHeight);
}

QUOXLookAndFeelGallery::~QUOXLookAndFeelGallery()
{
    // Runs before the members are destroyed, so the children still exist while they let go of the
    // look-and-feel.
    setLookAndFeel (nullptr);
}

void QUOXLookAndFeelGallery::paint (juce::Graphics& g)
{
    // Both points have x = 0, so the gradient runs straight down and stretches with the page
    // height.
    g.setGradientFill ({ skin.findThemeColour (57), 0.0f, 0.0f, skin.findThemeColour (58), 0.0f, (float) getHeight(), false });
    g.fillAll();

    // Header texts sit on the header bar in the editor.
    g.setColour (skin.findThemeColour (79));
    // The same rectangle as the header label's, scaled by the same factors as in resized so that
    // the bar stays behind the text.
    g.fillRect (juce::Rectangle<int> (290, 100, 130, 22).toFloat()
                    .transformedBy (juce::AffineTransform::scale ((float) getWidth() / (float) kWidth, (float) getHeight() / (float) kHeight)));
}

void QUOXLookAndFeelGallery::resized()
{
    // Scaling starts from the stored rectangles each time, so rounding errors do not add up over
    // repeated resizes. At half width, x = 290 and width 130 become 145 and 65.
    const float sx = (float) getWidth() / (float) kWidth, sy = (float) getHeight() / (float) kHeight;
    for (auto& [component, where] : placements)
        component->setBounds (juce::Rectangle<float> ((float) where.getX() * sx, (float) where.getY() * sy,
                                                      (float) where.getWidth() * sx, (float) where.getHeight() * sy)
                                  .toNearestInt());
}
