#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class QUOXAudioProcessor;

// A generated panel described by a table: its children in creation order, each with its kind,
// name or text, tooltip, initial range and bounds as fractions of the panel's size.
namespace QUOXPanelTable
{
enum class Kind
{
    knob,
    numberBox,
    toggle,
    choice,
    label,
    title
};

struct Row
{
    Kind kind;
    const char* name; // parameter id for a control, the text for a label
    const char* tooltip;
    double minimum, maximum, interval;
    float x, y, w, h;
    juce::Justification justification = juce::Justification::centred;
};

struct Built
{
    const Row* row;
    juce::Component* component;
};

// Creates the children of the rows on the panel, in order; the panel owns them through `owner`.
std::vector<Built> build (juce::Component& panel, const Row* rows, int numRows, juce::OwnedArray<juce::Component>& owner,
                          juce::Slider::Listener* sliders, juce::Button::Listener* buttons, juce::ComboBox::Listener* boxes);
// Places every built child at its row's fractions of the panel's size.
void layout (juce::Component& panel, const std::vector<Built>& built);
} // namespace QUOXPanelTable
