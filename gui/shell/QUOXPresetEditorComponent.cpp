/*
 * Builds the page for the current preset's data and the plug-in's settings, while the processor
 * holds the actual values. The constructor creates the controls and sizes the page last, so the
 * first layout finds them in place. Layout works from fractions of the page and ends in updateAll,
 * which copies the processor's state into the controls without notification. User input travels
 * the other way: the listener callbacks send preset edits through editPreset, and make settings
 * changes before writing the settings file. Folder choices finish later, in applyChosenFolder.
 */
#include "gui/shell/QUOXPresetEditorComponent.h"

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "gui/shell/QUOXMaximizeIcon.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "gui/shell/QUOXShellTheme.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// Position and size as fractions of the page: x and w scale with its width, y and h with its
// height.
struct Bounds
{
    float x, y, w, h;
};

// Each of the four values is rounded on its own. On an 800 x 575 page the PRESET NAME caption, {
// 0.03, 0.0626, 0.1288, 0.0191 }, gives 24, 35.995, 103.04 and 10.98, so it lands at 24, 36 with a
// size of 103 x 11.
juce::Rectangle<int> place (const Bounds& b, int width, int height)
{
    return { roundHalfEven (b.x * (float) width), roundHalfEven (b.y * (float) height), roundHalfEven (b.w * (float) width),
             roundHalfEven (b.h * (float) height) };
}

struct CaptionRow
{
    const char* text;
    Bounds bounds;
};

// The captions in their order of creation.
constexpr CaptionRow kCaptions[] = {
    { "AUTHOR", { 0.03f, 0.2226f, 0.1288f, 0.0191f } },      { "TAG", { 0.03f, 0.167f, 0.1288f, 0.0191f } },
    { "CATEGORY", { 0.03f, 0.1148f, 0.1288f, 0.0191f } },    { "PRESET NAME", { 0.03f, 0.0626f, 0.1288f, 0.0191f } },
    { "PRESETS", { 0.03f, 0.4956f, 0.1288f, 0.0191f } },     { "WIDTH", { 0.03f, 0.6678f, 0.1288f, 0.0191f } },
    { "HEIGHT", { 0.3f, 0.6678f, 0.1288f, 0.0191f } },       { "WAVETABLES", { 0.03f, 0.5461f, 0.1288f, 0.0191f } },
    { "SAMPLES", { 0.03f, 0.5965f, 0.1288f, 0.0191f } },     { "COMMENTS", { 0.03f, 0.2748f, 0.1288f, 0.0191f } },
    { "SKIN", { 0.03f, 0.7217f, 0.1288f, 0.0191f } },        { "WAVET. MODE", { 0.03f, 0.8852f, 0.1288f, 0.0191f } },
    { "DISABLE GFX", { 0.03f, 0.8226f, 0.1288f, 0.0191f } }, { "MPE MODE", { 0.03f, 0.9374f, 0.1288f, 0.0191f } },
    { "FONT SIZE", { 0.03f, 0.7722f, 0.1288f, 0.0191f } },   { "MPE PRESET", { 0.03f, 0.3322f, 0.1288f, 0.0191f } },
    { "MPE BEND RANGE", { 0.03f, 0.3809f, 0.1288f, 0.0191f } },
};

std::unique_ptr<juce::TextEditor> makeField (const juce::String& name, bool readOnly)
{
    auto field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (false, false);
    field->setReturnKeyStartsNewLine (false);
    field->setScrollbarsShown (false);
    field->setPopupMenuEnabled (true);
    field->setReadOnly (readOnly);
    field->setCaretVisible (! readOnly);
    return field;
}

