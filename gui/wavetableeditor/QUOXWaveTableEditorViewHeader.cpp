/*
 * Builds, binds, paints and lays out the editor's toolbar. The constructor creates the controls
 * through small factory lambdas, registers the controller as listener for the knobs, buttons, zoom
 * control and name field, and binds the host parameter by component name. Clicks and knob moves
 * therefore go straight to the controller, whereas the option lists report here, where the grid,
 * draw and bin choices are stored in the processor and the view concerned is refreshed. Layout and
 * painting work from proportions of the present size, rounded to whole pixels.
 */
#include "gui/wavetableeditor/QUOXWaveTableEditorViewHeader.h"

#include "gui/controls/QUOXComboBox.h"
#include "gui/controls/QUOXControlServices.h"
#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/controls/QUOXSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXAudioProcessorEditor.h"
#include "gui/shell/QUOXLayoutRounding.h"
#include "gui/shell/QUOXMaximizeIcon.h"
#include "gui/wavetableeditor/QUOXFittedComboBox.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorComponent.h"
#include "gui/wavetableeditor/QUOXWaveTableEditorIcons.h"
#include "gui/wavetableviews/QUOXFreqDomainViewport.h"
#include "gui/wavetableviews/QUOXOscilloscope.h"
#include "processor/QUOXAudioProcessor.h"

namespace Icons = QUOXWaveTableEditorIcons;

