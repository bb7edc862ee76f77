/*
 * Shared helpers with which panels create, place, bind and colour their controls. The make
 * functions add a new component to the panel but return its ownership to the caller. The
 * component's name carries the parameter id, and the binding functions later combine it with a
 * bank suffix and hand over the processor. Positions are fractions of the panel's current size,
 * and colours come from the processor's current look and feel.
 */
#include "gui/panels/QUOXPanelParts.h"

#include "gui/controls/QUOXDrawableButton.h"
#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/lookandfeel/QUOXLookAndFeel.h"
#include "gui/shell/QUOXMaximizeIcon.h"
#include "gui/shell/QUOXQuillmothComponent.h"
#include "processor/QUOXAudioProcessor.h"

namespace QUOXPanelParts
{
// The caller must keep the returned pointer, since the panel lists the knob as a child without
// owning it. The knob has no processor or parameter yet; bindChildren supplies both.
std::unique_ptr<QUOXParameterSlider> makeKnob (juce::Component& panel, const juce::String& id, const juce::String& tooltip,
                                               double minimum, double maximum, double interval, juce::Slider::Listener* listener)
{
    auto knob = std::make_unique<QUOXParameterSlider> (id);
    panel.addAndMakeVisible (*knob);
    knob->setTooltip (tooltip);
    // The interval is the step values snap to: 0 to 200 by 0.01 gives 20000 steps.
    knob->setRange (minimum, maximum, interval);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 30, 14);
    knob->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffc9c9c9));
    knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
    knob->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));
    // A null listener is allowed and simply means that none is attached.
    if (listener != nullptr)
        knob->addListener (listener);
    return knob;
}

std::unique_ptr<QUOXParameterButton> makeSwitch (juce::Component& panel, const juce::String& id, const juce::String& tooltip,
                                                 juce::Button::Listener* listener)
{
    auto button = std::make_unique<QUOXParameterButton> (id);
    panel.addAndMakeVisible (*button);
    button->setTooltip (tooltip);
    // Clears the caption alone; the component name, which binding reads, stays as it is.
    button->setButtonText ({});
    if (listener != nullptr)
        button->addListener (listener);
    return button;
}

// The box is created without choices; none are added here.
std::unique_ptr<QUOXParameterComboBox> makeBox (juce::Component& panel, const juce::String& id, const juce::String& tooltip,
                                                juce::ComboBox::Listener* listener)
{
    auto box = std::make_unique<QUOXParameterComboBox> (id);
    panel.addAndMakeVisible (*box);
    box->setTooltip (tooltip);
    box->setEditableText (false);
    box->setJustificationType (juce::Justification::centredLeft);
    box->setTextWhenNothingSelected ({});
    // Appears as a disabled entry when the list is opened while empty; an unselected box shows
    // blank text instead.
    box->setTextWhenNoChoicesAvailable ("---");
    if (listener != nullptr)
        box->addListener (listener);
    return box;
}

std::unique_ptr<juce::Label> makeLabel (juce::Component& panel, const juce::String& text, juce::Justification justification, bool title)
{
    // All labels share this name. It lacks the m_ prefix, so the prefix tests below pass over
    // captions.
    auto label = std::make_unique<juce::Label> ("new label", text);
    panel.addAndMakeVisible (*label);
    label->setFont (title ? juce::Font (13.0f, juce::Font::plain).withTypefaceStyle ("Bold") : juce::Font ("Syntax", 11.0f, juce::Font::plain));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffe2e2e2));
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