std::unique_ptr<QUOXComboBox> makeBox (const juce::String& name, const juce::StringArray& items, const juce::String& tooltip)
{
    auto box = std::make_unique<QUOXComboBox> (name);
    box->setEditableText (false);
    box->setJustificationType (juce::Justification::centredLeft);
    box->setTextWhenNothingSelected ({});
    box->setTextWhenNoChoicesAvailable ("(no choices)");
    // Ids start at 1 because JUCE keeps 0 for no selection: the item at index 0 has id 1.
    // showIndex relies on this when it clears a box with id 0.
    box->addItemList (items, 1);
    box->setTooltip (tooltip);
    return box;
}

// Selects the item at an index without notification; an index without an item selects nothing.
void showIndex (juce::ComboBox& box, int index)
{
    // In a box of three items, 0 to 2 select an item, while -1 and 3 clear the selection, so no
    // stale choice stays on show.
    if (juce::isPositiveAndBelow (index, box.getNumItems()))
        box.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}
} // namespace

// The first two letters of an item are the code a preset stores; the rest is for display.
// comboBoxChanged cuts the code out of the text and updateAll searches by it, so items can move or
// be reworded after the code, but the codes must stay distinct and in front. The list is built on
// the first call and shared afterwards.
const juce::StringArray& QUOXPresetEditorComponent::categoryItems()
{
    static const juce::StringArray items { "AR Arpeggio ", "AT Atmosphere", "BA Bass", "BR Brass ", "BL Bell", "CH Chord", "DK Drum kit",
                                           "DR Drum", "DL Drum loop", "FX Effect", "GT Guitar", "IN Instrument", "KB Keyboard", "LD Lead",
                                           "MA Mallet", "OR Organ", "OC Orchestral", "PD Pad", "PN Piano", "PL Plucked", "RI Riser",
                                           "RD Reed", "ST String", "SY Synth", "SQ Sequence / Split", "TG Trancegate",
                                           "VC Vocal / Voice", "WW Woodwind" };
    return items;
}

