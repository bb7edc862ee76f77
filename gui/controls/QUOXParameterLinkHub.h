#pragma once

#include <juce_events/juce_events.h>

class QUOXParameterLink;

// The one message-thread timer that lets every bound control follow its parameter. Links poll the
// parameter's atomic value here, so no listener of the editor ever runs on the thread that changed
// the parameter (the audio thread for automation and MIDI, a loader thread for presets).
class QUOXParameterLinkHub : private juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 30;

    QUOXParameterLinkHub() = default;
    ~QUOXParameterLinkHub() override { stopTimer(); }

    void add (QUOXParameterLink* link);
    void remove (QUOXParameterLink* link);
    // Polls every link now; the timer does the same every kPollIntervalMs.
    void pollAll();

private:
    void timerCallback() override { pollAll(); }

    juce::Array<QUOXParameterLink*> links;

    JUCE_DECLARE_NON_COPYABLE (QUOXParameterLinkHub)
};
