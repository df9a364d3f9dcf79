#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The line that version switches wait in: each request takes a ticket when it is made and runs
// in ticket order, one at a time, whichever worker picks it up first. During its turn a switch
// carries its own marks (silent, the services it could not start); they never reach the next.
class SwitchQueue
{
public:
    using Ticket = quint64;
    enum class Silence { notifies, silent };

    // Holds the turn from waitForTurn() until it is destroyed, however the switch ends; then
    // the marks are cleared and the next ticket goes.
    class Turn
    {
    public:
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { m_queue.endTurn(); }

    private:
        friend SwitchQueue;
        explicit Turn(SwitchQueue &queue) : m_queue(queue) {}
        SwitchQueue &m_queue;
    };

    // Takes the next ticket and counts the switch as pending.
    Ticket enqueueSwitch();
    // Takes the next ticket for other work that must not overlap a switch; it counts as none.
    Ticket takeTicket();
    // Blocks until `ticket` is served. Call it from a worker.
    [[nodiscard]] Turn waitForTurn(Ticket ticket, Silence silence = Silence::notifies);
    // The switch's own work is done (its completion may still run): it no longer counts.
    void finishSwitch() { --m_pending; }
    // Switches requested and not yet finished, the running one included.
    int pending() const { return m_pending; }

    // The marks of the switch that holds the turn; read and written only during it.
    bool isSilent() const { return m_silence == Silence::silent; }
    QStringList failedServices() const { return m_failedServices; }
    void setFailedServices(const QStringList &services) { m_failedServices = services; }

private:
    void endTurn();

    std::mutex m_mutex;
    std::condition_variable m_turnChanged;
    Ticket m_nextTicket = 0;
    Ticket m_servingTicket = 0;
    std::atomic<int> m_pending{0};
    Silence m_silence = Silence::notifies;
    QStringList m_failedServices;
};
