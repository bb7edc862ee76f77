#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QUOXAudioProcessor;

// The set-up the modulation panes share for their captions, knobs and parameter controls.
namespace QUOXModulationPaneParts
{
// A caption named "new label": "Code Pro Demo" (or the default typeface) at 11, right-aligned,
// not editable, in the panes' caption colours.
void setUpLabel (juce::Label& label, const juce::String& text, bool codeFont);
// A rotary knob with vertical drag and no text box, range 0 to 100 until its binding.
void setUpKnob (juce::Slider& knob);
// A combo box that does not edit its text, centred left, with its two placeholder texts.
void setUpBox (juce::ComboBox& box, const juce::String& nothingSelected, const juce::String& noChoices);
// Binds every direct child whose name begins with "m_" (parameter sliders, boxes and switches) to
// name + "_" + suffix (the name itself without a suffix).
void bindChildren (juce::Component& pane, QUOXAudioProcessor* processor, const juce::String& suffix);
// Places a child at fractions of w x h, each product rounded to the nearest integer, ties to even.
void place (juce::Component& child, float w, float h, float x, float y, float width, float height);
// The panes' header strip (the top 0.1847 of the pane) in a gradient of two theme colours, and
// the area below it where the pane's editor goes.
void paintHeaderStrip (juce::Graphics& g, const QUOXAudioProcessor* processor, juce::Rectangle<int> pane, int fromColourId, int toColourId);
juce::Rectangle<int> editorArea (juce::Rectangle<int> pane);
} // namespace QUOXModulationPaneParts
