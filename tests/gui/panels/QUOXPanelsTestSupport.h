#pragma once

#include "../shell/QUOXShellTestSupport.h"

#include "gui/controls/QUOXParameterButton.h"
#include "gui/controls/QUOXParameterComboBox.h"
#include "gui/controls/QUOXParameterSlider.h"

#include <map>

namespace QUOXPanelsTest
{
// Every parameter control below root, by the parameter id it is bound to (its component ID for
// sliders, its name plus the bank suffix for the oscillator panels' other controls).
inline void collectBoundIDs (juce::Component& root, std::multimap<juce::String, juce::Component*>& out)
{
    for (auto* child : root.getChildren())
    {
        if (auto* slider = dynamic_cast<QUOXParameterSlider*> (child); slider != nullptr && slider->attachment != nullptr)
            out.emplace (slider->getComponentID(), child);
        if (auto* box = dynamic_cast<QUOXParameterComboBox*> (child); box != nullptr && box->attachment != nullptr)
            out.emplace (box->getComponentID().isNotEmpty() ? box->getComponentID() : box->getName(), child);
        if (auto* button = dynamic_cast<QUOXParameterButton*> (child); button != nullptr && button->attachment != nullptr)
            out.emplace (button->getComponentID().isNotEmpty() ? button->getComponentID() : button->getName(), child);
        collectBoundIDs (*child, out);
    }
}

inline void setParameter (QUOXAudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* parameter = p.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace QUOXPanelsTest