namespace
{
// W x p and H x p are formed in single precision and rounded to the nearest integer, halves to even.
int scaled (int size, float proportion)
{
    // A size of 40 at 0.3125 gives 12.5 and so 12, while 120 gives 37.5 and so 38. Layout and
    // painting both go through this function, so painted areas and child bounds land on the same
    // pixels.
    return roundHalfEven ((float) size * proportion);
}

// One caption's text and its bounds as proportions of the toolbar. The constructor reads the text
// and justification, and resized reads the bounds, both by the row's index.
struct CaptionRow
{
    const char* text;
    juce::Justification justification;
    float x, y, w, h;
};

// The knob captions share one row and one width. At 800 x 96 a caption box is 62 wide while the
// knobs stand 38 apart, so neighbouring boxes overlap; the centred text is what keeps each caption
// under its knob. LEVEL spans 123 to 185, centre 154, and its knob spans 136 to 173.
constexpr float kCaptionH = 0.125f;
constexpr float kKnobCaptionY = 0.5938f, kKnobCaptionW = 0.0775f;
constexpr float kOscCaptionW = 0.0788f;

// The plain captions, in their order of creation.
const CaptionRow kCaptions[] = {
    { "OSC D\n", juce::Justification::centredLeft, 0.1013f, 0.5313f, kOscCaptionW, kCaptionH },
    { "OSC C", juce::Justification::centredLeft, 0.1013f, 0.3333f, kOscCaptionW, kCaptionH },
    { "OSC A", juce::Justification::centredLeft, 0.0238f, 0.3333f, kOscCaptionW, kCaptionH },
    { "OSC B", juce::Justification::centredLeft, 0.0238f, 0.5313f, kOscCaptionW, kCaptionH },
    { "LEVEL", juce::Justification::centred, 0.1537f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "PHASE", juce::Justification::centred, 0.2013f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "FREQ", juce::Justification::centred, 0.2475f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "BITS", juce::Justification::centred, 0.34f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "OFFSET", juce::Justification::centred, 0.3887f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "SMOOTH", juce::Justification::centred, 0.5313f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "CLEAN", juce::Justification::centred, 0.5825f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "TABLE", juce::Justification::centredRight, 0.1437f, 0.0625f, 0.09f, kCaptionH },
    { "FMOD", juce::Justification::centred, 0.295f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "BEND", juce::Justification::centred, 0.4375f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "BLOAT", juce::Justification::centred, 0.4825f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "CNECT", juce::Justification::centred, 0.63f, kKnobCaptionY, kKnobCaptionW, kCaptionH },
    { "SOLO", juce::Justification::centredLeft, 0.9275f, 0.0625f, 0.0775f, kCaptionH },
    { "SNAP", juce::Justification::centredLeft, 0.5025f, 0.0625f, 0.0775f, kCaptionH },
    { "STRETCH", juce::Justification::centredLeft, 0.5663f, 0.0625f, 0.0775f, kCaptionH },
};

// The font height is fixed at 11 and does not follow the toolbar's size, unlike the label's
// bounds. The three false arguments rule out editing by single click, by double click and on loss
// of focus.
void styleLabel (juce::Label& label, juce::Justification justification, juce::Colour textColour)
{
    label.setFont (juce::Font ("Code Pro Demo", 11.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

// Selects the item at an index with a change notification; no item there selects nothing.
void selectIndex (juce::ComboBox& list, int index)
{
    // Id 0 is JUCE's value for no selection, which is why item ids start at 1. The notification is
    // asynchronous, so comboBoxChanged runs later from the message loop and reads whichever item
    // is selected by then.
    list.setSelectedId (juce::isPositiveAndBelow (index, list.getNumItems()) ? list.getItemId (index) : 0, juce::sendNotificationAsync);
}
} // namespace

// The order of creation is also the order of the children, with later ones lying on top where
// bounds overlap. Listeners for the knobs are attached only after their ranges, start values and
// skews are set, so that setup does not reach the controller as edits. Both the processor and the
// controller may be null as far as the checks here go; without a controller no listener is
// registered for it.
QUOXWaveTableEditorViewHeader::QUOXWaveTableEditorViewHeader (QUOXAudioProcessorEditor* editorToUse, QUOXAudioProcessor* processorToUse,
                                                              QUOXWaveTableEditorComponent* controllerToUse)
    : editor (editorToUse),
      processor (processorToUse),
      controller (controllerToUse)
{
    int nextCaption = 0;
    // Each call uses up the next row of kCaptions, so the calls below must stay in the same order
    // and number as the rows. The first four calls make OSC D, OSC C, OSC A and OSC B; the fifth
    // makes LEVEL.
    auto caption = [this, &nextCaption] {
        const auto& row = kCaptions[nextCaption++];
        auto* label = captions.add (new juce::Label ("new label", row.text));
        addAndMakeVisible (*label);
        styleLabel (*label, row.justification, juce::Colour (0xffe2e2e2));
    };
    // A rotary knob with no text box, attached to the header but not yet to the processor or the
    // controller; the loop over the knobs further down does that.
    auto knob = [this] (const char* name, const char* tooltip, double low, double high, double step) {
        auto k = std::make_unique<QUOXSlider> (name);
        addAndMakeVisible (*k);
        k->setTooltip (tooltip);
        k->setRange (low, high, step);
        k->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        k->setTextBoxStyle (juce::Slider::NoTextBox, false, 30, 14);
        k->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffc9c9c9));
        k->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
        k->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));
        // Starts at 0 unless the whole range lies above it. c_Phase, from -100 to 100, starts in
        // the middle at 0, and c_bitDepth, from 1 to 32, starts at 1.
        k->setValue (low > 0.0 ? low : 0.0, juce::dontSendNotification);
        return k;
    };
    auto bankSwitch = [this] (const char* name, int connectedEdges) {
        auto s = std::make_unique<juce::ToggleButton> (name);
        addAndMakeVisible (*s);
        s->setButtonText ({});
        // The shared group id makes the four switches exclusive: turning one on turns the others
        // off. JUCE applies this among children of the same parent, so the switches have to stay
        // direct children of the header.
        s->setRadioGroupId (11);
        s->setConnectedEdges (connectedEdges);
        return s;
    };
    // Unlike the bank switches, these toggles belong to no radio group and switch independently of
    // each other.
    auto toggle = [this] (const char* name, const char* tooltip) {
        auto s = std::make_unique<juce::ToggleButton> (name);
        addAndMakeVisible (*s);
        s->setTooltip (tooltip);
        s->setButtonText ({});
        return s;
    };
    auto icon = [this] (const char* name, const Icons::Icon& image, const char* tooltip) {
        auto b = std::make_unique<QUOXDrawableButton> (name, image.data, image.bytes, tooltip);
        addAndMakeVisible (*b);
        b->setName (name);
        return b;
    };
    auto list = [this] (const char* name, const char* tooltip, const juce::StringArray& items) {
        auto l = std::make_unique<QUOXFittedComboBox> (name);
        addAndMakeVisible (*l);
        l->setExplicitFocusOrder (1);
        l->setEditableText (false);
        l->setJustificationType (juce::Justification::centredLeft);
        l->setTextWhenNothingSelected ({});
        l->setTextWhenNoChoicesAvailable ("(no choices)");
        l->setTooltip (tooltip);
        // Ids run from 1 in list order, so an item's index is its id minus 1. The grid, draw, bin
        // and bin edit lists have that index stored in the processor, so reordering or inserting
        // items changes what a stored value means.
        l->addItemList (items, 1);
        // The header listens to its lists itself; the controller is not registered with them here.
        l->addListener (this);
        return l;
    };
    auto textButton = [this] (const char* name, const char* text, const char* tooltip) {
        auto b = std::make_unique<juce::TextButton> (name);
        addAndMakeVisible (*b);
        b->setButtonText (text);
        b->setTooltip (tooltip);
        return b;
    };

    caption();
    caption();
    caption();
    caption();
    c_Phase = knob ("c_Phase", "Change phase of selection", -100.0, 100.0, 0.001);
    caption();
    caption();
    c_Freq = knob ("c_Freq", "Change frequency of selection", -4.0, 4.0, 0.001);
    caption();
    c_Offset = knob ("c_Offset", "Change DC offset of selection", -100.0, 100.0, 0.001);
    c_bitDepth = knob ("c_bitDepth", "Change bit depth of selection", 1.0, 32.0, 1.0);
    caption();
    caption();
    c_Smooth = knob ("c_Smooth", "Smooth selection", 0.0, 100.0, 0.001);
    caption();
    c_Clean = knob ("c_Clean", "Clean selection (start and end of cycle)", 0.0, 100.0, 0.001);
    caption();
    c_oscA = bankSwitch ("c_oscA", juce::Button::ConnectedOnBottom);
    c_oscB = bankSwitch ("c_oscB", juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    c_oscC = bankSwitch ("c_oscC", juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    c_oscD = bankSwitch ("c_oscD", juce::Button::ConnectedOnTop);

    // The "m_" name is functional: the binding loop below picks the control by this prefix and
    // passes the full name to bindParameter.
    m_iWTEditorZoom = std::make_unique<QUOXParameterSlider> ("m_iWTEditorZoom");
    addAndMakeVisible (*m_iWTEditorZoom);
    m_iWTEditorZoom->setTooltip ("Zoom frequency domain display");
    m_iWTEditorZoom->setExplicitFocusOrder (1);
    m_iWTEditorZoom->setRange (1.0, 16.0, 1.0);
    m_iWTEditorZoom->setSliderStyle (juce::Slider::IncDecButtons);
    m_iWTEditorZoom->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 28, 20);

    c_wtName = std::make_unique<juce::TextEditor> ("c_wtName ");
    addAndMakeVisible (*c_wtName);
    c_wtName->setMultiLine (false, false);
    c_wtName->setReturnKeyStartsNewLine (false);
    c_wtName->setReadOnly (false);
    c_wtName->setScrollbarsShown (false);
    c_wtName->setCaretVisible (true);
    c_wtName->setPopupMenuEnabled (true);
    c_wtName->setText ({}, false);

    caption();
    c_FreqMod = knob ("c_FreqMod", "Frequency modulation of selection", 0.0, 20.0, 0.001);
    caption();
    c_genMax = knob ("c_genMax", "Maximum modulation value of generation", 0.0, 100.0, 0.001);
    c_Bend = knob ("c_Bend", "Bend selection", -100.0, 100.0, 0.001);
    caption();
    c_Bloat = knob ("c_Bloat", "Inflate selection", -100.0, 100.0, 0.001);
    caption();
    c_Level = knob ("c_Level", "Change level of selection", -100.0, 100.0, 0.01);

    c_iconSelectAll = icon ("c_iconSelectAll", Icons::selectAll, "Select all positions and whole wavetable");
    c_iconAddPos = icon ("c_iconAddPos", Icons::addPosition, "Add position after selected position");
    c_iconDelPos = icon ("c_iconDelPos", Icons::deletePositions, "Delete multiselected positions");
    c_iconPaste = icon ("c_iconPaste", Icons::paste, "Insert multiselected positions");
    c_iconDuplicate = icon ("c_iconDuplicate", Icons::duplicate, "Duplicate multiselected positions");
    c_iconThinOut = icon ("c_iconThinOut", Icons::thinOut, "Delete even positions in  multiselection");
    c_iconNormalize = icon ("c_iconNormalize", Icons::normalize, "Normalize selected positions");
    c_iconCopy = icon ("c_iconCopy", Icons::copy, "Copy multiselected positions");
    c_iconSine = icon ("c_iconSine", Icons::sine, "Initialize  selection of position with sine wave");
    c_iconHalfSine = icon ("c_iconHalfSine", Icons::halfSine, "Initialize  selection of position with half (upper) sine wave");
    c_iconTriangle = icon ("c_iconTriangle", Icons::triangle, "Initialize  selection of position with triangle wave");
    c_iconZeros = icon ("c_iconZeros", Icons::zeros, "Initialize selection of position with zeros");
    c_iconSaw = icon ("c_iconSaw", Icons::saw, "Initialize  selection of position with sawtooth wave");
    c_iconSquare = icon ("c_iconSquare", Icons::square, "Initialize  selection of position with square / pulse wave");
    c_iconRamp = icon ("c_iconRamp", Icons::ramp, "Initialize  selection of position with ramp");
    c_iconRandom = icon ("c_iconRandom", Icons::random, "Initialize  selection of position with random wave");
    c_iconSinc = icon ("c_iconSinc", Icons::sinc, "Initialize  selection of position with sinc wave");
    c_iconReverse = icon ("c_iconReverse", Icons::reverse, "Reverse selection of position");
    c_iconInvert = icon ("c_iconInvert", Icons::invert, "Invert selection of position");
    c_iconClearWT = icon ("c_iconClearWT", Icons::clearTable, "Clear wavetable");
    c_iconLoadWT = icon ("c_iconLoadWT", Icons::loadTable, "Load wavetable");
    // The tooltips of the two connector buttons double as the item texts of the connector menu, so
    // a change of wording shows up in both places.
    c_iconArcConnect = icon ("c_iconArcConnect", Icons::arcConnect,
                             "Draw arc from first value of selection to last value of selection in postion");
    c_iconRampConnect = icon ("c_iconRampConnect", Icons::rampConnect,
                              "Draw ramp from first value of selection to last value of selection in postion");
    c_iconSave = icon ("c_iconSave", Icons::save, "Save wavetable to file");

    // comboBoxChanged stores nothing for this list or for c_generationOptions; their selection
    // simply stays in the control until the matching button is pressed.
    c_applyOptions = list ("c_applyOptions", "Option that shall be applied from begin to end of multi selection",
                           { "Interpolation", "Amplitude Modulation", "Mix In", "Convolution", "Time > Frequency", "Frequency > Time",
                             "Normalize (Table)", "Normalize (Each)" });
    c_generationOptions = list ("c_generationOptions", "Option that shall be generated",
                                { "HardSync", "Pulse Mod (PWM)", "Frequency Mod (FM)", "Bloat", "Bend", "Formants (Male)",
                                  "Formants (Female)", "Harmonic Morph", "Harmonic Reduce", "Highpass Filter", "Lowpass Filter",
                                  "Lowpass Soft", "Bandpass Filter", "Pulse Filter", "Comb Filter" });
    c_iconApply = icon ("c_iconApply", Icons::apply, "Apply option from begin to end of multi selection");
    c_iconGenerate = icon ("c_iconGenerate", Icons::generate, "Generate wavetable per option based on selected single cycle");
    c_Connect = knob ("c_Connect", "Connect start value of selection with end value of selection with arc or ramp ", -100.0, 100.0, 0.001);
    caption();
    c_applyMax = knob ("c_applyMax", "Maximum modulation value for applied modulation", 0.0, 100.0, 0.001);
    c_WTableNext = textButton ("c_WTableNext", ">", "Load next wavetable");
    c_WTablePrevious = textButton ("c_WTablePrevious", "<", "Load previous wavetable");
    caption();
    c_soloSelection = toggle ("c_soloSelection", "Only play the selected wavetable positions in oscillator");
    // The index is what gets stored: "No Grid" is 0, "4x4" is 1 and "128x128" is 6.
    c_gridMode = list ("c_gridMode", "Grid mode in wavetable editor", { "No Grid", "4x4", "8x8", "16x16", "32x32", "64x64", "128x128" });
    c_drawMode = list ("c_drawMode", "Draw mode in wavetable editor", { "Select", "Line/Arc", "Draw" });
    c_binMode = list ("c_binMode", "Bin mode for editing frequency domain", { "Clip", "Normalize" });
    // Six entries, so the indices run from 0 to 5. comboBoxChanged clamps to exactly that range,
    // and to 0 and 1 for the two entries of c_binMode; a new entry needs its limit raised there as
    // well.
    c_binEditMode = list ("c_binEditMode", "Bin edit mode for editing frequency domain",
                          { "SingleBin", "Every2nd", "Every3rd", "Pile", "DragShift", "DragStretch" });
    c_iconSampleHold = icon ("c_iconSampleHold", Icons::sampleHold, "Initialize  selection of position with sample and hold wave");

    // Shows a dash until the position strip first renders. The view's callback holds a raw pointer
    // to this label, so the label must not be replaced while the strip exists.
    c_positionLabel = std::make_unique<juce::Label> ("c_positionLabel", "-");
    addAndMakeVisible (*c_positionLabel);
    styleLabel (*c_positionLabel, juce::Justification::centred, juce::Colour (0xffa4a4a4));

    caption();
    c_iconMaximize = std::make_unique<QUOXDrawableButton> ("c_iconMaximize", QUOXMaximizeIcon::svg, QUOXMaximizeIcon::svgBytes, "Maximize area");
    addAndMakeVisible (*c_iconMaximize);
    // This replaces the name given to the constructor, so the component is found as
    // "c_iconMaximizeEditor", not under its member name.
    c_iconMaximize->setName ("c_iconMaximizeEditor");
    c_snap = toggle ("c_snap", "Snap editor functions to zero crossings");
    c_stretch = toggle ("c_stretch", "Stretch editor functions to zero crossings");
    caption();
    c_iconRecordWT = icon ("c_iconRecordWT", Icons::record, "Record single cycle changes into wavetable");
    // Catches, in debug builds, a caption() call added or removed without its table row. All 19
    // rows have to be used, because resized pairs labels and rows by index.
    jassert (nextCaption == (int) std::size (kCaptions));

    // createFromImageData returns null for data it cannot turn into a drawable, so paint tests the
    // pointer before drawing.
    zoomIcon = juce::Drawable::createFromImageData (Icons::zoom.data, (size_t) Icons::zoom.bytes);

    m_iWTEditorZoom->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    m_iWTEditorZoom->setTextBoxIsEditable (true);

    if (controller != nullptr)
    {
        m_iWTEditorZoom->addListener (controller);
        // The record button and the four bank switches are skipped here and registered further
        // down, the record button once it has its processor. Together the two passes cover
        // everything getButtons returns.
        for (auto* button : getButtons())
            if (button != c_iconRecordWT.get() && button != c_oscA.get() && button != c_oscB.get() && button != c_oscC.get()
                && button != c_oscD.get())
                button->addListener (controller);
    }

    // The host parameters among the children, by their "m_" names (here only the zoom control).
    for (auto* child : juce::Array<juce::Component*> (getChildren()))
    {
        // The loop walks a copy of the child list, so it is not disturbed if binding alters the
        // header's children.
        if (! child->getName().startsWith ("m_"))
            continue;
        if (auto* slider = dynamic_cast<QUOXParameterSlider*> (child))
        {
            // The processor is set before binding because bindParameter itself is given nothing
            // but the name. The two branches below keep the same order.
            slider->processor = processor;
            slider->bindParameter (child->getName());
        }
        else if (auto* box = dynamic_cast<QUOXParameterComboBox*> (child))
        {
            box->processor = processor;
            box->bindParameter (child->getName());
        }
        else if (auto* button = dynamic_cast<QUOXParameterButton*> (child))
        {
            button->processor = processor;
            button->bindParameter (child->getName());
        }
    }

    // A skew below 1 gives the low values more of the knob's travel. With 0.42, half the travel is
    // 0.5 to the power 1 / 0.42, about 0.19, so the knob reads about 19 out of 100 there. The
    // false keeps the skew one-sided instead of mirrored about the centre.
    for (auto* k : { c_genMax.get(), c_applyMax.get() })
    {
        k->setDefaultValue (100.0f);
        k->setSkewFactor (0.42, false);
    }
    c_bitDepth->setDefaultValue (32.0f);
    // The curve is steeper here: half the travel gives 1 + 31 x 0.043, about 2.3, which the step
    // of 1 snaps to 2. The low bit depths thus take up more than half of the knob's travel.
    c_bitDepth->setSkewFactor (0.22, false);

    if (auto* skin = QUOXControlServices::currentSkin (processor))
        c_wtName->applyFontToAllText (skin->boldFont.withHeight (c_wtName->getFont().getHeight()), true);
    if (controller != nullptr)
        c_wtName->addListener (controller);
    c_wtName->setComponentID ("textEditor");
    // The font is worked out again after every change of the text. Applying a font does not count
    // as a text change in JUCE, so the callback does not set itself off.
    c_wtName->onTextChange = [this] { updateNameFieldFont(); };

    // The eleven knobs of getEditSliders plus the two modulation limits, c_genMax and c_applyMax.
    // A new knob has to be added here to get its processor and to reach the controller.
    for (auto* k : { c_genMax.get(), c_applyMax.get(), c_Bend.get(), c_Bloat.get(), c_Phase.get(), c_Level.get(), c_Freq.get(),
                     c_FreqMod.get(), c_bitDepth.get(), c_Offset.get(), c_Smooth.get(), c_Clean.get(), c_Connect.get() })
    {
        k->processor = processor;
        if (controller != nullptr)
            k->addListener (controller);
    }
    c_iconRecordWT->processor = processor;
    // The casts give the braced list a single element type, as it mixes drawable buttons and
    // toggle buttons.
    if (controller != nullptr)
        for (auto* b : { (juce::Button*) c_iconRecordWT.get(), (juce::Button*) c_oscA.get(), (juce::Button*) c_oscB.get(),
                         (juce::Button*) c_oscC.get(), (juce::Button*) c_oscD.get() })
            b->addListener (controller);

    // Every list starts on its first entry. The resulting comboBoxChanged calls arrive after the
    // constructor has returned, and if another entry has been selected by then, they pick up that
    // one instead of index 0.
    for (auto* l : { c_applyOptions.get(), c_generationOptions.get(), c_gridMode.get(), c_binMode.get(), c_binEditMode.get(), c_drawMode.get() })
        selectIndex (*l, 0);

    // The twelve waveform buttons get the opener as an extra mouse listener, which leaves their
    // normal click handling in place. The false limits it to events on the button itself, leaving
    // out those of nested children.
    for (auto* b : { c_iconZeros.get(), c_iconSine.get(), c_iconHalfSine.get(), c_iconSinc.get(), c_iconSampleHold.get(),
                     c_iconSquare.get(), c_iconSaw.get(), c_iconTriangle.get(), c_iconRamp.get(), c_iconRandom.get(),
                     c_iconInvert.get(), c_iconReverse.get() })
        b->addMouseListener (&connectorMenuOpener, false);

    setOpaque (true);
    // Runs resized at once, which uses nearly every control, so it has to come after all of them
    // have been created.
    setSize (800, 96);
    // The synchronous notification makes the controller handle a click on c_oscA before this
    // constructor returns. At that moment the view has not yet stored the header in
    // c_editorHeaderComponent, so the handler cannot reach the header through that member.
    c_oscA->setToggleState (true, juce::sendNotificationSync);
}

