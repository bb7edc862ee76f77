/*
 * Turns a constant table of rows into child components and later places them. build makes one
 * component per row and stores it beside its row; layout walks those pairs again for each new
 * size. The pairs hold plain pointers, so both the rows and the owner array must outlive them.
 */
#include "gui/panels/QUOXPanelTable.h"

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"
#include "gui/panels/QUOXPanelParts.h"

namespace QUOXPanelTable
{
// The numeric limits are read only for knob and numberBox rows, and the justification only for
// label and title rows; other kinds can leave them at zero or the default.
std::vector<Built> build (juce::Component& panel, const Row* rows, int numRows, juce::OwnedArray<juce::Component>& owner,
                          juce::Slider::Listener* sliders, juce::Button::Listener* buttons, juce::ComboBox::Listener* boxes)
{
    std::vector<Built> built;
    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = rows[i];
        juce::Component* c = nullptr;
        switch (row.kind)
        {
            case Kind::knob:
                // release moves ownership out of the unique_ptr into the array, whose add returns
                // the same raw pointer for the pair.
                c = owner.add (QUOXPanelParts::makeKnob (panel, row.name, row.tooltip, row.minimum, row.maximum, row.interval, sliders).release());
                break;
            case Kind::numberBox:
            {
                // A number box is a knob restyled after creation: same id, range and listener, but
                // shown as an 80 by 20 text field to the left of buttons that also react to
                // vertical dragging.
                auto box = QUOXPanelParts::makeKnob (panel, row.name, row.tooltip, row.minimum, row.maximum, row.interval, sliders);
                box->setSliderStyle (juce::Slider::IncDecButtons);
                box->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
                box->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
                box->setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
                box->setColour (juce::Slider::thumbColourId, juce::Colours::black);
                box->setColour (juce::Slider::trackColourId, juce::Colours::black);
                box->setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::green);
                box->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff8e989b));
                c = owner.add (box.release());
                break;
            }
            case Kind::toggle:
                c = owner.add (QUOXPanelParts::makeSwitch (panel, row.name, row.tooltip, buttons).release());
                break;
            case Kind::choice:
                c = owner.add (QUOXPanelParts::makeBox (panel, row.name, row.tooltip, boxes).release());
                break;
            case Kind::label:
            case Kind::title:
                c = owner.add (QUOXPanelParts::makeLabel (panel, row.name, row.justification, row.kind == Kind::title).release());
                break;
        }
        built.push_back ({ &row, c });
    }
    return built;
}

void layout (juce::Component& panel, const std::vector<Built>& built)
{
    for (const auto& b : built)
        QUOXPanelParts::place (*b.component, panel, b.row->x, b.row->y, b.row->w, b.row->h);
}
} // namespace QUOXPanelTable
