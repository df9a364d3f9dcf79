#include "php/SwitchQueue.h"

SwitchQueue::Ticket SwitchQueue::enqueueSwitch()
{
    const auto ticket = takeTicket();
    ++m_pending;
    return ticket;
}

SwitchQueue::Ticket SwitchQueue::takeTicket()
{
    std::lock_guard lock(m_mutex);
    return m_nextTicket++;
}

SwitchQueue::Turn SwitchQueue::waitForTurn(Ticket ticket, Silence silence)
{
    std::unique_lock lock(m_mutex);
    m_turnChanged.wait(lock, [&] { return m_servingTicket == ticket; });
    m_silence = silence;
    return Turn(*this);
}

void SwitchQueue::endTurn()
{
    {
        std::lock_guard lock(m_mutex);
        m_silence = Silence::notifies;
        m_failedServices.clear();
        ++m_servingTicket;
    }
    m_turnChanged.notify_all();
}