QUOXPresetEditorComponent::QUOXPresetEditorComponent (QUOXAudioProcessorEditor* ownerEditor, QUOXAudioProcessor* ownerProcessor)
    : editor (ownerEditor),
      processor (ownerProcessor)
{
    setName ("presetEditorComponent");
    // captions grows by one label a call, and resized pairs captions[i] with kCaptions[i].bounds.
    // The calls below must therefore run through the indexes 0 to 16 in order; a skipped or
    // swapped one would put labels in another's place.
    auto caption = [this] (int index) {
        auto* label = captions.add (new juce::Label ("new label", kCaptions[index].text));
        label->setFont (juce::Font ("Code Pro Demo", 11.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label->setJustificationType (juce::Justification::centredRight);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffe2e2e2));
        label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (*label);
    };
    auto group = [this] (const juce::String& text) {
        auto g = std::make_unique<juce::GroupComponent> ("new group", text);
        g->setTextLabelPosition (juce::Justification::centredLeft);
        addAndMakeVisible (*g);
        return g;
    };
    auto button = [this] (const juce::String& name, const juce::String& text) {
        auto b = std::make_unique<juce::TextButton> (name);
        b->setButtonText (text);
        b->addListener (this);
        addAndMakeVisible (*b);
        return b;
    };
    auto field = [this] (const juce::String& name, bool readOnly) {
        auto f = makeField (name, readOnly);
        addAndMakeVisible (*f);
        return f;
    };
    auto box = [this] (const juce::String& name, const juce::StringArray& items, const juce::String& tooltip) {
        auto b = makeBox (name, items, tooltip);
        b->addListener (this);
        addAndMakeVisible (*b);
        return b;
    };
    auto toggle = [this] (const juce::String& name, const juce::String& tooltip) {
        auto t = std::make_unique<juce::ToggleButton> (name);
        t->setButtonText ({});
        t->setTooltip (tooltip);
        t->addListener (this);
        addAndMakeVisible (*t);
        return t;
    };

    settingsGroup = group ("SETTINGS");
    presetDataGroup = group ("PRESET DATA");
    c_presetAuthor = field ("c_presetAuthor", false);
    caption (0);
    c_presetName = field ("c_presetName", false);
    c_presetTag = field ("c_presetTag", false);
    c_presetTag->setTooltip ("Add several tags separated by space ( ) or comma (,) or hashtag (#). Tags can be used to filter in the preset browser.");
    caption (1);
    caption (2);
    caption (3);
    c_presetFolder = field ("c_presetFolder", true);
    caption (4);
    c_folderSelect = button ("c_folderSelect", "Select Preset Folder");
    c_pluginWidth = field ("c_pluginWidth", true);
    caption (5);
    c_pluginHeight = field ("c_pluginHeight", true);
    caption (6);
    c_currentSize = button ("c_currentSize", "Select Size");
    c_defaultSize = button ("c_defaultSize", "Use Default Size");
    c_wavetableFolder = field ("c_wavetableFolder", true);
    caption (7);
    c_folderWTSelect = button ("c_folderWTSelect", "Select WT Folder");
    c_wavFolder = field ("c_wavFolder", true);
    caption (8);
    c_folderWavSelect = button ("c_folderWavSelect", "Select WAV Folder");
    c_presetComments = field ("c_presetComments", false);
    caption (9);
    c_presetCategoryCombo = box ("c_presetCategoryCombo", categoryItems(), {});
    caption (10);
    c_uiThemeCombo = box ("c_uiThemeCombo", { "Classic", "IceCubes", "BloodTech", "Dark" }, "Ui colour and display theme");
    caption (11);
    c_WTmode = box ("c_WTmode", { "Sharp", "Soft", "Dull" },
                    "Wavetable frequency calculation mode - Sharp (ideal), Soft (butterworth), Dull (linear)");
    c_iconMaximizeEditor = std::make_unique<QUOXDrawableButton> ("c_iconMaximize", QUOXMaximizeIcon::svg, QUOXMaximizeIcon::svgBytes,
                                                                  "Maximize area");
    c_iconMaximizeEditor->setName ("c_iconMaximizeEditor");
    c_iconMaximizeEditor->addListener (this);
    addAndMakeVisible (*c_iconMaximizeEditor);
    caption (12);
    c_disableGFX = toggle ("c_disableGFX", "Disable openGL graphics to improve performance on older systems (oscilloscope on top)");
    caption (13);
    caption (14);
    c_uiFontSize = box ("c_uiFontSize", { "Normal", "Larger", "Smaller" }, "Font size");
    caption (15);
    c_presetMPE = toggle ("c_presetMPE", "Enable MIDI Polyphonic Expression (MPE) mode for supported controllers for preset");
    c_MPEmode = box ("c_MPEmode", { "From preset", "Always on", "Always off" },
                     "Enable MIDI Polyphonic Expression (MPE) mode for supported controllers always per default");
    c_presetBendRange = std::make_unique<QUOXSlider> ("c_presetBendRange");
    c_presetBendRange->setTooltip ("MPE pitch bend sensitivity");
    // The step of 1 keeps the value whole, so sliderValueChanged can cast it to int without loss.
    c_presetBendRange->setRange (1.0, 96.0, 1.0);
    c_presetBendRange->setSliderStyle (juce::Slider::IncDecButtons);
    c_presetBendRange->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    c_presetBendRange->setTextBoxStyle (juce::Slider::TextBoxLeft, false, (int) kBendRangeBoxWidth, (int) kBendRangeBoxHeight);
    c_presetBendRange->processor = processor;
    c_presetBendRange->addListener (this);
    addAndMakeVisible (*c_presetBendRange);
    caption (16);

    // Gives the nine fields the orders 1 to 9, from the preset name to the window height. Counting
    // starts at 1 because JUCE reads 0 as no explicit order. The three boxes further down go on
    // with 10 to 12.
    int order = 1;
    for (auto* f : { c_presetName.get(), c_presetTag.get(), c_presetAuthor.get(), c_presetComments.get(), c_presetFolder.get(),
                     c_wavetableFolder.get(), c_wavFolder.get(), c_pluginWidth.get(), c_pluginHeight.get() })
        f->setExplicitFocusOrder (order++);
    c_defaultSize->setExplicitFocusOrder (1);
    c_uiFontSize->setExplicitFocusOrder (10);
    c_WTmode->setExplicitFocusOrder (11);
    c_MPEmode->setExplicitFocusOrder (12);

    setOpaque (true);
    for (auto* f : { c_presetTag.get(), c_presetAuthor.get(), c_presetComments.get(), c_presetName.get(), c_presetFolder.get(),
                     c_wavetableFolder.get(), c_wavFolder.get(), c_pluginWidth.get(), c_pluginHeight.get() })
        f->addListener (this);
    // Must stay last: a size change calls resized, which dereferences the controls and then fills
    // them through updateAll.
    setSize (800, 575);
}

