#pragma once

#include "../shell/QUOXShellTestSupport.h"

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"

#include <map>

namespace QUOXPanelsTest
{
// The parameter id a control is bound to (its component ID for sliders, its name plus the bank
// suffix for the oscillator panels' other controls), or empty for anything else.
inline juce::String boundIDOf (juce::Component& c)
{
    if (auto* slider = dynamic_cast<QUOXParameterSlider*> (&c); slider != nullptr && slider->attachment != nullptr)
        return slider->getComponentID();
    if (auto* box = dynamic_cast<QUOXParameterComboBox*> (&c); box != nullptr && box->attachment != nullptr)
        return box->getComponentID().isNotEmpty() ? box->getComponentID() : box->getName();
    if (auto* button = dynamic_cast<QUOXParameterButton*> (&c); button != nullptr && button->attachment != nullptr)
        return button->getComponentID().isNotEmpty() ? button->getComponentID() : button->getName();
    return {};
}

// Every parameter control below root, by the parameter id it is bound to.
inline void collectBoundIDs (juce::Component& root, std::multimap<juce::String, juce::Component*>& out)
{
    for (auto* child : root.getChildren())
    {
        if (const auto id = boundIDOf (*child); id.isNotEmpty())
            out.emplace (id, child);
        collectBoundIDs (*child, out);
    }
}

inline void setParameter (QUOXAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = p.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace QUOXPanelsTest
