/*
 * Checks the sizes, positions and fonts that QUOXLookAndFeel hands to JUCE, with expected values
 * worked out by hand or rebuilt from the skin's own fonts. Tests that need a skin make their own
 * with makeSkin, so state written to one cannot reach the next test. Most call the skin's methods
 * directly and compare the result; the text editor has to be painted and the file browser resized
 * before there is anything to read. Two kinds of skin state steer the results:
 * textEditorFontHeight, which painting an editor sets and popup item sizes then use, and zoomX and
 * zoomY, which tests write before asking for a layout.
 */
#include "QUOXLookAndFeelTestSupport.h"

using namespace QUOXLookAndFeelTest;

TEST (QUOXLookAndFeelMetrics, FixedMetricsAndAlertButtons)
{
    auto skin = makeSkin (3);
    EXPECT_EQ (skin->getDefaultScrollbarWidth(), 12);
    // This height also fixes the widths below: 6 x 28 = 168.
    EXPECT_EQ (skin->getAlertWindowButtonHeight(), 28);

    // Every alert button gets six button heights whatever its caption (the override passes only the
    // button count on; an alert window itself needs a desktop window).
    EXPECT_EQ (skin->getAlertButtonWidths (3), juce::Array<int> ({ 168, 168, 168 }));
    EXPECT_TRUE (skin->getAlertButtonWidths (0).isEmpty());
}

// The order matters: the first half must run before any editor is painted on this skin, because
// painting replaces the font height that the item sizes are computed from.
TEST (QUOXLookAndFeelMetrics, PopupItemSizesFollowTheLastPaintedTextEditor)
{
    auto skin = makeSkin (3);
    int w = 0, h = 0;

    // Before any text editor is painted the items are measured at 0.9 x 16.
    skin->getIdealPopupMenuItemSize ("Item", false, 20, w, h);
    // 0.9 x 16 = 14.4, and 1.1 x 14.4 = 15.84 rounds to 16.
    EXPECT_EQ (h, 16);
    auto font = skin->regularFont;
    font.setSizeAndStyle (14.4f, font.getStyleFlags(), 1.0f, 0.0f);
    EXPECT_EQ (w, (int) (1.1f * std::ceil (font.getStringWidthFloat ("Item")) + 20.0f + 2.0f * 16.0f));

    struct Separator { int standard, width, height; };
    // A positive standard height sets the separator's height (20 gives 2), while zero and a
    // negative one both fall back to 10. The width is 50 in all three cases.
    for (const auto& c : { Separator { 20, 50, 2 }, Separator { 0, 50, 10 }, Separator { -5, 50, 10 } })
    {
        skin->getIdealPopupMenuItemSize ({}, true, c.standard, w, h);
        EXPECT_EQ (w, c.width);
        EXPECT_EQ (h, c.height) << c.standard;
    }

    // Painting a 100 x 20 editor sets the height to min(82, 24) x 0.85.
    juce::TextEditor editor;
    editor.setLookAndFeel (skin.get());
    editor.setBounds (0, 0, 100, 20);
    // The paint is what changes the skin and the editor's font and indents, so it must come before
    // the checks below. The skin has to be set on the editor first, or another look-and-feel would
    // do the drawing.
    snapshot (editor);
    EXPECT_FLOAT_EQ (skin->textEditorFontHeight, 24.0f * 0.85f);
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 24.0f * 0.85f);
    EXPECT_TRUE (editor.getFont().isBold());
    EXPECT_EQ (editor.getLeftIndent(), 4);
    EXPECT_EQ (editor.getTopIndent(), 3);
    skin->getIdealPopupMenuItemSize ("Item", false, 20, w, h);
    // The editor's height is now 24 x 0.85 = 20.4, so the item is 1.1 x 0.9 x 20.4 = 20.196,
    // rounded to 20, where the same call gave 16 before the paint.
    EXPECT_EQ (h, juce::roundToInt (1.1f * 0.9f * 24.0f * 0.85f));
    // setLookAndFeel does not take ownership, so the component is detached while the skin still
    // exists.
    editor.setLookAndFeel (nullptr);
}