QUOXPresetEditorComponent::~QUOXPresetEditorComponent()
{
    setLookAndFeel (nullptr);
    // Destroying the chooser drops its callback, so a dialog still open reports nothing to a page
    // that is going away.
    folderChooser.reset();
}

//==============================================================================
void QUOXPresetEditorComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The page is declared opaque, so it has to cover its whole area itself. The solid fill does
    // that even where the theme's gradient colours are translucent.
    g.fillAll (juce::Colour (0xff323e44));
    // The linear gradient starts just outside the upper left corner and ends just past the lower
    // right one: at 800 x 575 it starts at -32, -9 and ends at x = 816.
    g.setGradientFill (juce::ColourGradient (QUOXShellTheme::colour (*processor, 52), (float) roundHalfEven (-0.04 * w),
                                             (float) roundHalfEven (-0.0154 * h), QUOXShellTheme::colour (*processor, 53),
                                             (float) roundHalfEven (1.02 * w), (float) roundHalfEven (1.02 * h), false));
    g.fillRect (getLocalBounds());
}

void QUOXPresetEditorComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    auto set = [W, H] (juce::Component& c, Bounds b) { c.setBounds (place (b, W, H)); };
    set (*settingsGroup, { 0.01f, 0.4452f, 0.98f, 0.5426f });
    set (*presetDataGroup, { 0.01f, 0.0139f, 0.98f, 0.4174f });
    set (*c_presetAuthor, { 0.1688f, 0.2191f, 0.3013f, 0.0244f });
    set (*c_presetName, { 0.1688f, 0.0626f, 0.3038f, 0.0244f });
    set (*c_presetTag, { 0.1688f, 0.167f, 0.7813f, 0.0244f });
    set (*c_presetFolder, { 0.1688f, 0.4922f, 0.3912f, 0.0244f });
    set (*c_folderSelect, { 0.6088f, 0.4922f, 0.16f, 0.0244f });
    set (*c_pluginWidth, { 0.1688f, 0.6661f, 0.1313f, 0.0244f });
    set (*c_pluginHeight, { 0.43f, 0.6661f, 0.1313f, 0.0244f });
    set (*c_currentSize, { 0.6088f, 0.6678f, 0.16f, 0.0244f });
    set (*c_defaultSize, { 0.79f, 0.6678f, 0.16f, 0.0244f });
    set (*c_wavetableFolder, { 0.1688f, 0.5444f, 0.3912f, 0.0244f });
    set (*c_folderWTSelect, { 0.6088f, 0.5444f, 0.16f, 0.0244f });
    set (*c_wavFolder, { 0.1688f, 0.5965f, 0.3912f, 0.0244f });
    set (*c_folderWavSelect, { 0.6088f, 0.5965f, 0.16f, 0.0244f });
    set (*c_presetComments, { 0.1688f, 0.2713f, 0.7813f, 0.0244f });
    set (*c_presetCategoryCombo, { 0.1688f, 0.1096f, 0.1313f, 0.0261f });
    set (*c_uiThemeCombo, { 0.1688f, 0.7183f, 0.23f, 0.0261f });
    set (*c_WTmode, { 0.1688f, 0.8817f, 0.1313f, 0.0261f });
    set (*c_disableGFX, { 0.165f, 0.8174f, 0.0213f, 0.0296f });
    set (*c_uiFontSize, { 0.1688f, 0.7704f, 0.1313f, 0.0261f });
    set (*c_presetMPE, { 0.165f, 0.327f, 0.0213f, 0.0296f });
    set (*c_MPEmode, { 0.1688f, 0.9322f, 0.1313f, 0.0261f });
    set (*c_presetBendRange, { 0.1688f, 0.3756f, 0.075f, 0.0313f });
    // The value box is 28 x 20 at the design size and grows with the window like its font, which
    // would not fit the fixed box at large zoom. While the window is still being built it has no
    // size yet, and the pages are laid out for the stored one.
    const bool sized = editor != nullptr && editor->getWidth() > 0 && editor->getHeight() > 0;
    const int windowW = sized ? editor->getWidth() : processor->pluginWidth;
    const int windowH = sized ? editor->getHeight() : processor->pluginHeight;
    // Zoom is the window's size over the default size, one factor per axis, and 1 where the size
    // is not positive. The default sizes are divisors and must not be zero.
    const double zoomX = windowW > 0 ? windowW / (double) processor->pluginDefaultWidth : 1.0;
    const double zoomY = windowH > 0 ? windowH / (double) processor->pluginDefaultHeight : 1.0;
    // At a zoom of 1.125 the box comes to 31.5 x 22.5, which rounds half to even and gives 32 x
    // 22. The lower limit of 1 keeps a tiny window from asking for an empty box.
    const int boxW = juce::jmax (1, roundHalfEven (kBendRangeBoxWidth * zoomX));
    const int boxH = juce::jmax (1, roundHalfEven (kBendRangeBoxHeight * zoomY));
    if (c_presetBendRange->getTextBoxWidth() != boxW || c_presetBendRange->getTextBoxHeight() != boxH)
        c_presetBendRange->setTextBoxStyle (juce::Slider::TextBoxLeft, false, boxW, boxH);
    for (int i = 0; i < captions.size(); ++i)
        set (*captions[i], kCaptions[i].bounds);
    const int iconW = roundHalfEven (0.015 * W), iconH = roundHalfEven (0.0209 * H);
    // Sits one pixel in from the top and right edges: at 800 x 575 the icon is 12 x 12 and its
    // left edge is at 800 - 1 - 12 = 787.
    c_iconMaximizeEditor->setBounds (W - 1 - iconW, 1, iconW, iconH);
    // Has to follow the placing above, because the field fonts are computed from the fields' new
    // bounds.
    updateAll();
}

