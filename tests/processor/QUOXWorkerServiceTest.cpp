// The editor's worker service: results reach living receivers on the message thread, failures are
// reported, cancellation and shutdown end jobs promptly and join every thread.
#include "QUOXMessagePump.h"
#include "processor/QUOXAudioProcessor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using Outcome = QUOXWorkerService::Outcome;
using Job = QUOXWorkerService::Job;

// Threads of this process, as the kernel counts them.
int countProcessThreads()
{
    // Linux lists each thread of a process as one directory under this path, so counting
    // directories counts threads.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

// Holds a job until released, or until it is told to exit.
struct Gate
{
    // Both flags cross threads: the worker sets started and polls released, while the test thread
    // does the reverse, so they have to be atomic.
    std::atomic<bool> started { false }, released { false };
    void hold (Job& job)
    {
        started = true;
        // The ten-second cap lets the job return even if it is neither released nor told to exit.
        // Time limits in the tests stay far below it, so running into the cap shows up as a
        // failure.
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! released && ! job.shouldExit() && juce::Time::getMillisecondCounter() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // Call this only for a job that is sure to get a thread, because the wait has no time limit.
    // Once it returns, the job is known to be running rather than queued.
    void waitUntilStarted() const
    {
        while (! started)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
};
} // namespace

TEST (QUOXWorkerService, AResultReachesALivingComponentOnTheMessageThread)
{
    QUOXWorkerService service;
    juce::Component receiver;
    std::optional<QUOXWorkerService::JobResult<int>> got;
    bool onMessageThread = false;
    std::thread::id workerThread;
    service.run<int, juce::Component> (
        &receiver,
        [&workerThread] (Job&) {
            // Written on the worker and read by the test only after the completion has arrived, so
            // a plain variable is enough.
            workerThread = std::this_thread::get_id();
            return 6 * 7;
        },
        [&] (juce::Component& alive, QUOXWorkerService::JobResult<int>& result) {
            EXPECT_EQ (&alive, &receiver);
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            got = result;
        });
    // The completion needs the message loop to turn, and the test itself is the message thread, so
    // it has to pump here. ASSERT rather than EXPECT leaves the test before an empty optional is
    // dereferenced below.
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return got.has_value(); }));
    EXPECT_EQ (got->outcome, Outcome::succeeded);
    EXPECT_EQ (got->value.value_or (0), 42);
    EXPECT_TRUE (onMessageThread);
    EXPECT_NE (workerThread, std::this_thread::get_id()) << "the work itself ran on a worker";
}

TEST (QUOXWorkerService, AJobThatThrowsReportsAFailure)
{
    struct Case { const char* name; std::function<void()> thrower; const char* text; };
    // Three kinds of throw: a standard exception hands over its what() text, an int carries no
    // text and gets the fixed wording, and bad_alloc is matched against the what() text of the
    // usual Linux standard libraries.
    const Case cases[] = { { "std exception", [] { throw std::runtime_error ("disk gone"); }, "disk gone" },
                           { "anything else", [] { throw 7; }, "unknown error" },
                           { "bad allocation", [] { throw std::bad_alloc(); }, "std::bad_alloc" } };
    QUOXWorkerService service;
    for (const auto& c : cases)
    {
        std::optional<Outcome> outcome;
        juce::String text;
        // The lambdas refer to locals of this loop pass, so the pass has to see the completion
        // before it ends.
        auto job = service.submit (nullptr, [&c] (Job&) { c.thrower(); }, [&] (Outcome o, const juce::String& t) {
            outcome = o;
            text = t;
        });
        ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return outcome.has_value(); })) << c.name;
        EXPECT_EQ (*outcome, Outcome::failed) << c.name;
        // The returned handle has to agree with what the completion was told.
        EXPECT_EQ (job->getOutcome(), Outcome::failed) << c.name;
        EXPECT_EQ (text, juce::String (c.text)) << c.name;
    }

    // A failing computation reaches a receiver's completion without a value.
    juce::Component receiver;
    std::optional<QUOXWorkerService::JobResult<int>> got;
    // The work spells out its int return type because a body that only throws would be deduced as
    // void.
    service.run<int, juce::Component> (
        &receiver, [] (Job&) -> int { throw std::runtime_error ("no spectrum"); },
        [&] (juce::Component&, QUOXWorkerService::JobResult<int>& result) { got = result; });
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return got.has_value(); }));
    EXPECT_EQ (got->outcome, Outcome::failed);
    EXPECT_FALSE (got->value.has_value());
    EXPECT_EQ (got->errorText, "no spectrum");
}

TEST (QUOXWorkerService, NoCompletionRunsForAReceiverThatWasDeleted)
{
    QUOXWorkerService service;
    Gate gate;
    bool called = false;
    auto receiver = std::make_unique<juce::Component>();
    auto job = service.run<int, juce::Component> (
        receiver.get(),
        [&gate] (Job& j) {
            gate.hold (j);
            return 1;
        },
        [&called] (juce::Component&, QUOXWorkerService::JobResult<int>&) { called = true; });
    // The order matters: the job must be running before the receiver is deleted, and released only
    // afterwards, so that its result appears when nobody is left to take it.
    gate.waitUntilStarted();
    receiver.reset(); // the editor closes while its job runs
    gate.released = true;
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return job->isFinished(); }));
    // A finished job does not yet prove that nothing was posted for it. Pumping a little longer
    // gives a stray completion time to arrive and set the flag.
    QUOXMessagePump::runFor (100);
    // Losing the receiver drops the completion but does not cancel the job, which still runs to
    // its end and succeeds.
    EXPECT_EQ (job->getOutcome(), Outcome::succeeded);
    EXPECT_FALSE (called);

    // The same through a weak reference to a receiver that is not a component.
    struct Listener
    {
        bool called = false;
        // The macro adds the member that clears weak references when the object is destroyed,
        // which is how the deletion of a plain struct can be noticed.
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };
    auto listener = std::make_unique<Listener>();
    bool anyCalled = false;
    Gate second;
    auto weakJob = service.run<int, Listener> (
        listener.get(),
        [&second] (Job& j) {
            second.hold (j);
            return 2;
        },
        [&anyCalled] (Listener&, QUOXWorkerService::JobResult<int>&) { anyCalled = true; });
    second.waitUntilStarted();
    listener.reset();
    second.released = true;
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return weakJob->isFinished(); }));
    QUOXMessagePump::runFor (100);
    EXPECT_FALSE (anyCalled);
}

