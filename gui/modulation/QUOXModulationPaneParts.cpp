/*
 * Gives the modulation panes one common look, one way to bind controls by name and one split
 * between header and editor. A pane first styles and adds its children, then calls bindChildren,
 * which recognises parameter controls by their name prefix and type. The layout functions use just
 * the size passed to them and keep no state.
 */
#include "gui/modulation/QUOXModulationPaneParts.h"

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/modulation/QUOXModulationDrawing.h"

#include <cmath>

namespace QUOXModulationPaneParts
{
void setUpLabel (juce::Label& label, const juce::String& text, bool codeFont)
{
    label.setName ("new label");
    label.setText (text, juce::dontSendNotification);
    label.setFont (codeFont ? juce::Font ("Code Pro Demo", 11.0f, juce::Font::plain) : juce::Font (11.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredRight);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffe2e2e2));
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void setUpKnob (juce::Slider& knob)
{
    knob.setRange (0.0, 100.0, 0.01);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 30, 14);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffc9c9c9));
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00ffffff));
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));
}

void setUpBox (juce::ComboBox& box, const juce::String& nothingSelected, const juce::String& noChoices)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected (nothingSelected);
    box.setTextWhenNoChoicesAvailable (noChoices);
}

// Reaches direct children only; a control nested inside another component is not bound. A child
// with the prefix but none of the three control types is passed over silently.
void bindChildren (juce::Component& pane, QUOXAudioProcessor* processor, const juce::String& suffix)
{
    for (auto* child : pane.getChildren())
    {
        const auto name = child->getName();
        // Leaves out children that carry no parameter, such as one named "c_msegEditor".
        if (! name.startsWith ("m_"))
            continue;
        // With the suffix "2", a child named "m_fDecayTime" is bound to "m_fDecayTime_2".
        const auto id = suffix.isEmpty() ? name : name + "_" + suffix;
        if (auto* slider = dynamic_cast<QUOXParameterSlider*> (child))
        {
            // The processor is assigned first so that it is already in place when bindParameter
            // runs; the other two branches keep the same order.
            slider->processor = processor;
            slider->bindParameter (id);
        }
        else if (auto* box = dynamic_cast<QUOXParameterComboBox*> (child))
        {
            box->processor = processor;
            box->bindParameter (id);
        }
        else if (auto* button = dynamic_cast<QUOXParameterButton*> (child))
        {
            button->processor = processor;
            button->bindParameter (id);
        }
    }
}

// w and h are the pane's size, the last four arguments fractions of it. In the default rounding
// mode 10.5 becomes 10 and 11.5 becomes 12. Position and size are rounded separately, so a right
// edge can differ by a pixel from the rounded sum.
void place (juce::Component& child, float w, float h, float x, float y, float width, float height)
{
    child.setBounds ((int) std::nearbyint (x * w), (int) std::nearbyint (y * h), (int) std::nearbyint (width * w),
                     (int) std::nearbyint (height * h));
}
void paintHeaderStrip (juce::Graphics& g, const QUOXAudioProcessor* processor, juce::Rectangle<int> pane, int fromColourId, int toColourId)
{
    const float W = (float) pane.getWidth(), H = (float) pane.getHeight();
    // The gradient spans the full pane height although only the strip is filled, so the strip
    // stops short of the second colour.
    g.setGradientFill (juce::ColourGradient (QUOXModulationDrawing::theme (processor, fromColourId), 0.0f, 0.0f,
                                             QUOXModulationDrawing::theme (processor, toColourId), W, H, false));
    g.fillRect (0.0f, 0.0f, W, (float) std::nearbyint (0.1847f * H));
}

// Uses the same 0.1847 product and rounding as the strip, so the editor begins exactly where the
// strip ends. For a height of 287 the top is 53 and the height 234, which together fill the pane.
juce::Rectangle<int> editorArea (juce::Rectangle<int> pane)
{
    const float H = (float) pane.getHeight();
    return { 0, (int) std::nearbyint (0.1847f * H), pane.getWidth(), (int) std::nearbyint (0.8153f * H) };
}
} // namespace QUOXModulationPaneParts