void QUOXPresetEditorComponent::lookAndFeelChanged()
{
    // Fonts and colours are pushed into the text fields and not looked up while painting, so a new
    // skin shows there only after updateAll has applied them again.
    updateAll();
    repaint();
}

// Copies the processor's state into the controls, never the other way. It runs from resized,
// lookAndFeelChanged and refreshMainFrame, so also in the middle of an edit made here; a handler
// must have stored its value first, or the old one comes back on show.
void QUOXPresetEditorComponent::updateAll()
{
    if (c_presetName == nullptr)
        return;
    const auto preset = processor->getCurrentPreset();
    // JUCE leaves a text field alone when the new text equals the old, so this does not move the
    // caret while the user types a name, although each keystroke can lead back here.
    c_presetName->setText (preset.name, juce::dontSendNotification);

    // The category shows the item of its two-letter code, matched ignoring case.
    c_presetCategoryCombo->setText (preset.category, juce::dontSendNotification);
    // A stored "BA" finds the item "BA Bass". If no item starts with the code, the box goes on
    // showing the category text set just above.
    const auto code = preset.category.substring (0, 2);
    for (int i = 0; i < c_presetCategoryCombo->getNumItems(); ++i)
        if (c_presetCategoryCombo->getItemText (i).startsWithIgnoreCase (code))
        {
            c_presetCategoryCombo->setSelectedItemIndex (i, juce::dontSendNotification);
            break;
        }

    // Showing a value sends no notification: a refresh never runs a handler, and so never
    // rewrites the settings file.
    showIndex (*c_uiThemeCombo, processor->skinIndex);
    showIndex (*c_uiFontSize, processor->uiFontSize);
    c_disableGFX->setToggleState (processor->disableOpenGLGFX, juce::dontSendNotification);
    showIndex (*c_WTmode, processor->engine.m_settingsObject.m_iWavetableFrequencyMode.load());
    showIndex (*c_MPEmode, processor->mpeMode);

    c_presetAuthor->setText (preset.author, juce::dontSendNotification);
    c_presetTag->setText (preset.tags, juce::dontSendNotification);
    c_presetComments->setText (preset.comments, juce::dontSendNotification);
    c_presetMPE->setToggleState (preset.mpePreset, juce::dontSendNotification);
    c_presetBendRange->setValue (preset.mpeBendRange, juce::dontSendNotification);

    c_presetFolder->setText (processor->presetRootFolder, juce::dontSendNotification);
    c_wavetableFolder->setText (processor->wavetableRootFolder, juce::dontSendNotification);
    c_wavFolder->setText (processor->wavRootFolder, juce::dontSendNotification);
    c_pluginWidth->setText (juce::String (processor->pluginWidth), juce::dontSendNotification);
    c_pluginHeight->setText (juce::String (processor->pluginHeight), juce::dontSendNotification);

    // The values are already on show by now; without a skin, just the fonts and colours stay as
    // they are.
    if (processor->lookAndFeels.isEmpty())
        return;
    auto& skin = processor->getCurrentLookAndFeel();
    for (auto* f : { c_presetTag.get(), c_presetAuthor.get(), c_presetComments.get(), c_presetName.get(), c_presetFolder.get(),
                     c_wavetableFolder.get(), c_wavFolder.get(), c_pluginWidth.get(), c_pluginHeight.get() })
    {
        // The height follows the field: the name field is 243 x 14 on an 800 x 575 page, so the
        // smaller of 199.26 and 16.8 wins, and a font scale of 1 gives 16.8. The width term
        // decides only for fields narrower than about one and a half times their height.
        const float height = juce::jmin (0.82f * (float) f->getWidth(), 1.2f * (float) f->getHeight()) * skin.fontScale;
        skin.textEditorFontHeight = height;
        const auto font = skin.boldFont.withHeight (juce::jlimit (0.1f, 10000.0f, height)).withHorizontalScale (1.0f).withExtraKerningFactor (0.0f);
        // The true argument also makes this the font for text typed later; the colour call below
        // does the same.
        f->applyFontToAllText (font, true);
        f->applyColourToAllText (skin.findThemeColour (6), true);
        f->setColour (juce::TextEditor::backgroundColourId, skin.findThemeColour (7));
    }
}

