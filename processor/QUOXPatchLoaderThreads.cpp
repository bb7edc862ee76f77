/*
 * Keeps the loader threads in a list under a mutex, beside one worker that sleeps on a semaphore
 * and takes its work from atomics. A job's thread sets its done flag last, and the next start or
 * getNumRunning joins it and frees its entry. The semaphore may only be destroyed once the worker
 * has been joined.
 */
#include "processor/QUOXPatchLoaderThreads.h"

#include <cerrno>
#include <chrono>

QUOXPatchLoaderThreads::QUOXPatchLoaderThreads()
{
    sem_init (&requestPosted, 0, 0);
}

QUOXPatchLoaderThreads::~QUOXPatchLoaderThreads()
{
    cancelAndJoinAll();
    sem_destroy (&requestPosted);
}

void QUOXPatchLoaderThreads::joinFinished()
{
    for (auto it = jobs.begin(); it != jobs.end();)
    {
        if (it->done.load())
        {
            if (it->thread.joinable())
                it->thread.join();
            it = jobs.erase (it);
        }
        else
            ++it;
    }
}

void QUOXPatchLoaderThreads::start (std::function<void()> job)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (isCancelled())
        return;
    joinFinished();
    jobs.emplace_back();
    auto& entry = jobs.back();
    // The entry is captured by reference: list nodes keep their address when others come and go,
    // and when cancelAndJoinAll swaps the list out.
    entry.thread = std::thread ([&entry, job = std::move (job)] {
        job();
        entry.done = true;
    });
}

void QUOXPatchLoaderThreads::startRequestWorker (std::function<void (int)> handler, std::function<void()> preparation)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (worker.joinable() || isCancelled())
        return;
    worker = std::thread ([this, handler = std::move (handler), preparation = std::move (preparation)] {
        for (;;)
        {
            while (sem_wait (&requestPosted) != 0 && errno == EINTR)
            {
            }
            if (isCancelled())
                return;
            // Raised before the pending flag is taken down, so that isPreparing never finds both
            // false while a preparation is still due.
            preparationRunning = true;
            if (preparationPending.exchange (false, std::memory_order_acq_rel) && preparation != nullptr)
                preparation();
            preparationRunning = false;
            // Two quick posts wake the worker twice but leave one request; the second wake finds
            // kNoRequest and sleeps again.
            const int request = pendingRequest.exchange (kNoRequest, std::memory_order_acq_rel);
            if (request != kNoRequest)
                handler (request);
        }
    });
}

bool QUOXPatchLoaderThreads::sleepUnlessCancelled (int milliseconds, int stepMs) const
{
    for (int waited = 0; waited < milliseconds; waited += stepMs)
    {
        if (isCancelled())
            return false;
        // The last step is cut to the rest: 12 ms in steps of 5 sleeps 5, 5 and 2.
        std::this_thread::sleep_for (std::chrono::milliseconds (std::min (stepMs, milliseconds - waited)));
    }
    return ! isCancelled();
}

void QUOXPatchLoaderThreads::cancelAndJoinAll()
{
    // Set before the lock is taken: a concurrent start either sees it or has its job listed before
    // the swap.
    cancelled = true;
    sem_post (&requestPosted); // the worker wakes and sees the cancel
    std::list<Job> toJoin;
    std::thread workerToJoin;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        toJoin.swap (jobs);
        workerToJoin.swap (worker);
    }
    // Joined outside the lock: a loader that is finishing may still start no new job (cancelled).
    for (auto& job : toJoin)
        if (job.thread.joinable())
            job.thread.join();
    if (workerToJoin.joinable())
        workerToJoin.join();
}

int QUOXPatchLoaderThreads::getNumRunning()
{
    const std::lock_guard<std::mutex> lock (mutex);
    joinFinished();
    return (int) jobs.size();
}