TEST (QUOXWorkerService, CancellingAnOwnersJobsEndsTheRunningOneAndDropsTheQueuedOnes)
{
    // With a single thread the gated job occupies the only worker, so the two jobs submitted after
    // it are certain to be still queued when the cancel comes.
    QUOXWorkerService service (1);
    // Only the addresses of these ints matter; they serve as two distinct owner keys.
    int owner = 0, other = 0;
    Gate gate;
    std::atomic<int> ranQueued { 0 }, ranOther { 0 };
    auto runningJob = service.submit (&owner, [&gate] (Job& j) { gate.hold (j); });
    auto queuedJob = service.submit (&owner, [&ranQueued] (Job&) { ++ranQueued; });
    auto otherJob = service.submit (&other, [&ranOther] (Job&) { ++ranOther; });
    gate.waitUntilStarted();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The gate is never released, so the running job can end early only by seeing shouldExit().
    // The second argument asks the call to wait for it.
    service.cancelJobsOf (&owner, true);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << "a job that polls ends at once";
    EXPECT_TRUE (runningJob->isFinished()) << "waiting means the running job has returned";
    // The job's function returned normally, yet the outcome is cancelled because the job had been
    // told to exit.
    EXPECT_EQ (runningJob->getOutcome(), Outcome::cancelled);
    EXPECT_TRUE (queuedJob->isFinished());
    EXPECT_EQ (queuedJob->getOutcome(), Outcome::cancelled);

    // Cancelling one owner has to leave the worker usable: the other owner's job comes up once the
    // gated one is gone.
    ASSERT_TRUE (QUOXMessagePump::runUntil ([&] { return otherJob->isFinished(); }));
    EXPECT_EQ (ranOther.load(), 1) << "another owner's job still runs";
    EXPECT_EQ (ranQueued.load(), 0);
}

TEST (QUOXWorkerService, ShutdownJoinsEveryThreadAndRefusesNewJobs)
{
    // Two threads, both about to be held by gates, keep the third job in the queue until shutdown.
    QUOXWorkerService service (2);
    Gate a, b;
    bool completed = false;
    service.submit (nullptr, [&a] (Job& j) { a.hold (j); });
    service.submit (nullptr, [&b] (Job& j) { b.hold (j); });
    auto queued = service.submit (nullptr, [] (Job&) {}, [&completed] (Outcome, const juce::String&) { completed = true; });
    a.waitUntilStarted();
    b.waitUntilStarted();
    EXPECT_EQ (service.getNumThreads(), 2);

    // Neither gate is released, so shutdown has to tell both running jobs to exit before it can
    // join their threads.
    service.shutdown();
    EXPECT_EQ (service.getNumThreads(), 0);
    EXPECT_EQ (service.getNumJobs(), 0);
    EXPECT_EQ (queued->getOutcome(), Outcome::cancelled);

    bool ran = false;
    // Submitting after shutdown still returns a usable handle. It is finished and cancelled at
    // once, with no pumping in between.
    auto late = service.submit (nullptr, [&ran] (Job&) { ran = true; }, [&completed] (Outcome, const juce::String&) { completed = true; });
    EXPECT_TRUE (late->isFinished());
    EXPECT_EQ (late->getOutcome(), Outcome::cancelled);
    QUOXMessagePump::runFor (50);
    EXPECT_FALSE (ran);
    EXPECT_FALSE (completed) << "no completion runs once the service is gone";
}

TEST (QUOXWorkerService, DestroyingTheProcessorWhileAJobRunsReturnsPromptlyAndLeavesNoThread)
{
    // The framework's own threads (timers, message queue) start with the first processor.
    std::make_unique<QUOXAudioProcessor>().reset();
    const int threadsBefore = countProcessThreads();

    auto processor = std::make_unique<QUOXAudioProcessor>();
    Gate gate;
    bool completed = false;
    auto job = processor->workerService.submit (nullptr, [&gate] (Job& j) { gate.hold (j); },
                                                [&completed] (Outcome, const juce::String&) { completed = true; });
    gate.waitUntilStarted();
    // Shows that the count does notice a running worker; without this, the comparison after
    // destruction would prove little.
    EXPECT_GT (countProcessThreads(), threadsBefore);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The explicit reset ends the job while its gate still exists. At the end of the scope the
    // gate, declared later, would be destroyed before the processor.
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    // The handle stays readable after the processor and its service are gone.
    EXPECT_TRUE (job->isFinished());
    EXPECT_EQ (job->getOutcome(), Outcome::cancelled);
    // At most, not exactly, the earlier count: threads unrelated to this processor may have ended
    // meanwhile.
    EXPECT_LE (countProcessThreads(), threadsBefore) << "no thread of the processor outlives it";
    QUOXMessagePump::runFor (50);
    EXPECT_FALSE (completed);
}
