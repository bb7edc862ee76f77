#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

// The editor's background jobs (editing operations, spectra, file reading, the filter response)
// run here, on a small pool of threads that the processor owns; there is no other thread for them
// and none is ever detached. A job is a function given its Job, whose shouldExit() it polls in any
// loop that may take long. A job holds no pointer to a component: its result goes to a completion
// that runs on the message thread, and only while the receiver the caller named still exists (a
// Component::SafePointer or a juce::WeakReference checked there). An exception thrown by a job is
// caught and reported to its completion as a failure. Owners cancel their jobs before they go
// (cancelJobsOf), and the processor shuts the service down first thing in its destructor, which
// cancels every job and joins the threads; a job must therefore never wait for the message thread.
class QUOXWorkerService
{
public:
    enum class Outcome
    {
        succeeded,
        failed,
        cancelled
    };

    class Job
    {
    public:
        // True once the job was cancelled or the service is stopping: return soon.
        bool shouldExit() const noexcept { return cancelled.load (std::memory_order_acquire); }
        // Any thread. A queued job does not start; a running one sees shouldExit().
        void cancel() noexcept { cancelled.store (true, std::memory_order_release); }
        bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }
        // Valid once finished: a cancelled job is reported cancelled even if its function returned.
        Outcome getOutcome() const noexcept { return outcome.load (std::memory_order_acquire); }
        const void* getOwner() const noexcept { return owner; }

    private:
        friend class QUOXWorkerService;
        const void* owner = nullptr;
        std::function<void (Job&)> work;
        std::function<void (Outcome, const juce::String&)> completion;
        std::function<bool()> receiverAlive;
        std::atomic<bool> cancelled { false };
        std::atomic<bool> finished { false };
        std::atomic<Outcome> outcome { Outcome::cancelled };
    };
    using JobPtr = std::shared_ptr<Job>;
    using Work = std::function<void (Job&)>;
    using Completion = std::function<void (Outcome, const juce::String& errorText)>;

    // The value a job computed, for completions of run().
    template <typename Result>
    struct JobResult
    {
        Outcome outcome = Outcome::cancelled;
        std::optional<Result> value;
        juce::String errorText;
    };

    static constexpr int kDefaultThreads = 2;

    explicit QUOXWorkerService (int maxThreads = kDefaultThreads);
    ~QUOXWorkerService();

    // Any thread. Queues work under an owner tag (for cancelJobsOf; may be null). The completion
    // runs on the message thread after the job, unless the service is gone or receiverAlive (checked
    // on the message thread) says no. After shutdown nothing runs: the job comes back finished and
    // cancelled, and its completion is never called.
    JobPtr submit (const void* owner, Work work, Completion completion = {}, std::function<bool()> receiverAlive = {});

    // A job for a receiver: a component (guarded by a SafePointer) or any class with a juce
    // WeakReference master. The receiver is the owner tag, and the completion gets it back alive.
    template <typename Result, typename Receiver>
    JobPtr run (Receiver* receiver, std::function<Result (Job&)> work,
                std::function<void (Receiver&, JobResult<Result>&)> completion)
    {
        auto result = std::make_shared<JobResult<Result>>();
        auto guard = makeGuard (receiver);
        return submit (
            receiver,
            [result, work = std::move (work)] (Job& job) { result->value.emplace (work (job)); },
            [result, guard, completion = std::move (completion)] (Outcome outcome, const juce::String& errorText) {
                if (Receiver* alive = guard; alive != nullptr && completion)
                {
                    result->outcome = outcome;
                    result->errorText = errorText;
                    if (outcome != Outcome::succeeded)
                        result->value.reset();
                    completion (*alive, *result);
                }
            },
            [guard] { return static_cast<Receiver*> (guard) != nullptr; });
    }

    // Cancels every job of an owner; with waitForRunning, returns only once none of them runs any
    // more (an owner's destructor does this, so no job outlives what it works for).
    void cancelJobsOf (const void* owner, bool waitForRunning);
    // Cancels every job, joins every thread and refuses new jobs. Idempotent.
    void shutdown();

    // Threads started and not yet joined; jobs queued or running (for tests).
    int getNumThreads();
    int getNumJobs();

private:
    template <typename Receiver>
    static auto makeGuard (Receiver* receiver)
    {
        if constexpr (std::is_base_of_v<juce::Component, Receiver>)
            return juce::Component::SafePointer<Receiver> (receiver);
        else
            return juce::WeakReference<Receiver> (receiver);
    }

    void workerLoop();
    void execute (const JobPtr& job);
    void finish (const JobPtr& job, Outcome outcome, const juce::String& errorText);

    const int maxThreads;
    std::mutex mutex;
    std::condition_variable wake, jobEnded;
    std::deque<JobPtr> queue;
    std::vector<JobPtr> running;
    std::vector<std::thread> threads;
    int idleThreads = 0;
    bool stopping = false;
    // Completions posted to the message thread hold a weak pointer to this; it dies at shutdown.
    // Workers only read anchorRef, which never changes, so the reset needs no lock of theirs.
    std::shared_ptr<int> anchor = std::make_shared<int> (0);
    const std::weak_ptr<int> anchorRef = anchor;
};