TEST (QUOXLookAndFeelMetrics, TooltipsOpenAwayFromTheNearestCorner)
{
    auto skin = makeSkin (0);
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    // The tooltip's size depends on font metrics, so it is measured once here and the expected
    // positions are written in terms of w and h.
    const auto size = skin->getTooltipBounds ("Tip text", { 100, 100 }, screen);
    const int w = size.getWidth(), h = size.getHeight();
    EXPECT_GT (w, 14);
    EXPECT_GT (h, 6);

    struct Case { juce::Point<int> mouse; juce::Point<int> topLeft; };
    const Case cases[] = {
        { { 100, 100 }, { 124, 106 } },                      // top left: below and right of the mouse
        { { 1800, 100 }, { 1800 - (w + 12), 106 } },         // top right: to the left
        { { 100, 1000 }, { 124, 1000 - (h + 6) } },          // bottom left: above
        { { 1800, 1000 }, { 1800 - (w + 12), 1000 - (h + 6) } }, // bottom right: above and to the left
    };
    // The gaps differ by side: 24 to the right of the mouse but 12 to the left, and 6 both above
    // and below. For the mouse at (100, 100) that gives (124, 106).
    for (const auto& c : cases)
        EXPECT_EQ (skin->getTooltipBounds ("Tip text", c.mouse, screen), juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, w, h))
            << c.mouse.toString();

    // A tooltip that would leave its area is moved back in.
    const juce::Rectangle<int> small (0, 0, w + 30, 100);
    // The mouse is in the left half, so the tooltip would start at 20 + 24 = 44 and end at w + 44,
    // beyond the area's width of w + 30. It is pushed back to x = 30, touching the right edge,
    // while y stays at 10 + 6 = 16.
    EXPECT_EQ (skin->getTooltipBounds ("Tip text", { 20, 10 }, small), juce::Rectangle<int> (30, 16, w, h));
}

TEST (QUOXLookAndFeelMetrics, TabWidthsStayWithinTwoAndEightDepths)
{
    auto skin = makeSkin (3);
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (skin.get());
    bar.addTab ("M", juce::Colours::grey, -1);
    bar.addTab ("An extremely long caption that would never fit any tab", juce::Colours::grey, -1);
    // The spaces around this caption must not count: the expected width below is measured from
    // "Filter 1" alone.
    bar.addTab ("  Filter 1  ", juce::Colours::grey, -1);
    const int depth = 30;
    // With a depth of 30 the limits are 60 and 240; the one-letter caption is raised to the first
    // and the long one cut to the second.
    EXPECT_EQ (skin->getTabButtonBestWidth (*bar.getTabButton (0), depth), 2 * depth);
    EXPECT_EQ (skin->getTabButtonBestWidth (*bar.getTabButton (1), depth), 8 * depth);

    auto font = skin->regularFont;
    font.setSizeAndStyle (0.75f * depth * skin->fontScale, font.getStyleFlags(), 1.0f, 0.0f);
    const int expected = (int) std::ceil (font.getStringWidthFloat ("Filter 1")) + 2 * skin->getTabButtonOverlap (depth);
    // The expectation is clamped as well, so it holds whatever width the font gives the caption.
    EXPECT_EQ (skin->getTabButtonBestWidth (*bar.getTabButton (2), depth), juce::jlimit (2 * depth, 8 * depth, expected));
    bar.setLookAndFeel (nullptr);
}