//==============================================================================
void QUOXPresetEditorComponent::refreshMainFrame()
{
    if (editor != nullptr && editor->mainFrame != nullptr)
        editor->mainFrame->updateAll();
    else
        updateAll();
}

void QUOXPresetEditorComponent::writeSettings()
{
    processor->writeSettingsToFile();
}

// The page's one way to the preset's data. The callers' lambdas capture locals, some by reference,
// so change must have run by the time this returns and must not be kept. refreshAll is set for the
// name, category and MPE values; author, tags and comments pass false and just raise the two
// flags.
void QUOXPresetEditorComponent::editPreset (const std::function<void (QUOXPresetElement&)>& change, bool refreshAll)
{
    processor->editCurrentPreset (change);
    processor->uiUpdateFlags[0] = true;
    processor->presetBrowserNeedsRefresh = true;
    if (refreshAll)
        refreshMainFrame();
}

// Runs on each text change, so the preset follows the typing without a confirm step. The folder
// and size fields report here too, but match no case and change nothing.
void QUOXPresetEditorComponent::textEditorTextChanged (juce::TextEditor& field)
{
    const auto text = field.getText();
    if (&field == c_presetName.get())
        editPreset ([&text] (QUOXPresetElement& p) {
            // A new name also clears the preset's ID, so the edited sound no longer goes by the ID
            // it had before. The other text edits keep it.
            p.name = text;
            p.presetID = {};
        }, true);
    else if (&field == c_presetAuthor.get())
        editPreset ([&text] (QUOXPresetElement& p) { p.author = text; }, false);
    else if (&field == c_presetTag.get())
        editPreset ([&text] (QUOXPresetElement& p) { p.tags = text; }, false);
    else if (&field == c_presetComments.get())
        editPreset ([&text] (QUOXPresetElement& p) { p.comments = text; }, false);
}

void QUOXPresetEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == c_iconMaximizeEditor.get())
    {
        if (editor != nullptr && editor->mainFrame != nullptr)
            editor->mainFrame->toggleMaximizedTabs();
    }
    else if (button == c_currentSize.get())
    {
        if (editor != nullptr && editor->mainFrame != nullptr)
            editor->mainFrame->selectSizeMenu();
    }
    else if (button == c_defaultSize.get())
    {
        // applyStoredSize is given no size, so the processor has to hold the new one before that
        // last step.
        processor->pluginWidth = processor->pluginDefaultWidth;
        processor->pluginHeight = processor->pluginDefaultHeight;
        c_pluginWidth->setText (juce::String (processor->pluginWidth), juce::sendNotification);
        c_pluginHeight->setText (juce::String (processor->pluginHeight), juce::sendNotification);
        writeSettings();
        if (editor != nullptr)
            editor->applyStoredSize();
    }
    else if (button == c_disableGFX.get())
    {
        // JUCE flips a toggle button before it calls its listeners, so this reads the new state.
        // The same holds for the MPE toggle below.
        processor->disableOpenGLGFX = c_disableGFX->getToggleState();
        writeSettings();
        refreshMainFrame();
        if (editor != nullptr)
            editor->repaint();
    }
    else if (button == c_presetMPE.get())
    {
        const bool on = c_presetMPE->getToggleState();
        editPreset ([on] (QUOXPresetElement& p) { p.mpePreset = on; }, true);
    }
    else if (button == c_folderSelect.get())
    {
        chooseFolder (*c_presetFolder, "Choose root folder for user presets. All subfolders will be scanned for .qmp files.");
    }
    else if (button == c_folderWTSelect.get())
    {
        chooseFolder (*c_wavetableFolder, "Choose root folder for wavetables. All subfolders will be scanned for .wav and .aif files.");
    }
    else if (button == c_folderWavSelect.get())
    {
        chooseFolder (*c_wavFolder, "Choose root folder for sample. All subfolders will be scanned for .wav and .aif files.");
    }
}

// Returns a reference into the processor, so applyChosenFolder can assign through it. Any field
// other than the wavetable and sample ones counts as the preset folder, so a new folder field
// needs its own case here.
juce::String& QUOXPresetEditorComponent::storedFolderFor (const juce::TextEditor& field) const
{
    if (&field == c_wavetableFolder.get())
        return processor->wavetableRootFolder;
    if (&field == c_wavFolder.get())
        return processor->wavRootFolder;
    return processor->presetRootFolder;
}

