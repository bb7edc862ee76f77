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
    const auto started = juce::Time::getMillisecondCounterHiRes();
    fast.startTimer (20);
    slow.startTimer (200);
    // Both tick, however late a loaded machine lets them; none ticks early: no timer has more
    // ticks than whole intervals have passed.
    ASSERT_TRUE (pumpUntil ([&] { return fast.ticks >= 20 && slow.ticks >= 2; }));
    const double elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_LE (fast.ticks, (int) (elapsed / 20.0) + 1) << elapsed << " ms";
    EXPECT_LE (slow.ticks, (int) (elapsed / 200.0) + 1) << elapsed << " ms";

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
    ASSERT_TRUE (pumpUntil ([&] { return starter.ticks >= 5 && late.ticks >= 3; }));
    EXPECT_EQ (once.ticks, 1);
    EXPECT_EQ (victim, nullptr);
    EXPECT_LT (late.ticks, starter.ticks) << "a timer started in a tick waits its interval";

    // Restarting from its own callback keeps the timer running at the new interval.
    CountingTimer retimed;
    retimed.onTick = [&] { retimed.startTimer (50); };
    const auto retimedAt = juce::Time::getMillisecondCounterHiRes();
    retimed.startTimer (10);
    ASSERT_TRUE (pumpUntil ([&] { return retimed.ticks >= 3; }));
    const double retimedFor = juce::Time::getMillisecondCounterHiRes() - retimedAt;
    EXPECT_TRUE (retimed.isTimerRunning());
    EXPECT_EQ (retimed.getTimerInterval(), 50);
    // One tick at 10 ms, then one every 50 ms at most.
    EXPECT_LE (retimed.ticks, 1 + (int) (retimedFor / 50.0) + 1) << retimedFor << " ms";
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
    // The clock's own timer only watches, twice a second, while frames arrive: the ticks come
    // from the frames.
    ASSERT_TRUE (pumpUntil ([&] { return timer.ticks - before >= 20; }));
    EXPECT_TRUE (clock->framesArriving());

    window->removeFromDesktop();
    source.windowChanged();
    EXPECT_FALSE (clock->framesArriving());
    const int closed = timer.ticks;
    EXPECT_TRUE (pumpUntil ([&] { return timer.ticks - closed >= 10; }));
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
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (shown - tune->convertFrom0to1 (0.75f)) < 1e-4f; }));
}