TEST (QUOXLookAndFeelMetrics, SliderLayoutsKeepRoomForTheTrackByZoom)
{
    // boxW and boxH are the text box size asked for; textBox and track are the areas the layout
    // should grant within sliderW x sliderH.
    struct Case
    {
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition position;
        int boxW, boxH, sliderW, sliderH;
        float zoom;
        juce::Rectangle<int> textBox, track;
    };
    // The text box gives way when the track would get too little room. At zoom 1.5 the track keeps
    // 30 of 100 across, so a box asked to be 80 wide gets 70. The box is centred in the other
    // direction: (60 - 20) / 2 = 20 down, or (60 - 50) / 2 = 5 across.
    const Case cases[] = {
        // Text box left: 20 x zoom kept across.
        { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxLeft, 80, 20, 100, 60, 1.0f, { 0, 20, 80, 20 }, { 80, 0, 20, 60 } },
        { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxLeft, 80, 20, 100, 60, 1.5f, { 0, 20, 70, 20 }, { 70, 0, 30, 60 } },
        // Text box above: 15 x zoom kept down.
        { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxAbove, 50, 40, 60, 50, 1.0f, { 5, 0, 50, 35 }, { 0, 35, 60, 15 } },
        { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxAbove, 50, 40, 60, 50, 1.5f, { 5, 0, 50, 28 }, { 0, 28, 60, 22 } },
        // Text box below, with nothing to trim.
        { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow, 60, 18, 90, 70, 1.0f, { 15, 52, 60, 18 }, { 0, 0, 90, 52 } },
    };
    for (const auto& c : cases)
    {
        auto skin = makeSkin (3);
        // The zoom is set before the layout is requested, on a skin made for this case alone, so
        // no case inherits another's zoom.
        skin->zoomX = skin->zoomY = c.zoom;
        juce::Slider slider (c.style, c.position);
        slider.setTextBoxStyle (c.position, false, c.boxW, c.boxH);
        slider.setSize (c.sliderW, c.sliderH);
        const auto layout = skin->getSliderLayout (slider);
        EXPECT_EQ (layout.textBoxBounds, c.textBox) << c.zoom << " " << (int) c.position;
        EXPECT_EQ (layout.sliderBounds, c.track) << c.zoom << " " << (int) c.position;
    }

    // Linear sliders lose the thumb radius at both ends of the track.
    auto skin = makeSkin (3);
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    linear.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
    linear.setSize (200, 30);
    const int r = skin->getSliderThumbRadius (linear);
    // The text box on the right takes 40 of the 200, which leaves 160 before the radius comes off
    // each end.
    EXPECT_EQ (skin->getSliderLayout (linear).sliderBounds, juce::Rectangle<int> (r, 0, 160 - 2 * r, 30));
}

TEST (QUOXLookAndFeelMetrics, LabelBordersAndComboTextScaleWithTheZoom)
{
    auto skin = makeSkin (1);
    skin->zoomX = 1.5f;
    skin->zoomY = 1.5f;
    juce::Label label;
    EXPECT_EQ (skin->getLabelBorderSize (label), juce::BorderSize<int> (1, 7, 1, 7));

    juce::ComboBox box;
    box.setSize (160, 22);
    juce::Label text;
    skin->positionComboBoxText (box, text);
    // The text runs to the box's right edge (3 + 157 = 160) and stops one pixel short of the
    // bottom (2 + 19 = 21 of 22).
    EXPECT_EQ (text.getBounds(), juce::Rectangle<int> (3, 2, 157, 19));
    // Positioning also tags the label with this id, by which getLabelFont picks the combo box
    // font.
    EXPECT_EQ (text.getComponentID(), "ComboBox");
}

TEST (QUOXLookAndFeelMetrics, FileBrowserLayoutWithAndWithoutAPreview)
{
    struct Preview : juce::FilePreviewComponent
    {
        void selectedFileChanged (const juce::File&) override {}
    };

    for (bool withPreview : { false, true })
    {
        auto skin = makeSkin (3);
        // The browser owns neither the preview nor the filter, so both are declared before it and
        // are destroyed after it.
        Preview preview;
        juce::WildcardFileFilter filter ("*", "*", "all");
        juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                            juce::File::getSpecialLocation (juce::File::tempDirectory), &filter,
                                            withPreview ? &preview : nullptr);
        browser.setLookAndFeel (skin.get());
        // Resizing makes the browser ask its look-and-feel for the layout, so the skin is set
        // first.
        browser.setSize (600, 400);

        juce::Component* list = nullptr;
        juce::ComboBox* pathBox = nullptr;
        juce::TextEditor* nameBox = nullptr;
        // The browser keeps these parts private, so they are picked out of its direct children by
        // type.
        for (auto* child : browser.getChildren())
        {
            if (auto* combo = dynamic_cast<juce::ComboBox*> (child)) pathBox = combo;
            else if (auto* editor = dynamic_cast<juce::TextEditor*> (child)) nameBox = editor;
            else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr) list = child;
        }
        ASSERT_NE (pathBox, nullptr);
        ASSERT_NE (nameBox, nullptr);
        ASSERT_NE (list, nullptr);

        // c = W - 16; a preview takes a third and c shrinks by a third plus 4.
        const int c = withPreview ? 584 - (584 / 3 + 4) : 584;
        if (withPreview)
        {
            EXPECT_EQ (preview.getBounds(), juce::Rectangle<int> (8 + 584 - 584 / 3, 0, 584 / 3, 400));
        }
        EXPECT_EQ (pathBox->getBounds(), juce::Rectangle<int> (8, 4, c - 56, 22)) << withPreview;
        // The rows are stacked with gaps of 4: the path box ends at 26, the list runs from 30 to
        // 370, and the name box from 374 to 396 of 400.
        EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (8, 30, c, 340)) << withPreview;
        EXPECT_EQ (nameBox->getBounds(), juce::Rectangle<int> (58, 374, c - 50, 22)) << withPreview;
        browser.setLookAndFeel (nullptr);
    }
}