QUOXWaveTableEditorViewHeader::~QUOXWaveTableEditorViewHeader()
{
    // Done first, while the children still exist: dropping a look and feel that was set calls
    // lookAndFeelChanged, which works on c_wtName.
    setLookAndFeel (nullptr);
    // Components keep mouse listeners as raw pointers, so the opener is taken off before it is
    // destroyed with the header. Going over all children is simpler than repeating the list of
    // twelve, and removing a listener that was never added does nothing.
    for (auto* c : getChildren())
        c->removeMouseListener (&connectorMenuOpener);
    // The name field outlives nothing it calls back into.
    c_wtName->onTextChange = nullptr;
}

// Reacts only to the popup-menu click, such as the right button; other clicks are left to the
// button. The clicked button becomes the target the menu is placed against.
void QUOXWaveTableEditorViewHeader::ConnectorMenuOpener::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && e.eventComponent != nullptr)
        header.showConnectorMenu (*e.eventComponent);
}

// Opens the menu without blocking and returns at once; the choice arrives later in the callback.
// The header may be destroyed while the menu is open, so the callback holds a SafePointer and does
// nothing if the header has gone.
void QUOXWaveTableEditorViewHeader::showConnectorMenu (juce::Component& target)
{
    juce::PopupMenu menu;
    if (auto* skin = QUOXControlServices::currentSkin (processor))
        menu.setLookAndFeel (skin);
    menu.addItem (1, c_iconArcConnect->getTooltip());
    menu.addItem (2, c_iconRampConnect->getTooltip());
    juce::Component::SafePointer<QUOXWaveTableEditorViewHeader> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), [safeThis] (int itemId) {
        if (auto* header = safeThis.getComponent())
            header->handleConnectorMenuResult (itemId);
    });
}

