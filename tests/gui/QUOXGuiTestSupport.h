#pragma once

#include "processor/QUOXAudioProcessor.h"
#include "tests/QUOXMessageLoopStep.h"
#include "tests/QUOXWaitBound.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace QUOXGuiTest
{
// Runs the message loop for about this long: timers, async updates and posted calls run.
inline void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

// Runs the message loop until the condition holds (true) or the wait is a hang (false).
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = QUOXWaitBound::kHangMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (5);
    }
    return true;
}

// What a host hears of the parameters: gesture begins and ends and value changes, per index.
struct RecordingHost : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' begin, 'e' end, 'v' value
        int index;
    };
    std::vector<Event> events;
    juce::CriticalSection lock;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ('v', index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ('b', index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ('e', index); }

    void add (char kind, int index)
    {
        const juce::ScopedLock sl (lock);
        events.push_back ({ kind, index });
    }
    int count (char kind) const
    {
        int n = 0;
        for (auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
    // Begin and end in pairs, never nested.
    bool gesturesPaired() const
    {
        int depth = 0;
        for (auto& e : events)
        {
            if (e.kind == 'b' && ++depth > 1)
                return false;
            if (e.kind == 'e' && --depth < 0)
                return false;
        }
        return depth == 0;
    }
};

// A mouse event on a component at a position, with the given modifiers and click count.
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods, int clicks = 1,
                                      juce::Point<float> downPosition = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                             downPosition, juce::Time::getCurrentTime(), clicks, false);
}

inline float valueOf (QUOXAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameterState.getParameter (id);
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

inline juce::String textOf (QUOXAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameterState.getParameter (id);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}
} // namespace QUOXGuiTest