TEST (QUOXLookAndFeelMetrics, PopupClicksAreTheRightButtonOnly)
{
    using M = juce::ModifierKeys;
    struct Case { int flags; bool popup; };
    // JUCE's own popup test accepts ctrl with the left button on macOS; the ctrl and left case
    // pins down that isPopupClick does not.
    const Case cases[] = {
        { M::rightButtonModifier, true },
        { M::rightButtonModifier | M::ctrlModifier, true },
        { M::leftButtonModifier | M::ctrlModifier, false },
        { M::leftButtonModifier | M::altModifier, false },
        { M::leftButtonModifier, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (QUOXLookAndFeel::isPopupClick (M (c.flags)), c.popup) << c.flags;
}

TEST (QUOXLookAndFeelMetrics, LabelFontsByIdAndStyle)
{
    auto skin = makeSkin (3);
    struct Case { const char* id; const char* text; int w, h; bool boldStyle; bool useRegularFont; float height; bool bold; };
    const float g = 0.9f * 16.0f; // group captions before any text editor is painted
    // Heights are the smaller of a share of the width and a share of the height, before fontScale.
    // "Cutoff" at 100 x 20 is held by its width, min(22, 26) = 22, but at 300 x 20 by its height,
    // min(66, 26) = 26.
    const Case cases[] = {
        { "IncDecButtons", "64", 60, 20, false, false, juce::jmin (0.42f * 60, 1.3f * 20), false },
        { "ComboBox", "Poly16", 160, 22, false, false, juce::jmin (0.82f * 160, 1.2f * 22), false },
        { "GroupComponent", "Filter", 100, 20, false, false, g, false },
        { "", "Ab", 100, 20, false, false, 0.75f * 20, false },       // fewer than three characters
        { "", "Cutoff", 100, 20, false, false, juce::jmin (0.22f * 100, 1.3f * 20), false },
        { "", "Cutoff", 300, 20, true, false, juce::jmin (0.22f * 300, 1.3f * 20), true }, // plain bold
        { "", "Cutoff", 300, 20, false, true, juce::jmin (0.22f * 300, 1.3f * 20), false }, // the skin's own regular font
    };
    for (const auto& c : cases)
    {
        juce::Label label ({}, c.text);
        label.setComponentID (c.id);
        label.setSize (c.w, c.h);
        if (c.useRegularFont)
            label.setFont (skin->regularFont);
        else if (c.boldStyle)
            label.setFont (juce::Font ("Syntax", 13.0f, juce::Font::bold));
        else
            label.setFont (juce::Font ("Syntax", 11.0f, juce::Font::plain));
        // The label's own font size, 11 or 13, has no effect on the height; of the font set above,
        // the bold style is what carries over.
        const auto font = skin->getLabelFont (label);
        EXPECT_NEAR (font.getHeight(), c.height * skin->fontScale, 1.0e-4f) << c.id << " " << c.text;
        EXPECT_EQ (font.isBold(), c.bold) << c.id << " " << c.text;
        // Comparing typeface pointers shows that the skin's own typeface replaces the "Syntax"
        // font set on the label.
        EXPECT_EQ (font.getTypefacePtr().get(), (c.bold ? skin->boldFont : skin->regularFont).getTypefacePtr().get());
    }
}
