#include "php/SwitchQueue.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QThreadPool>

#include <chrono>
#include <thread>

namespace {

// Workers pick up the tickets in reverse order; the turns still go in ticket order, one at a time.
TEST(SwitchQueueTest, TurnsGoInTicketOrderOneAtATimeWhicheverWorkerStartsFirst)
{
    SwitchQueue queue;
    QList<SwitchQueue::Ticket> tickets;
    for (int i = 0; i < 4; ++i)
        tickets.append(queue.enqueueSwitch());
    EXPECT_EQ(queue.pending(), 4);

    QMutex mutex;
    QList<SwitchQueue::Ticket> served;
    std::atomic<int> inTurn{0};
    std::atomic<bool> overlapped{false};
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (auto it = tickets.rbegin(); it != tickets.rend(); ++it) {
        const auto ticket = *it;
        pool.start([&, ticket] {
            const auto turn = queue.waitForTurn(ticket);
            if (++inTurn > 1)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            {
                QMutexLocker lock(&mutex);
                served.append(ticket);
            }
            queue.finishSwitch();
            --inTurn;
        });
    }
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(served, tickets);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(queue.pending(), 0);
}

TEST(SwitchQueueTest, ASwitchsMarksAreItsOwnAndNeverReachTheNext)
{
    SwitchQueue queue;
    const auto silent = queue.enqueueSwitch();
    const auto loud = queue.enqueueSwitch();
    {
        const auto turn = queue.waitForTurn(silent, SwitchQueue::Silence::silent);
        EXPECT_TRUE(queue.isSilent());
        queue.setFailedServices({QStringLiteral("nginx")});
        EXPECT_EQ(queue.failedServices(), QStringList{QStringLiteral("nginx")});
    }
    const auto turn = queue.waitForTurn(loud);
    EXPECT_FALSE(queue.isSilent());
    EXPECT_TRUE(queue.failedServices().isEmpty());
}

// A switch that throws ends its turn all the same; other work in line does not count as pending.
TEST(SwitchQueueTest, AFailingTurnLetsTheNextGoAndOtherWorkIsNotPending)
{
    SwitchQueue queue;
    const auto failing = queue.enqueueSwitch();
    const auto repair = queue.takeTicket();
    EXPECT_EQ(queue.pending(), 1);
    try {
        const auto turn = queue.waitForTurn(failing);
        throw std::runtime_error("brew failed");
    } catch (const std::runtime_error &) {
    }
    std::thread worker([&] { const auto turn = queue.waitForTurn(repair); });
    worker.join(); // hangs here if the failed switch kept the turn
    EXPECT_EQ(queue.pending(), 1) << "finishing is the switch's own step";
}

} // namespace
