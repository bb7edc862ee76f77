#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;
class QUOXParameterSlider;
class QUOXParameterComboBox;
class QUOXParameterButton;

// What the synth panels build the same way: their knobs, switches, choice boxes and captions, the
// binding pass over their children, proportional placing and the two-stop gradient fills.
namespace QUOXPanelParts
{
std::unique_ptr<QUOXParameterSlider> makeKnob (juce::Component& panel, const juce::String& id, const juce::String& tooltip,
                                               double minimum, double maximum, double interval, juce::Slider::Listener* listener);
std::unique_ptr<QUOXParameterButton> makeSwitch (juce::Component& panel, const juce::String& id, const juce::String& tooltip,
                                                 juce::Button::Listener* listener);
std::unique_ptr<QUOXParameterComboBox> makeBox (juce::Component& panel, const juce::String& id, const juce::String& tooltip,
                                                juce::ComboBox::Listener* listener);
// A caption: "new label", not editable, light text; height 11 "Syntax", or 13 bold for titles.
std::unique_ptr<juce::Label> makeLabel (juce::Component& panel, const juce::String& text, juce::Justification justification,
                                        bool title = false);

// Hands every direct child named "m_..." that is a parameter control the processor and binds it to
// the id of its name followed by suffix (empty: the name itself). With requirePrefix false every
// parameter control is bound, whatever its name.
void bindChildren (juce::Component& panel, QUOXAudioProcessor* processor, const juce::String& suffix = {}, bool requirePrefix = true);
// Only hands the processor to the parameter controls, binding nothing.
void setProcessorOfChildren (juce::Component& panel, QUOXAudioProcessor* processor);

// The bounds (x W, y H, w W, h H), each product rounded to the nearest integer.
juce::Rectangle<int> proportional (const juce::Component& panel, float x, float y, float w, float h);
void place (juce::Component& child, const juce::Component& panel, float x, float y, float w, float h);

juce::Colour themeColour (const QUOXAudioProcessor* processor, int colourID);
// Fills the rectangle with a linear gradient from colour id a at (ax, ay) to colour id b at (bx, by).
void fillGradient (juce::Graphics& g, const QUOXAudioProcessor* processor, juce::Rectangle<int> area, int a, juce::Point<int> from, int b,
                   juce::Point<int> to);
// The maximize button of the FILTER, MATRIX and FX pages; its clicks toggle the main frame's
// maximized tab area.
std::unique_ptr<juce::Button> makeMaximizeButton (juce::Component& panel, juce::Button::Listener* listener);
void placeMaximizeButton (juce::Component& button, const juce::Component& panel);
void toggleMaximized (juce::Component& anyChildOfFrame);
} // namespace QUOXPanelParts