void QUOXPresetEditorComponent::chooseFolder (juce::TextEditor& field, const juce::String& title)
{
    // launchAsync returns while the dialog is still open, so the chooser lives in a member and not
    // on the stack; assigning a new one destroys the one before it. The first false selects JUCE's
    // own dialog instead of the system's.
    folderChooser = std::make_unique<juce::FileChooser> (title, juce::File (storedFolderFor (field)), "*.", false, false, nullptr);
    // The page can be deleted while the dialog is open. The SafePointers turn null in that case,
    // and the callback then does nothing.
    juce::Component::SafePointer<QUOXPresetEditorComponent> page (this);
    juce::Component::SafePointer<juce::TextEditor> target (&field);
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [page, target] (const juce::FileChooser& chooser) {
                                    if (page != nullptr && target != nullptr)
                                        page->applyChosenFolder (*target, chooser.getResult());
                                });
}

void QUOXPresetEditorComponent::applyChosenFolder (juce::TextEditor& field, const juce::File& chosen)
{
    // A reference, so the assignment below changes the processor, and the last line shows
    // whichever path then holds: the new one, or the old one after a refusal.
    auto& stored = storedFolderFor (field);
    // A cancelled dialog yields an empty file, and a path that is no folder is refused as well;
    // both leave the settings untouched.
    if (chosen.getFullPathName().isNotEmpty() && chosen.isDirectory())
    {
        const bool presets = &field == c_presetFolder.get();
        // The message box is asynchronous, so the steps below run on without waiting for it to be
        // closed.
        if (presets)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, {},
                                                    "Preset root folder changed and user presets are reloaded.", {},
                                                    c_folderSelect.get());
        stored = chosen.getFullPathName();
        writeSettings();
        // The new folder is walked in the background: even "/" as folder never holds up the editor.
        if (presets)
            processor->rescanPresetsInBackground();
    }
    field.setText (stored, juce::dontSendNotification);
}

void QUOXPresetEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == c_presetCategoryCombo.get())
    {
        // "BA Bass" is stored as "BA"; updateAll finds the full item again from that code.
        const auto code = c_presetCategoryCombo->getText().substring (0, 2);
        editPreset ([&code] (QUOXPresetElement& p) { p.category = code; }, true);
    }
    else if (box == c_uiThemeCombo.get())
    {
        const int index = c_uiThemeCombo->getSelectedItemIndex();
        if (index < 0 || editor == nullptr)
            return;
        editor->setSkin (index);
        writeSettings();
        refreshMainFrame();
        if (editor->mainFrame != nullptr)
            editor->mainFrame->repaint();
    }
    else if (box == c_WTmode.get())
    {
        const int index = c_WTmode->getSelectedItemIndex();
        if (index >= 0)
            processor->setWavetableFrequencyMode (index);
        writeSettings();
    }
    else if (box == c_uiFontSize.get())
    {
        processor->uiFontSize = c_uiFontSize->getSelectedItemIndex();
        // The size goes to every skin in the list, not just the current one, so a later change of
        // skin keeps it.
        for (auto* skin : processor->lookAndFeels)
            skin->applyFontSize (processor->uiFontSize);
        processor->presetChanged = true;
        processor->requestAllUIUpdates();
        writeSettings();
    }
    else if (box == c_MPEmode.get())
    {
        // No selection gives -1, which the limit turns into 0, "From preset". The value is held
        // twice: updateAll shows the processor's copy and the engine's settings object has its
        // own, so both must be set together.
        processor->mpeMode = juce::jlimit (0, 2, c_MPEmode->getSelectedItemIndex());
        processor->engine.m_settingsObject.m_iMPEMode = processor->mpeMode;
        writeSettings();
    }
}

void QUOXPresetEditorComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider != c_presetBendRange.get())
        return;
    const int range = (int) c_presetBendRange->getValue();
    // The refresh that follows sets the slider again without notification, so it does not call
    // this handler in a loop.
    editPreset ([range] (QUOXPresetElement& p) { p.mpeBendRange = range; }, true);
}