// The ids are those given in showConnectorMenu. Dismissing the menu yields 0, which matches
// neither branch. triggerClick sends the choice along the button's normal click path, so the
// controller handles it like a press, even though these two buttons are placed beyond the
// toolbar's edge.
void QUOXWaveTableEditorViewHeader::handleConnectorMenuResult (int itemId)
{
    if (itemId == 1)
        c_iconArcConnect->triggerClick();
    else if (itemId == 2)
        c_iconRampConnect->triggerClick();
}

// The knobs that act on the selection. c_genMax and c_applyMax are left out because they set
// limits for the generate and apply functions, so code that goes through this list does not touch
// them.
juce::Array<QUOXSlider*> QUOXWaveTableEditorViewHeader::getEditSliders() const
{
    return { c_bitDepth.get(), c_Bend.get(), c_Bloat.get(), c_Clean.get(), c_Smooth.get(), c_Offset.get(),
             c_Freq.get(), c_FreqMod.get(), c_Level.get(), c_Phase.get(), c_Connect.get() };
}

// The constructor registers the controller through this list, so a button missing here gets no
// controller listener unless it is added separately, and the toolbar shows it without its click
// having any effect there.
juce::Array<juce::Button*> QUOXWaveTableEditorViewHeader::getButtons() const
{
    return { c_iconSave.get(), c_iconSelectAll.get(), c_iconAddPos.get(), c_iconDelPos.get(), c_iconCopy.get(),
             c_iconPaste.get(), c_iconDuplicate.get(), c_iconThinOut.get(), c_iconNormalize.get(), c_iconLoadWT.get(),
             c_iconClearWT.get(), c_iconSine.get(), c_iconHalfSine.get(), c_iconTriangle.get(), c_iconZeros.get(),
             c_iconSaw.get(), c_iconSquare.get(), c_iconRamp.get(), c_iconRandom.get(), c_iconSinc.get(),
             c_iconReverse.get(), c_iconInvert.get(), c_iconArcConnect.get(), c_iconRampConnect.get(), c_iconSampleHold.get(),
             c_iconApply.get(), c_iconGenerate.get(), c_iconMaximize.get(), c_WTablePrevious.get(), c_WTableNext.get(),
             c_soloSelection.get(), c_snap.get(), c_stretch.get(), c_iconRecordWT.get(), c_oscA.get(), c_oscB.get(),
             c_oscC.get(), c_oscD.get() };
}

