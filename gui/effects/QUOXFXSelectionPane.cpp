/*
 * Builds the left column of an effects page and binds its two bus-wide controls to the parameters
 * of the right bus. The slider and the combo box are named after the base parameter id, and the
 * constructor adds a bus suffix to that name to get the id it binds. The effect list is a separate
 * component that receives the page's notifier and reports switch changes to it. Layout is purely
 * proportional to the pane's size.
 */
#include "gui/effects/QUOXFXSelectionPane.h"

#include "gui/controls/QUOXControlServices.h"
#include "processor/QUOXAudioProcessor.h"

namespace
{
// Makes a fixed caption that the user cannot edit. Its name does not start with "m_", which keeps
// it out of the constructor's binding loop.
std::unique_ptr<juce::Label> captionLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (juce::Font ("Syntax", 11.0f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffe2e2e2));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}
} // namespace

QUOXFXSelectionPane::QUOXFXSelectionPane (QUOXAudioProcessorEditor* e, QUOXAudioProcessor* p, int bus, QUOXGUINotifier* n)
    : editor (e), processor (p), busIndex (bus), notifier (n)
{
    monoCutLabel = captionLabel ("MONO CUT");
    monoSlider = std::make_unique<QUOXParameterSlider> ("m_fMBMonoFrequency");
    monoSlider->setTooltip ("Multi band frequency - below only mono processing and no delay & reverb");
    monoSlider->setRange (0, 20000, 0.01);
    monoSlider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    monoSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 30, 14);
    monoSlider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffc9c9c9));
    monoSlider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
    monoSlider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));
    monoSlider->addListener (this);
    // The notifier goes straight through to the rows; this pane does not handle switch changes
    // itself.
    selector = std::make_unique<QUOXGenericSelector> (processor, editor, notifier, busIndex);
    routingCombo = std::make_unique<QUOXParameterComboBox> ("m_uFxBusRouting");
    routingCombo->setTooltip ("Effect bus routing");
    routingCombo->setEditableText (false);
    routingCombo->setJustificationType (juce::Justification::centredLeft);
    routingCombo->setTextWhenNothingSelected ({});
    routingCombo->setTextWhenNoChoicesAvailable ("---");
    routingCombo->addListener (this);
    routingLabel = captionLabel ("ROUTING");
    // The binding loop below walks the child list, so every control has to be added before it
    // runs.
    for (juce::Component* c : { (juce::Component*) monoCutLabel.get(), (juce::Component*) monoSlider.get(), (juce::Component*) selector.get(),
                                (juce::Component*) routingCombo.get(), (juce::Component*) routingLabel.get() })
        addAndMakeVisible (c);

    // Bus 1 binds the ids as they stand, buses 2 and 3 with "_Bus2" and "_Bus3".
    const auto suffix = busIndex == 0 ? juce::String() : "_Bus" + juce::String (busIndex + 1);
    for (auto* child : getChildren())
    {
        // A name starting with "m_" marks a control to bind. With busIndex 1, "m_uFxBusRouting"
        // becomes "m_uFxBusRouting_Bus2"; with busIndex 0 it stays as it is. Renaming a control
        // therefore changes the parameter it is bound to.
        if (! child->getName().startsWith ("m_"))
            continue;
        if (auto* slider = dynamic_cast<QUOXParameterSlider*> (child))
        {
            slider->processor = processor;
            slider->bindParameter (child->getName() + suffix);
        }
        if (auto* box = dynamic_cast<QUOXParameterComboBox*> (child))
        {
            box->processor = processor;
            box->bindParameter (child->getName() + suffix);
        }
    }
    setOpaque (true);
    // Runs resized(), which dereferences all five controls, so it must follow their creation.
    setSize (198, 600);
}

QUOXFXSelectionPane::~QUOXFXSelectionPane()
{
    monoSlider->removeListener (this);
    routingCombo->removeListener (this);
    setLookAndFeel (nullptr);
}

void QUOXFXSelectionPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
    // The fallback is fully transparent, so the opaque fill above shows through when the skin has
    // no colour of its own. That first fill also keeps the promise made by setOpaque (true).
    g.fillAll (QUOXControlServices::skinColour (processor, 119, juce::Colour (0x00000000)));
}

void QUOXFXSelectionPane::resized()
{
    // The fractions come out as whole pixels at the design size of 198 x 600: the knob is about 40
    // x 40 at (25, 8), and the effect list starts at 80 and takes the remaining 520.
    const float w = (float) getWidth(), h = (float) getHeight();
    QUOXControlServices::placeProportionally (*monoCutLabel, w, h, 0.0252f, 0.08f, 0.3939f, 0.02f);
    QUOXControlServices::placeProportionally (*monoSlider, w, h, 0.1263f, 0.0133f, 0.202f, 0.0667f);
    QUOXControlServices::placeProportionally (*selector, w, h, 0.0303f, 0.1333f, 0.9394f, 0.8667f);
    QUOXControlServices::placeProportionally (*routingCombo, w, h, 0.505f, 0.0433f, 0.3636f, 0.0233f);
    QUOXControlServices::placeProportionally (*routingLabel, w, h, 0.4899f, 0.08f, 0.3939f, 0.02f);
}
