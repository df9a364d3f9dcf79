/*
 * Hands requests from several threads to a single worker that runs them one by one. add() appends
 * under the mutex and starts a thread only when none is draining; drain() takes requests from the
 * front until the queue is empty and then lets its thread end. Work and `ended` callbacks run
 * without the mutex, so they may enqueue more. close() empties the queue and refuses later
 * requests, yet still calls `ended`, so that no waiter hangs.
 */
#include "php/SwitchQueue.h"

#include "foundation/Async.h"
#include "foundation/Log.h"

#include <condition_variable>
#include <memory>
#include <utility>

void SwitchQueue::enqueue(std::function<void()> work, Kind kind, Silence silence)
{
    add({std::move(work), kind, silence, {}});
}

void SwitchQueue::enqueueAndWait(std::function<void()> work, Kind kind, Silence silence)
{
    struct Waiter
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    // Shared with the callback, which may still be letting go of the mutex when the waiting thread
    // has already returned.
    auto waiter = std::make_shared<Waiter>();
    add({std::move(work), kind, silence, [waiter] {
             std::lock_guard lock(waiter->mutex);
             waiter->done = true;
             waiter->ended.notify_all();
         }});
    std::unique_lock lock(waiter->mutex);
    // The condition covers work that ended before the wait began, and wake-ups without a cause.
    waiter->ended.wait(lock, [&] { return waiter->done; });
}

void SwitchQueue::add(Request request)
{
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        lock.unlock();
        Log::info(QStringLiteral("Kestrin is quitting: a switch or repair requested now does not run."));
        if (request.ended)
            request.ended();
        return;
    }
    if (request.kind == Kind::phpSwitch)
        ++m_pending;
    m_requests.push_back(std::move(request));
    const bool startWorker = !std::exchange(m_draining, true);
    lock.unlock();
    // The worker waits for the GUI thread during a switch: a thread of its own, so that it
    // never holds, or waits for, one that others need.
    if (startWorker)
        Async::detachOnOwnThread([this] { drain(); });
}

void SwitchQueue::drain()
{
    for (;;) {
        Request request;
        {
            std::lock_guard lock(m_mutex);
            if (m_requests.empty()) {
                // Cleared under the same lock that found the queue empty. A request added later
                // therefore sees false and starts a new worker; none is left lying without one.
                m_draining = false;
                return;
            }
            request = std::move(m_requests.front());
            m_requests.pop_front();
            m_silence = request.silence;
        }
        try {
            request.work();
        } catch (const std::exception &error) {
            Log::error(QString::fromUtf8(error.what()));
        }
        {
            std::lock_guard lock(m_mutex);
            m_silence = Silence::notifies;
            m_failedServices.clear();
            m_failedSocketLink.reset();
        }
        if (request.ended)
            request.ended();
    }
}

void SwitchQueue::close()
{
    std::deque<Request> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_requests);
    }
    for (auto &request : dropped) {
        if (request.kind == Kind::phpSwitch)
            --m_pending;
        if (request.ended)
            request.ended();
    }
}
