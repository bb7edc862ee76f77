#pragma once

#include <juce_core/juce_core.h>

// Told by an effect row when its on/off switch changes: the name is the switch's component id
// (the effect's on/off parameter id), the state its toggle state.
class QUOXGUINotifier
{
public:
    virtual ~QUOXGUINotifier() = default;
    virtual void notifyGUI (const juce::String& name, bool state) = 0;
};
