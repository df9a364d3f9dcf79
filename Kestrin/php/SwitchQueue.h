#pragma once

#include "php/PhpSwitcher.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// The line that version switches wait in. A request is data: it waits in the queue, not on a
// thread, and one worker of the queue's own runs the requests in the order they were made, one
// at a time, while any are left. During its turn a request carries its own marks (silent, the
// services it could not start, the socket link it could not make); they never reach the next.
class SwitchQueue
{
public:
    enum class Silence { notifies, silent };
    // A switch counts as pending until it finishes; other work that must not overlap a switch
    // (the Valet repair) counts as none.
    enum class Kind { phpSwitch, other };

    // Queues `work` and returns at once.
    void enqueue(std::function<void()> work, Kind kind, Silence silence = Silence::notifies);
    // Queues `work` and returns once it has run, or has been dropped when the queue closed.
    // Call it from a worker, never from the GUI thread or from a request of this queue.
    void enqueueAndWait(std::function<void()> work, Kind kind, Silence silence = Silence::notifies);

    // The switch's own work is done (its completion may still run): it no longer counts.
    void finishSwitch() { --m_pending; }
    // Switches requested and not yet finished, the running one included.
    int pending() const { return m_pending; }

    // No request starts from now on: those waiting are dropped, the running one ends (on quitting).
    void close();

    // The marks of the request that holds the turn; read and written only during it.
    bool isSilent() const { return m_silence == Silence::silent; }
    QStringList failedServices() const { return m_failedServices; }
    void setFailedServices(const QStringList &services) { m_failedServices = services; }
    std::optional<SocketLinkFailure> failedSocketLink() const { return m_failedSocketLink; }
    void setFailedSocketLink(const std::optional<SocketLinkFailure> &failure) { m_failedSocketLink = failure; }

private:
    struct Request
    {
        std::function<void()> work;
        Kind kind;
        Silence silence;
        // Called once the request has run or has been dropped; may be empty.
        std::function<void()> ended;
    };

    void add(Request request);

    // The queue's worker: runs the requests until none is left.
    void drain();

    std::mutex m_mutex;
    std::deque<Request> m_requests;
    bool m_draining = false;
    bool m_closed = false;
    std::atomic<int> m_pending{0};
    Silence m_silence = Silence::notifies;
    QStringList m_failedServices;
    std::optional<SocketLinkFailure> m_failedSocketLink;
};