// Finds the processor field that belongs to the list, stores the index, refreshes the view that
// depends on it and saves the settings if the value is new. Choosing "8x8" in c_gridMode, for
// example, gives index 2, puts 2 into wtEditorGridMode and updates the single-cycle view; the
// settings are written only if the field held something other than 2.
void QUOXWaveTableEditorViewHeader::comboBoxChanged (juce::ComboBox* changed)
{
    if (processor == nullptr || changed == nullptr)
        return;
    const int index = changed->getSelectedItemIndex();
    int* field = nullptr;
    int value = index;
    if (changed == c_gridMode.get())
        field = &processor->wtEditorGridMode;
    else if (changed == c_drawMode.get())
        field = &processor->wtEditorDrawMode;
    else if (changed == c_binMode.get())
    {
        field = &processor->wtEditorBinMode;
        // The index is -1 when nothing is selected; the clamp turns that into 0, the first entry.
        // The bin edit mode below is treated the same way with its own upper limit.
        value = juce::jlimit (0, 1, index);
    }
    else if (changed == c_binEditMode.get())
    {
        field = &processor->wtEditorBinEditMode;
        value = juce::jlimit (0, 5, index);
    }
    if (field == nullptr)
        return; // the apply and generate choices are read when their button fires

    // The lists also report the selections the page shows from the settings: only a choice that
    // changes a value is written, so opening the page writes no settings file.
    const bool valueChanged = *field != value;
    *field = value;
    // The grid and draw modes concern the single-cycle view, the two bin modes the
    // frequency-domain view. The refresh runs even when the value is unchanged, as only the saving
    // depends on valueChanged. The controller's view pointers are tested because they can be null.
    const bool isCycleViewMode = changed == c_gridMode.get() || changed == c_drawMode.get();
    if (controller != nullptr)
    {
        if (isCycleViewMode && controller->c_editorOscilloscope != nullptr)
            controller->c_editorOscilloscope->updateContent (true);
        else if (! isCycleViewMode && controller->freqDomainViewport != nullptr)
            controller->freqDomainViewport->updateContent (true);
    }
    if (valueChanged)
        processor->writeSettingsToFileAsync();
}

