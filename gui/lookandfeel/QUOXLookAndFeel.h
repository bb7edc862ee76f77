#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

class QUOXAudioProcessor;
class QUOXVUMeterSource;

// The one look-and-feel of the editor. Every framework widget the editor shows draws through these
// overrides; own components ask findThemeColour of the processor's current skin for their colours.
// The four skins derive from it and add only their colour table (QUOXLookAndFeelTheme*.h).
class QUOXLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // The theme colour of a button's body (text and icon buttons).
    static constexpr int kButtonBodyThemeColour = 94;
    // Colour ids answered by findThemeColour: 0 to 174. Every other id answers darkgrey.
    static constexpr int kNumThemeColourIds = 175;
    static constexpr juce::uint32 kOutOfRangeThemeColour = 0xff555555;

    // Framework colour ids of the level meter, set by each skin at construction.
    enum MeterColourIds
    {
        meterPeakTextColourId       = 0x2200001, // peak number at or below 0 dB
        meterUnusedColourId         = 0x2200002,
        meterPeakTextOverColourId   = 0x2200003, // peak number above 0 dB
        meterScaleColourId          = 0x2200004, // scale ticks and labels
        meterBackgroundColourId     = 0x2200005,
        meterFillColourId           = 0x2200006, // the meter component's own background
        meterClipColourId           = 0x2200007, // clip box once the channel clipped
        meterPeakBarColourId        = 0x2200008, // compact style: the peak bar's low end
        meterOutlineColourId        = 0x2200009, // box outlines
        meterBoxColourId            = 0x220000a, // bar, clip and peak-number boxes
        meterPeakLowColourId        = 0x220000b, // peak line below -5 dB
        meterPeakMidColourId        = 0x220000c, // peak line -5 to -0.3 dB
        meterPeakHighColourId       = 0x220000d, // peak line above -0.3 dB
        meterGradientLowColourId    = 0x220000e, // bar gradient, bottom and middle
        meterGradientMidColourId    = 0x220000f, // bar gradient at three quarters
        meterGradientTopColourId    = 0x2200010, // bar gradient, top
        meterPeakBarTopColourId     = 0x2200011  // compact style: the peak bar's top end
    };
    static constexpr int kFirstMeterColourId = 0x2200001;
    static constexpr int kNumMeterColourIds = 17;

    // Meter style words: 8 channels side by side with scale and peak number; 0x20 the compact vertical
    // bars of the master panel; 0x40 (with 0x20) leaves room for a peak number below each bar.
    enum MeterStyle
    {
        meterStyleBordered = 0x08,
        meterStyleCompact  = 0x20,
        meterStylePeakNumber = 0x40
    };

    // One rendered knob body, keyed by everything it depends on: the area's size and the physical
    // pixel scale it was rendered at (the body is drawn relative to the knob area, so the area's
    // position does not matter).
    struct KnobBody : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<KnobBody>;
        int width = 0, height = 0;
        float scale = 1.0f;
        juce::Image image;
    };

    // The glow behind a linear slider (three blurred shadows), keyed by the slider's size, the
    // drawing arguments and the physical pixel scale: blurring it on every paint would cost more
    // than the rest of a page.
    struct SliderGlow : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SliderGlow>;
        std::array<int, 5> key {};
        float scale = 1.0f;
        juce::Image image;
    };

    // A slider's text box: a mouse wheel over it does nothing and does not reach the parent.
    class SliderLabelComp : public juce::Label
    {
    public:
        SliderLabelComp() : juce::Label ({}, {}) {}
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    };

    QUOXLookAndFeel();
    ~QUOXLookAndFeel() override;

    //==============================================================================
    // Scroll bars
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isHighlighted, bool isDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return 12; }

    // Typefaces: the nine names of the skins map to the embedded faces, others to the framework.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    // Alert windows: every button has one width whatever its caption.
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons) override
    {
        return getAlertButtonWidths (buttons.size());
    }
    juce::Array<int> getAlertButtonWidths (int numButtons);
    int getAlertWindowButtonHeight() override { return 28; }
    // A message box is a desktop window outside the editor's tree: the one this skin creates takes
    // the skin as its look before its buttons are sized, or it would show the framework's default.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    // Popup menus
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override { return regularFont; }
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override { return true; }

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Labels
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Tooltips
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Groups, tabs, image buttons, table headers
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float) override { return regularFont; }
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    // Call-out boxes (the value dialogs) have no border and square corners.
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override { return 0.0f; }

    // Side panel
    juce::Font getSidePanelTitleFont (juce::SidePanel&) override;
    juce::Justification getSidePanelTitleJustification (juce::SidePanel&) override { return juce::Justification::centredLeft; }
    juce::Path getSidePanelDismissButtonShape (juce::SidePanel&) override;

    //==============================================================================
    // The colour of a colour id in this skin (ids 0 to 174; any other id gives darkgrey).
    virtual juce::Colour findThemeColour (int colourId) = 0;
    // The caption layout of a tab button (drawTabButton draws it).
    virtual void createTabTextLayout (const juce::TabBarButton&, float length, float depth,
                                      juce::Colour colour, juce::TextLayout&);

    //==============================================================================
    // Knob bodies: empties both caches (the editor calls it on resize and skin change).
    void clearImageCaches();
    // A vertical gradient bar at x = 2 (the linear slider thumb's bars).
    void fillGradientBar (juce::Graphics&, juce::Colour base, bool flagA, bool flagB,
                          float top, float width, float height);

    //==============================================================================
    // Level meter. The meter component calls these with its style word; rectangles are floats.
    juce::Rectangle<float> getMeterInnerBounds (int styleFlags, juce::Rectangle<float> channelArea) const;
    juce::Rectangle<float> getMeterScaleBounds (int styleFlags, juce::Rectangle<float> channelArea) const;
    juce::Rectangle<float> getMeterClipBounds (int styleFlags, juce::Rectangle<float> channelArea) const;
    juce::Rectangle<float> getMeterPeakNumberBounds (int styleFlags, juce::Rectangle<float> channelArea) const;
    // The area of channel i of numChannels (fixedNumChannels >= 0 overrides the count's column width).
    juce::Rectangle<float> getMeterChannelArea (int styleFlags, juce::Rectangle<float> meterArea,
                                                int channel, int numChannels, int fixedNumChannels) const;

    void drawMeterBarsBackground (juce::Graphics&, int styleFlags, int numChannels, int fixedNumChannels,
                                  juce::Rectangle<float> meterArea);
    void drawMeterBarsBackground (juce::Graphics& g, int styleFlags, juce::Rectangle<float> meterArea,
                                  int numChannels, int fixedNumChannels)
    {
        drawMeterBarsBackground (g, styleFlags, numChannels, fixedNumChannels, meterArea);
    }
    void drawMeterBars (juce::Graphics&, int styleFlags, const QUOXVUMeterSource* source,
                        int fixedNumChannels, int selectedChannel, juce::Rectangle<float> meterArea);
    void drawMeterBars (juce::Graphics& g, int styleFlags, juce::Rectangle<float> meterArea,
                        const QUOXVUMeterSource* source, int fixedNumChannels, int selectedChannel)
    {
        drawMeterBars (g, styleFlags, source, fixedNumChannels, selectedChannel, meterArea);
    }
    void drawMeterChannelFrame (juce::Graphics&, int styleFlags, juce::Rectangle<float> channelArea);
    void drawMeterScale (juce::Graphics&, int styleFlags, juce::Rectangle<float> scaleArea);
    void drawMeterChannelLevels (juce::Graphics&, int styleFlags, const QUOXVUMeterSource& source, int channel,
                                 juce::Rectangle<float> channelArea);
    void drawMeterLevelBar (juce::Graphics&, int styleFlags, juce::Rectangle<float> barArea, float rms, float peak);
    void drawMeterPeakNumber (juce::Graphics&, int styleFlags, juce::Rectangle<float> box, float overallPeak);
    // The meter's resize handling: both cached meter gradients are rebuilt at the next draw.
    void clearMeterGradients();

    //==============================================================================
    // Fields, in the order other code reads them.
    int presetBrowserSortColumn = -1;    // settings key "PresetBrowserSortColumn"
    bool presetBrowserSortForward = true; // settings key "PresetBrowserSortForward"
    // The font height of the text editor painted last; the base of menu, tooltip, header and
    // group-caption font heights.
    float textEditorFontHeight = 16.0f;
    bool panelsTransparent = false;
    juce::ReferenceCountedArray<KnobBody> normalKnobImages;
    juce::ReferenceCountedArray<KnobBody> hoverKnobImages;
    juce::ReferenceCountedArray<SliderGlow> sliderGlowImages; // emptied with the knob caches
    float baseFontScale = 1.0f;
    float fontScale = 1.0f;              // baseFontScale times the user's font-size factor
    juce::Font regularFont;
    juce::Font boldFont;
    juce::ColourGradient meterBarGradient;  // level bar (both styles)
    juce::ColourGradient meterPeakGradient; // compact style: the band between RMS and peak
    float zoomX = 1.0f;                  // stored editor width / design width
    float zoomY = 1.0f;                  // stored editor height / design height

    //==============================================================================
    // Helpers for own components.
    // True when id (a component id) equals the pending MIDI-learn id of the processor, ignoring case.
    static bool isMidiLearnTarget (const QUOXAudioProcessor* processor, const juce::String& componentID);
    // The font-size factor of a font-size choice: 1 "Larger" 1.2, 2 "Smaller" 0.8, else 1.
    static float fontSizeFactor (int uiFontSize) noexcept;
    // fontScale = baseFontScale times the factor of the choice.
    void applyFontSize (int uiFontSize) noexcept { fontScale = baseFontScale * fontSizeFactor (uiFontSize); }
    // The popup-menu click of the controls: the framework's rule, which here is the right button
    // only; Ctrl with the left button stays a normal click with Ctrl held.
    static bool isPopupClick (const juce::ModifierKeys& mods) noexcept { return mods.isPopupMenu(); }
    // True for the IceCubes skin, which shows captions in lower case.
    virtual bool showsLowerCaseCaptions() const { return false; }

    // The typeface of one of the nine names of the skins, built once per process; null for others.
    static juce::Typeface::Ptr getEmbeddedTypeface (const juce::String& typefaceName);

private:
    // Renders the normal and hover bodies of one key and appends them to both caches.
    void renderKnobBodies (int width, int height, float scale);
    juce::Font heightFont (const juce::Font& base, float height) const;
    // The text editor's font from its size; stores the height in textEditorFontHeight.
    void applyTextEditorFont (juce::TextEditor&, int width, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QUOXLookAndFeel)
};
