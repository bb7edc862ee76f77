#pragma once

#include "gui/controls/QUOXFrameTimer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>

class QUOXParameterLink;

// The one message-thread tick that lets every bound control follow its parameter. Links poll the
// parameter's atomic value here, so no listener of the editor ever runs on the thread that changed
// the parameter (the audio thread for automation and MIDI, a loader thread for presets).
//
// Walking all of an editor's links costs more than anything else an idle editor does, so a tick
// walks them only after some parameter said it changed: the hub listens to every linked parameter
// and the listener only raises a flag (lock-free, no allocation, safe on the audio thread). A
// parameter set without telling its listeners still shows within kFullPollMs. While no editor
// window is on screen (a host keeps a closed editor) the tick slows to kUnseenPollMs.
class QUOXParameterLinkHub : private QUOXFrameTimer,
                             private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int kPollIntervalMs = 30;
    static constexpr int kFullPollMs = 1000;
    static constexpr int kUnseenPollMs = 250;

    QUOXParameterLinkHub() = default;
    ~QUOXParameterLinkHub() override;

    void add (QUOXParameterLink* link);
    void remove (QUOXParameterLink* link);
    // Polls every link now; the tick does the same after a change, and every kFullPollMs.
    void pollAll();

private:
    void timerCallback() override;
    void parameterValueChanged (int, float) override { changed.store (true, std::memory_order_release); }
    void parameterGestureChanged (int, bool) override {}

    juce::Array<QUOXParameterLink*> links;
    // How many links show each parameter: the hub listens to it while any does.
    std::map<juce::AudioProcessorParameter*, int> listened;
    std::atomic<bool> changed { true };
    int quietTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (QUOXParameterLinkHub)
};
