#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class QUOXFrameTimer;

// Runs the QUOXFrameTimers that are due, from the frame callback of any editor window lending it
// one (QUOXFrameClock::Source), or from a timer of its own while no window delivers frames.
// Shared through juce::SharedResourcePointer by every editor of the module, so only ever touched on
// the thread that owns the editor's objects (QUOXMessageThread).
class QUOXFrameClock : private juce::Timer
{
public:
    // A callback may be served this much before it is due, so that one frame serves an interval
    // that is a whole number of frames although frames arrive with some jitter.
    static constexpr double kEarlyMs = 4.0;
    // While frames arrive the own timer only checks, this often, that they still do.
    static constexpr int kWatchdogMs = 500;

    // Lends the clock the display frames of a component's window for as long as it lives. The
    // owner tells it when the component may have gained or lost its window (windowChanged).
    class Source
    {
    public:
        explicit Source (juce::Component& owner);
        ~Source();
        void windowChanged();
        bool hasWindow() const { return component.getPeer() != nullptr; }

    private:
        juce::Component& component;
        juce::SharedResourcePointer<QUOXFrameClock> clock;
        juce::VBlankAttachment frames;

        JUCE_DECLARE_NON_COPYABLE (Source)
    };

    QUOXFrameClock() = default;
    ~QUOXFrameClock() override { stopTimer(); }

    void add (QUOXFrameTimer& timer);
    void remove (QUOXFrameTimer& timer);
    // Serves every timer due at nowMs (the frame callback and the own timer call this).
    void tick (double nowMs);
    bool framesArriving() const;
    int getNumRunning() const;

private:
    void timerCallback() override;
    void frame();
    void reschedule();

    std::vector<QUOXFrameTimer*> running;
    std::vector<Source*> sources;
    double lastFrameMs = -1.0e9;
    int tickDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (QUOXFrameClock)
};