void QUOXWaveTableEditorViewHeader::updateNameFieldFont()
{
    if (c_wtName == nullptr)
        return;
    // The font depends on the field's present size, so resized calls this only after placing the
    // field. Horizontal scale and kerning are set to neutral values, whatever the supplied font
    // carries.
    const auto font = QUOXControlServices::typeInFont (processor, c_wtName->getWidth(), c_wtName->getHeight());
    c_wtName->applyFontToAllText (font.withHorizontalScale (1.0f).withExtraKerningFactor (0.0f), true);
}

void QUOXWaveTableEditorViewHeader::lookAndFeelChanged()
{
    updateNameFieldFont();
    if (auto* skin = QUOXControlServices::currentSkin (processor))
    {
        // Text already in a JUCE text editor keeps the colour it was entered with, so it is
        // recoloured explicitly; setting textColourId alone would affect only text added later.
        c_wtName->applyColourToAllText (skin->findThemeColour (6), true);
        c_wtName->setColour (juce::TextEditor::textColourId, skin->findThemeColour (6));
        c_wtName->setColour (juce::TextEditor::backgroundColourId, skin->findThemeColour (7));
    }
}

void QUOXWaveTableEditorViewHeader::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // Returns whole pixels as floats, since the gradient and rectangle calls take floats but
    // should line up with the children that resized places.
    auto PW = [W] (float p) { return (float) scaled (W, p); };
    auto PH = [H] (float p) { return (float) scaled (H, p); };
    auto colour = [this] (int id) { return QUOXControlServices::skinColour (processor, id, juce::Colour (0xff323e44)); };

    // The header is declared opaque, so it has to cover its whole area itself. The solid fill also
    // serves as a base in case a theme colour is translucent. The same shade is the fallback when
    // no skin colour is available.
    g.fillAll (juce::Colour (0xff323e44));
    g.setGradientFill (juce::ColourGradient (colour (82), PW (-0.04f), PH (-0.0154f), colour (83), PW (0.9467f), PH (1.0615f), false));
    g.fillRect (0, 0, W, H);
    // A band behind the knob captions. At 800 x 96 it covers x 136 to 560 and y 56 to 68, while
    // its gradient runs only from x 56 to 456; beyond that the end colour continues.
    g.setGradientFill (juce::ColourGradient (colour (59), PW (0.07f), PH (0.0974f), colour (60), PW (0.57f), PH (0.1252f), false));
    g.fillRect (PW (0.17f), PH (0.5833f), PW (0.53f), PH (0.125f));
    g.setColour (juce::Colours::black);
    // At 800 x 96 the icon fills a box 12 x 17 at (720, 74), just left of the zoom control, which
    // starts at 736.
    if (zoomIcon != nullptr)
        zoomIcon->drawWithin (g, { PW (0.9f), PH (0.77f), PW (0.015f), PH (0.1771f) }, juce::RectanglePlacement::centred, 1.0f);
}

