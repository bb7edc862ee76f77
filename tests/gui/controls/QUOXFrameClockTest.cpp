// Frame timers: run at their intervals from the window's display frames, from the clock's own
// timer when no window delivers frames, and survive callbacks that stop, start or delete timers.
#include "gui/controls/QUOXFrameClock.h"
#include "gui/controls/QUOXFrameTimer.h"
#include "gui/controls/QUOXParameterLink.h"
#include "gui/controls/QUOXParameterLinkHub.h"

#include "../QUOXGuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace QUOXGuiTest;

namespace
{
struct CountingTimer : QUOXFrameTimer
{
    std::function<void()> onTick;
    int ticks = 0;
    ~CountingTimer() override { stopTimer(); }
    void timerCallback() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }
};
} // namespace

TEST (QUOXFrameClock, WithoutAWindowTimersRunAtTheirOwnIntervals)
{
    juce::SharedResourcePointer<QUOXFrameClock> clock;
    ASSERT_FALSE (clock->framesArriving());
    CountingTimer fast, slow;
    fast.startTimer (20);
    slow.startTimer (200);
    pump (1000);
    // Loose bounds: a loaded machine delays timers, but never makes them early.
    EXPECT_GE (fast.ticks, 20);
    EXPECT_LE (fast.ticks, 51);
    EXPECT_GE (slow.ticks, 2);
    EXPECT_LE (slow.ticks, 5);

    fast.stopTimer();
    const int stoppedAt = fast.ticks;
    pump (100);
    EXPECT_EQ (fast.ticks, stoppedAt);
    EXPECT_FALSE (fast.isTimerRunning());
    EXPECT_EQ (slow.getTimerInterval(), 200);
}

TEST (QUOXFrameClock, CallbacksMayStopStartAndDeleteTimers)
{
    CountingTimer once, starter;
    auto victim = std::make_unique<CountingTimer>();
    CountingTimer late;
    once.onTick = [&] { once.stopTimer(); };
    starter.onTick = [&] {
        victim.reset(); // deleted while the tick walks the list
        if (! late.isTimerRunning())
            late.startTimer (30);
    };
    once.startTimer (10);
    victim->startTimer (10);
    starter.startTimer (10);
    pump (300);
    EXPECT_EQ (once.ticks, 1);
    EXPECT_EQ (victim, nullptr);
    EXPECT_GE (starter.ticks, 5);
    EXPECT_GE (late.ticks, 3);
    EXPECT_LT (late.ticks, starter.ticks) << "a timer started in a tick waits its interval";

    // Restarting from its own callback keeps the timer running at the new interval.
    CountingTimer retimed;
    retimed.onTick = [&] { retimed.startTimer (50); };
    retimed.startTimer (10);
    pump (300);
    EXPECT_TRUE (retimed.isTimerRunning());
    EXPECT_EQ (retimed.getTimerInterval(), 50);
    EXPECT_GE (retimed.ticks, 3);
    EXPECT_LE (retimed.ticks, 8);
}

TEST (QUOXFrameClock, FramesOfAnyRateServeATimerAtItsIntervalOnAverageAndNeverMoreOften)
{
    juce::SharedResourcePointer<QUOXFrameClock> clock;
    struct Case
    {
        double framePeriodMs;
        double jitterMs;
        int intervalMs;
        double expectedPerSecond; // what ten seconds of these frames serve, per second
    };
    // Frames at the display's rate (JUCE's frame timer runs at whole milliseconds, with jitter).
    const Case cases[] = {
        { 16.0, 0.0, 17, 1000.0 / 17.0 }, { 16.0, 1.5, 17, 1000.0 / 17.0 }, { 1000.0 / 75.0, 0.0, 17, 1000.0 / 17.0 },
        { 1000.0 / 144.0, 0.0, 17, 1000.0 / 17.0 }, { 10.0, 0.0, 17, 1000.0 / 17.0 }, { 16.0, 0.0, 10, 62.5 },
        { 10.0, 0.5, 30, 1000.0 / 30.0 }, { 16.0, 1.0, 50, 20.0 },
    };
    for (const auto& c : cases)
    {
        CountingTimer timer;
        timer.startTimer (c.intervalMs);
        const double start = juce::Time::getMillisecondCounterHiRes();
        juce::Random random (7);
        double t = start;
        for (int frame = 0; t < start + 10000.0; ++frame)
        {
            t = start + frame * c.framePeriodMs + c.jitterMs * (2.0 * random.nextDouble() - 1.0);
            clock->tick (t);
        }
        const double perSecond = timer.ticks / 10.0;
        EXPECT_LE (perSecond, c.expectedPerSecond + 0.2) << c.framePeriodMs << " ms frames, " << c.intervalMs << " ms timer";
        EXPECT_GE (perSecond, 0.9 * c.expectedPerSecond) << c.framePeriodMs << " ms frames, " << c.intervalMs << " ms timer";
    }
}

TEST (QUOXFrameClock, AWindowsFramesDriveTheTimersAndTheOwnTimerTakesOverWhenItCloses)
{
    juce::SharedResourcePointer<QUOXFrameClock> clock;
    auto window = std::make_unique<juce::Component>();
    window->setBounds (0, 0, 200, 100);
    QUOXFrameClock::Source source (*window);
    window->addToDesktop (0);
    window->setVisible (true);
    source.windowChanged();

    CountingTimer timer;
    timer.startTimer (20);
    ASSERT_TRUE (pumpUntil ([&] { return clock->framesArriving(); }));
    const int before = timer.ticks;
    pump (1000);
    // The clock's own timer only watches, twice a second, while frames arrive: the ticks come
    // from the frames.
    EXPECT_TRUE (clock->framesArriving());
    EXPECT_GE (timer.ticks - before, 20);

    window->removeFromDesktop();
    source.windowChanged();
    EXPECT_FALSE (clock->framesArriving());
    const int closed = timer.ticks;
    pump (500);
    EXPECT_GE (timer.ticks - closed, 10);
}

TEST (QUOXParameterLinkHub, ChangesShowAtTheNextTickAndSilentOnesWithinTheFullPoll)
{
    QUOXAudioProcessor p;
    auto* tune = p.parameterState.getParameter ("m_fMasterTune");
    float shown = -1.0f;
    int shows = 0;
    QUOXParameterLink link (*tune, nullptr, [&] (float v) {
        shown = v;
        ++shows;
    });
    link.sendInitialUpdate();
    pump (100);
    const int settled = shows;
    pump (200);
    EXPECT_EQ (shows, settled) << "nothing changed, nothing shown";

    tune->setValueNotifyingHost (0.25f);
    const auto notifiedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (shown - tune->convertFrom0to1 (0.25f)) < 1e-4f; }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - notifiedAt, (juce::uint32) QUOXParameterLinkHub::kFullPollMs / 2);

    // A value set without telling the listeners is still found by the full poll.
    tune->setValue (0.75f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (shown - tune->convertFrom0to1 (0.75f)) < 1e-4f; },
                            QUOXParameterLinkHub::kFullPollMs * 3));
}