// Handles direct children only; controls nested deeper need a call on their own parent.
void bindChildren (juce::Component& panel, QUOXAudioProcessor* processor, const juce::String& suffix, bool requirePrefix)
{
    // Loops over a copy of the child list, so a binding that adds or removes children cannot
    // disturb the iteration.
    for (auto* child : juce::Array<juce::Component*> (panel.getChildren()))
    {
        const auto name = child->getName();
        if (requirePrefix && ! name.startsWith ("m_"))
            continue;
        // m_fOscPan with suffix OscC becomes m_fOscPan_OscC; with an empty suffix the name is the
        // whole id.
        const auto id = suffix.isEmpty() ? name : name + "_" + suffix;
        if (auto* slider = dynamic_cast<QUOXParameterSlider*> (child))
        {
            // The processor is set first so that bindParameter can already use it; the box and
            // button branches keep the same order.
            slider->processor = processor;
            slider->bindParameter (id);
        }
        if (auto* box = dynamic_cast<QUOXParameterComboBox*> (child))
        {
            box->processor = processor;
            box->bindParameter (id);
        }
        if (auto* button = dynamic_cast<QUOXParameterButton*> (child))
        {
            button->processor = processor;
            button->bindParameter (id);
        }
    }
}

// Hands over the processor without binding, so controls have it before their bank is known. The m_
// prefix is always required here.
void setProcessorOfChildren (juce::Component& panel, QUOXAudioProcessor* processor)
{
    for (auto* child : panel.getChildren())
    {
        if (! child->getName().startsWith ("m_"))
            continue;
        if (auto* slider = dynamic_cast<QUOXParameterSlider*> (child))
            slider->processor = processor;
        if (auto* box = dynamic_cast<QUOXParameterComboBox*> (child))
            box->processor = processor;
        if (auto* button = dynamic_cast<QUOXParameterButton*> (child))
            button->processor = processor;
    }
}

juce::Rectangle<int> proportional (const juce::Component& panel, float x, float y, float w, float h)
{
    return { panel.proportionOfWidth (x), panel.proportionOfHeight (y), panel.proportionOfWidth (w), panel.proportionOfHeight (h) };
}

// The bounds are relative to the child's parent, so panel should be that parent and already have
// its size.
void place (juce::Component& child, const juce::Component& panel, float x, float y, float w, float h)
{
    child.setBounds (proportional (panel, x, y, w, h));
}

// Dark grey stands in when there is no processor or no look and feel is loaded; the null test must
// come first.
juce::Colour themeColour (const QUOXAudioProcessor* processor, int colourID)
{
    if (processor == nullptr || processor->lookAndFeels.isEmpty())
        return juce::Colours::darkgrey;
    return processor->getCurrentLookAndFeel().findThemeColour (colourID);
}

// Colour a lies at from and b at to, both in the component's coordinates, not relative to area. A
// small area therefore shows just its slice of a larger gradient; beyond the two points the end
// colours continue.
void fillGradient (juce::Graphics& g, const QUOXAudioProcessor* processor, juce::Rectangle<int> area, int a, juce::Point<int> from, int b,
                   juce::Point<int> to)
{
    g.setGradientFill (juce::ColourGradient (themeColour (processor, a), from.toFloat(), themeColour (processor, b), to.toFloat(), false));
    g.fillRect (area);
}

std::unique_ptr<juce::Button> makeMaximizeButton (juce::Component& panel, juce::Button::Listener* listener)
{
    auto button = std::make_unique<QUOXDrawableButton> ("c_iconMaximize", QUOXMaximizeIcon::svg, QUOXMaximizeIcon::svgBytes, "Maximize area");
    panel.addAndMakeVisible (*button);
    // Replaces the name given at construction, so code that looks at names sees this one.
    button->setName ("c_iconMaximizeEditor");
    if (listener != nullptr)
        button->addListener (listener);
    return button;
}

void placeMaximizeButton (juce::Component& button, const juce::Component& panel)
{
    // Sits one pixel in from the top right corner: a 1000 by 1000 panel gives a 15 x 21 button at
    // 984, 1.
    const int w = panel.proportionOfWidth (0.015f);
    button.setBounds (panel.getWidth() - 1 - w, 1, w, panel.proportionOfHeight (0.0209f));
}

// The search starts at the parent, so pass something inside the frame, not the frame itself.
// Without a frame above it, nothing happens.
void toggleMaximized (juce::Component& anyChildOfFrame)
{
    if (auto* frame = anyChildOfFrame.findParentComponentOfClass<QUOXQuillmothComponent>())
        frame->toggleMaximizedTabs();
}
} // namespace QUOXPanelParts
