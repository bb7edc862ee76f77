#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include <semaphore.h>

// The threads that load patches for one processor. Each load runs on a thread of its own; the
// owner's destructor cancels and joins them all (cancelAndJoinAll), so that no loader touches the
// processor after it is gone. A worker that lives as long as the owner takes program changes
// posted from the audio thread, which may neither parse a file nor start a thread.
class QUOXPatchLoaderThreads
{
public:
    static constexpr int kNoRequest = -1;

    QUOXPatchLoaderThreads();
    ~QUOXPatchLoaderThreads();

    // Runs job on a new thread; finished threads of earlier jobs are joined first. Nothing runs
    // once the threads are cancelled.
    void start (std::function<void()> job);

    // Starts the worker that calls handler for each posted request and preparation for each posted
    // preparation (from the first call on).
    void startRequestWorker (std::function<void (int)> handler, std::function<void()> preparation = {});
    // Audio thread: posts a request for the worker; a later one replaces one not yet taken. The
    // worker sleeps on a POSIX semaphore: posting one neither locks nor allocates, and the worker
    // costs no wake at all while no program change comes.
    void postRequest (int request) noexcept
    {
        pendingRequest.store (request, std::memory_order_release);
        sem_post (&requestPosted);
    }

    // Audio thread: asks the worker to prepare the engine again (after a bypass); like postRequest
    // it neither locks nor allocates. Requests not yet taken make one preparation.
    void postPreparation() noexcept
    {
        preparationPending.store (true, std::memory_order_release);
        sem_post (&requestPosted);
    }

    // Whether a posted preparation is still waiting or running.
    bool isPreparing() const noexcept { return preparationPending.load() || preparationRunning.load(); }

    // A loader's waits end early once this is set.
    bool isCancelled() const noexcept { return cancelled.load (std::memory_order_acquire); }
    // Sleeps up to milliseconds in short steps; false when the threads were cancelled meanwhile.
    bool sleepUnlessCancelled (int milliseconds, int stepMs = 5) const;
    // Stops taking work, ends the waits and joins every thread.
    void cancelAndJoinAll();

    // Threads started and not yet joined (for tests).
    int getNumRunning();

private:
    struct Job
    {
        std::thread thread;
        std::atomic<bool> done { false };
    };
    void joinFinished();

    std::mutex mutex;
    std::list<Job> jobs;
    std::thread worker;
    std::atomic<int> pendingRequest { kNoRequest };
    std::atomic<bool> preparationPending { false }, preparationRunning { false };
    sem_t requestPosted {};
    std::atomic<bool> cancelled { false };
};
