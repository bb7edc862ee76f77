#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// One 50 ms tick for every knob that shows its modulation: a page of knobs with a timer each would
// run hundreds of callbacks a second at scattered moments; one shared tick runs twenty.
// Message thread only; shared through juce::SharedResourcePointer.
class QUOXModulationTicker : private QUOXFrameTimer
{
public:
    static constexpr int kIntervalMs = 50;

    struct Client
    {
        virtual ~Client() = default;
        virtual void modulationTick() = 0;
    };

    ~QUOXModulationTicker() override { stopTimer(); }

    void add (Client& client);
    void remove (Client& client);
    bool contains (const Client& client) const;

private:
    void timerCallback() override;

    std::vector<Client*> clients;
};
