/*
 * Runs queued jobs on worker threads and posts their completions to the message thread. A job
 * moves from queue to running to finish(), or straight to finish() when it is dropped before it
 * starts. One mutex guards the queue, the running list, the thread list, idleThreads and stopping;
 * work runs without it, so a job may submit further jobs.
 */
#include "processor/QUOXWorkerService.h"

#include <algorithm>
#include <exception>

// A limit of zero or less becomes one, otherwise queued jobs would never run.
QUOXWorkerService::QUOXWorkerService (int maxThreadsToUse) : maxThreads (std::max (1, maxThreadsToUse)) {}

QUOXWorkerService::~QUOXWorkerService()
{
    shutdown();
}

QUOXWorkerService::JobPtr QUOXWorkerService::submit (const void* owner, Work work, Completion completion,
                                                     std::function<bool()> receiverAlive)
{
    auto job = std::make_shared<Job>();
    job->owner = owner;
    job->work = std::move (work);
    job->completion = std::move (completion);
    job->receiverAlive = std::move (receiverAlive);

    const std::lock_guard<std::mutex> lock (mutex);
    if (stopping)
    {
        // The outcome needs no store here, because a new Job already starts as cancelled.
        job->cancel();
        job->finished = true;
        return job;
    }
    queue.push_back (job);
    // Threads start when work first needs them, so an instance without an editor costs none.
    if (idleThreads == 0 && (int) threads.size() < maxThreads)
        threads.emplace_back ([this] { workerLoop(); });
    wake.notify_one();
    return job;
}

// The mutex is held throughout except around execute(), so the wait, the idle count and the move
// from queue to running are one step to other threads.
void QUOXWorkerService::workerLoop()
{
    juce::Thread::setCurrentThreadName ("Quillmoth2 worker");
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        ++idleThreads;
        wake.wait (lock, [this] { return stopping || ! queue.empty(); });
        --idleThreads;
        // Tested before the queue is touched: shutdown takes the queue away, so front() could be
        // called on an empty one.
        if (stopping)
            return;
        auto job = queue.front();
        queue.pop_front();
        running.push_back (job);
        lock.unlock();
        execute (job);
        lock.lock();
        running.erase (std::find (running.begin(), running.end(), job));
        // Sent after the erase, since cancelJobsOf waits for the job to be gone from running.
        jobEnded.notify_all();
    }
}

void QUOXWorkerService::execute (const JobPtr& job)
{
    if (job->shouldExit())
    {
        finish (job, Outcome::cancelled, {});
        return;
    }
    // Whatever a job throws ends here, as a failure: an exception must never end the host.
    try
    {
        job->work (*job);
    }
    catch (const std::exception& e)
    {
        finish (job, Outcome::failed, juce::String (e.what()));
        return;
    }
    catch (...)
    {
        finish (job, Outcome::failed, "unknown error");
        return;
    }
    // Work that returned early because of a cancel lands here too, so the flag decides the
    // outcome, not the normal return.
    finish (job, job->shouldExit() ? Outcome::cancelled : Outcome::succeeded, {});
}

void QUOXWorkerService::finish (const JobPtr& job, Outcome outcome, const juce::String& errorText)
{
    // The work's captures (its inputs) go now, on this thread, not with the completion.
    job->work = nullptr;
    // The outcome goes first: a thread that sees finished set then also reads the final outcome.
    job->outcome.store (outcome, std::memory_order_release);
    job->finished.store (true, std::memory_order_release);
    if (! job->completion)
        return;

    std::weak_ptr<int> service = anchorRef;
    auto completion = std::move (job->completion);
    auto alive = std::move (job->receiverAlive);
    juce::MessageManager::callAsync ([service, completion = std::move (completion), alive = std::move (alive), outcome, errorText] {
        // Both tests run on the message thread just before the call, because service and receiver
        // may have gone while the message waited.
        if (service.expired() || (alive && ! alive()))
            return;
        try
        {
            completion (outcome, errorText);
        }
        catch (...)
        {
            // A failing completion must not take the message loop down with it.
            jassertfalse;
        }
    });
}

// With waitForRunning, a job must not call this for its own owner: it would wait for itself to
// leave running.
void QUOXWorkerService::cancelJobsOf (const void* owner, bool waitForRunning)
{
    std::vector<JobPtr> dropped;
    std::unique_lock<std::mutex> lock (mutex);
    for (auto it = queue.begin(); it != queue.end();)
    {
        if ((*it)->owner == owner)
        {
            dropped.push_back (*it);
            it = queue.erase (it);
        }
        else
        {
            ++it;
        }
    }
    for (auto& job : running)
        if (job->owner == owner)
            job->cancel();
    if (waitForRunning)
        jobEnded.wait (lock, [this, owner] {
            return std::none_of (running.begin(), running.end(), [owner] (const JobPtr& job) { return job->owner == owner; });
        });
    lock.unlock();
    // Done after unlocking, because finish() destroys the work's captures, whose destructors may
    // run arbitrary code. These completions are still posted, with the outcome cancelled.
    for (auto& job : dropped)
    {
        job->cancel();
        finish (job, Outcome::cancelled, {});
    }
}

void QUOXWorkerService::shutdown()
{
    std::vector<std::thread> toJoin;
    std::deque<JobPtr> dropped;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
        anchor.reset();
        for (auto& job : running)
            job->cancel();
        dropped.swap (queue);
        toJoin.swap (threads);
        wake.notify_all();
    }
    // Joined without the mutex, which every worker needs again before it can leave its loop. A
    // second call finds both lists empty.
    for (auto& thread : toJoin)
        thread.join();
    for (auto& job : dropped)
    {
        job->cancel();
        // Cleared so that finish() marks the job finished but posts nothing.
        job->completion = nullptr;
        finish (job, Outcome::cancelled, {});
    }
}

int QUOXWorkerService::getNumThreads()
{
    const std::lock_guard<std::mutex> lock (mutex);
    return (int) threads.size();
}

int QUOXWorkerService::getNumJobs()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // A job counts until its worker removes it from running, slightly after isFinished() turns
    // true.
    return (int) (queue.size() + running.size());
}