// Position and size are rounded separately, so rounding errors do not add up along a row, though
// neighbours may gain or lose a pixel between them. Groups that must touch, such as the file
// buttons and the waveform grid, are therefore placed by multiples of one rounded width instead.
void QUOXWaveTableEditorViewHeader::resized()
{
    const int W = getWidth(), H = getHeight();
    auto PW = [W] (float p) { return scaled (W, p); };
    auto PH = [H] (float p) { return scaled (H, p); };
    auto place = [&] (juce::Component* c, float x, float y, float w, float h) { c->setBounds (PW (x), PH (y), PW (w), PH (h)); };

    // Relies on the labels having been created in table order, which the caption lambda ensures.
    for (int i = 0; i < captions.size(); ++i)
        place (captions[i], kCaptions[i].x, kCaptions[i].y, kCaptions[i].w, kCaptions[i].h);

    // The eleven editing knobs in one row.
    const std::pair<QUOXSlider*, float> knobs[] = { { c_Level.get(), 0.17f },     { c_Phase.get(), 0.2175f },  { c_Freq.get(), 0.265f },
                                                    { c_FreqMod.get(), 0.3113f }, { c_bitDepth.get(), 0.3588f }, { c_Offset.get(), 0.4063f },
                                                    { c_Bend.get(), 0.4537f },    { c_Bloat.get(), 0.5012f },  { c_Smooth.get(), 0.5475f },
                                                    { c_Clean.get(), 0.595f },    { c_Connect.get(), 0.6425f } };
    // At 800 x 96 the knobs are 37 wide and 36 high, with their tops at 22. c_Level starts at 136
    // and c_Phase at 174, which leaves one pixel between them.
    for (const auto& [k, x] : knobs)
        place (k, x, 0.2292f, 0.0462f, 0.375f);

    // The controls placed by plain proportions of the toolbar: x, y, width, height.
    struct Placement
    {
        juce::Component* component;
        float x, y, w, h;
    };
    const Placement placements[] = {
        { c_oscA.get(), 0.005f, 0.3125f, 0.0213f, 0.1771f },
        { c_oscB.get(), 0.005f, 0.5104f, 0.0213f, 0.1771f },
        { c_oscC.get(), 0.08f, 0.3125f, 0.0213f, 0.1771f },
        { c_oscD.get(), 0.08f, 0.5f, 0.0213f, 0.1771f },
        { c_wtName.get(), 0.2325f, 0.0417f, 0.1888f, 0.1563f },
        { c_WTablePrevious.get(), 0.425f, 0.0313f, 0.025f, 0.1771f },
        { c_WTableNext.get(), 0.45f, 0.0313f, 0.025f, 0.1771f },
        { c_snap.get(), 0.4813f, 0.0417f, 0.0213f, 0.1771f },
        { c_stretch.get(), 0.5463f, 0.0417f, 0.0213f, 0.1771f },
        { c_positionLabel.get(), 0.625f, 0.0625f, 0.0862f, 0.125f },
        { c_drawMode.get(), 0.7125f, 0.0521f, 0.0838f, 0.1563f },
        { c_gridMode.get(), 0.8075f, 0.0521f, 0.0838f, 0.1563f },
        { c_soloSelection.get(), 0.9063f, 0.0417f, 0.0213f, 0.1771f },
        { c_applyOptions.get(), 0.265f, 0.7813f, 0.14f, 0.1563f },
        { c_applyMax.get(), 0.4387f, 0.75f, 0.03f, 0.1875f },
        { c_generationOptions.get(), 0.4838f, 0.7813f, 0.14f, 0.1563f },
        { c_genMax.get(), 0.6563f, 0.7604f, 0.03f, 0.1875f },
        { c_binEditMode.get(), 0.7125f, 0.7813f, 0.0838f, 0.1563f },
        { c_binMode.get(), 0.8075f, 0.7813f, 0.0838f, 0.1563f },
        { m_iWTEditorZoom.get(), 0.92f, 0.7708f, 0.0788f, 0.1667f },
    };
    for (const auto& p : placements)
        place (p.component, p.x, p.y, p.w, p.h);

    // Top row: the file buttons side by side (the record button overlaps the save button by 2).
    const int fileX = PW (0.005f), fileW = PW (0.0437f), topY = PH (0.0313f), buttonH = PH (0.1771f);
    // At a width of 800, fileX is 4 and fileW 35, so load, clear and save start at 4, 39 and 74
    // and record at 107. Save ends at 109, and the record button, created later, lies on top of
    // the shared two pixels.
    c_iconLoadWT->setBounds (fileX, topY, fileW, buttonH);
    c_iconClearWT->setBounds (fileX + fileW, topY, fileW, buttonH);
    c_iconSave->setBounds (fileX + 2 * fileW, topY, fileW, buttonH);
    c_iconRecordWT->setBounds (fileX + 3 * fileW - 2, topY, fileW, buttonH);
    const int maximizeW = PW (0.015f);
    // Anchored to the right edge with a margin of one pixel at the right and at the top: at a
    // width of 800 the button is 12 wide and starts at 787.
    c_iconMaximize->setBounds (W - 1 - maximizeW, 1, maximizeW, PH (0.125f));

    // The waveform buttons: a grid of columns u wide from x0, two rows. The last column lies past
    // the right edge; its two connectors are reached through the single-cycle view's menu.
    const int x0 = PW (0.7125f), u = PW (0.0437f), upperY = PH (0.3125f), lowerY = PH (0.4896f);
    // Each pair holds the upper and the lower button of a column. At 800 x 96, x0 is 570 and u 35,
    // so the columns start at 570, 605, 640, 675 and 710. The rows start at 30 and 47 with buttons
    // 17 high, so they touch as well.
    const std::pair<juce::Component*, juce::Component*> columns[] = { { c_iconZeros.get(), c_iconSquare.get() },
                                                                      { c_iconSine.get(), c_iconSaw.get() },
                                                                      { c_iconHalfSine.get(), c_iconTriangle.get() },
                                                                      { c_iconSinc.get(), c_iconRamp.get() },
                                                                      { c_iconSampleHold.get(), c_iconRandom.get() } };
    for (int i = 0; i < (int) std::size (columns); ++i)
    {
        columns[i].first->setBounds (x0 + i * u, upperY, u, buttonH);
        columns[i].second->setBounds (x0 + i * u, lowerY, u, buttonH);
    }
    // These two columns have their own proportions and do not continue the grid. At a width of 800
    // the invert and reverse buttons span 762 to 797, while the connectors start at 809 and are
    // clipped away entirely.
    const int invertX = PW (0.9525f), connectX = PW (1.0112f), connectW = PW (0.025f);
    c_iconInvert->setBounds (invertX, upperY, u, buttonH);
    c_iconReverse->setBounds (invertX, lowerY, u, buttonH);
    c_iconArcConnect->setBounds (connectX, upperY, connectW, buttonH);
    c_iconRampConnect->setBounds (connectX, lowerY, connectW, buttonH);

    // Bottom row.
    const std::pair<juce::Component*, float> positionButtons[] = { { c_iconSelectAll.get(), 0.005f }, { c_iconAddPos.get(), 0.0313f },
                                                                   { c_iconDelPos.get(), 0.0587f },   { c_iconDuplicate.get(), 0.0862f },
                                                                   { c_iconCopy.get(), 0.1263f },     { c_iconPaste.get(), 0.1525f },
                                                                   { c_iconThinOut.get(), 0.195f },   { c_iconNormalize.get(), 0.2213f },
                                                                   { c_iconApply.get(), 0.4138f },    { c_iconGenerate.get(), 0.6325f } };
    // All ten share one size, 20 x 17 at y 74 in an 800 x 96 toolbar; only x differs. Apply and
    // generate sit to the right of the lists they belong to.
    for (const auto& [button, x] : positionButtons)
        place (button, x, 0.7708f, 0.025f, 0.1771f);

    // Both remaining steps read the bounds set above, so they have to stay at the end. At 800 x 96
    // the zoom control is 63 wide and 16 high, which gives a text box 28 wide, from 63 x 0.45 =
    // 28.35, and 16 high.
    updateNameFieldFont();
    m_iWTEditorZoom->setTextBoxStyle (juce::Slider::TextBoxLeft, false, (int) (m_iWTEditorZoom->getWidth() * 0.45),
                                      m_iWTEditorZoom->getHeight());
}
