/*
 * Runs small journalled requests through a SwitchQueue and checks their order, that no two
 * overlap, what a request sees of the queue's marks, and what closing does to running, waiting and
 * later requests. The requests run on worker threads, so promises hold them at known points and
 * the journal collects their names under a mutex. The tests wait for idle workers before their
 * queue and journal go out of scope, because the requests refer to both.
 */
#include "php/SwitchQueue.h"

#include "foundation/Async.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

namespace {

// The queue's worker, and every other, has ended (none of these requests waits for the GUI thread).
void waitUntilIdle()
{
    while (!Async::idle())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What the requests saw of the queue while they ran, from whatever thread.
struct Journal
{
    QMutex mutex;
    QStringList entries;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};

    // The returned function holds references to this journal and to the queue, so both must
    // outlive its run.
    std::function<void()> request(SwitchQueue &queue, const QString &name, int milliseconds = 2)
    {
        return [this, &queue, name, milliseconds] {
            // The counter rises before the pause and falls after the entry, so a second request
            // starting in between sees 2 and marks the overlap.
            if (++running > 1)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            {
                QMutexLocker lock(&mutex);
                entries.append(name + (queue.isSilent() ? QStringLiteral(" silent") : QString()));
            }
            --running;
        };
    }

    QStringList seen()
    {
        QMutexLocker lock(&mutex);
        return entries;
    }
};

// Every worker busy and none to spare: the requests still run, in order, one at a time.
TEST(SwitchQueueTest, RequestsRunInOrderOneAtATimeWithoutAFreeWorker)
{
    auto &workers = Async::workers();
    const int threads = workers.maxThreadCount();
    workers.setMaxThreadCount(1);
    std::promise<void> release;
    // Occupies the sole worker until release is set; sharing the future makes it copyable, and the
    // lambda with it.
    Async::detach([held = release.get_future().share()] { held.wait(); });

    SwitchQueue queue;
    Journal journal;
    QStringList asked;
    for (int i = 0; i < 12; ++i) {
        // Twelve requests over the names 8.0 to 8.3 bring each name three times, so a queue that
        // merged repeats would fail the comparison.
        const QString name = QStringLiteral("8.%1").arg(i % 4);
        asked.append(name);
        queue.enqueue(journal.request(queue, name), SwitchQueue::Kind::phpSwitch);
    }
    EXPECT_EQ(queue.pending(), 12) << "counted as soon as asked";
    auto waited = std::async(std::launch::async, [&] {
        queue.enqueueAndWait(journal.request(queue, QStringLiteral("last")), SwitchQueue::Kind::phpSwitch);
        return journal.seen();
    });
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "a request waited for a free worker";
    asked.append(QStringLiteral("last"));
    EXPECT_EQ(waited.get(), asked) << "the waiting request returns once it has run, after all before it";
    EXPECT_FALSE(journal.overlapped.load());

    // The held worker has to be released first, or the wait for idle workers would never end. The
    // pool is shared, so its thread count is put back afterwards.
    release.set_value();
    waitUntilIdle();
    workers.setMaxThreadCount(threads);
}

TEST(SwitchQueueTest, ARequestsMarksAreItsOwnAndAFailureLetsTheNextGo)
{
    SwitchQueue queue;
    Journal journal;
    QStringList failedSeen;
    queue.enqueue(
        [&] {
            queue.setFailedServices({QStringLiteral("nginx")});
            journal.request(queue, QStringLiteral("8.1"))();
            throw std::runtime_error("brew failed");
        },
        SwitchQueue::Kind::phpSwitch, SwitchQueue::Silence::silent);
    // The repair in line counts as no switch.
    queue.enqueue([&] { failedSeen = queue.failedServices(); }, SwitchQueue::Kind::other);
    EXPECT_EQ(queue.pending(), 1);
    queue.enqueueAndWait(journal.request(queue, QStringLiteral("8.2")), SwitchQueue::Kind::phpSwitch);

    // The second switch shows no silent mark and the request in between sees no failed nginx, so
    // neither mark outlives its request, even one that threw.
    EXPECT_EQ(journal.seen(), (QStringList{QStringLiteral("8.1 silent"), QStringLiteral("8.2")}));
    EXPECT_TRUE(failedSeen.isEmpty());
    EXPECT_EQ(queue.pending(), 2) << "finishing is the switch's own step";
    waitUntilIdle();
}

// Quitting: the running request ends, those waiting and those asked later never run, and a
// caller waiting for one is let go.
TEST(SwitchQueueTest, ClosingDropsTheWaitingRequestsAndLetsTheRunningOneEnd)
{
    SwitchQueue queue;
    Journal journal;
    // The first promise tells the test that the request is running, since a close before that
    // could drop it; the second keeps it running across the close.
    std::promise<void> started;
    std::promise<void> release;
    queue.enqueue(
        [&, held = release.get_future().share()] {
            started.set_value();
            held.wait();
            journal.request(queue, QStringLiteral("running"))();
        },
        SwitchQueue::Kind::phpSwitch);
    for (int i = 0; i < 5; ++i)
        queue.enqueue(journal.request(queue, QStringLiteral("waiting")), SwitchQueue::Kind::phpSwitch);
    auto waiter = std::async(std::launch::async, [&] {
        queue.enqueueAndWait(journal.request(queue, QStringLiteral("awaited")), SwitchQueue::Kind::phpSwitch);
    });
    started.get_future().wait();
    // One running, five waiting and one awaited make 7. The awaited one is added from another
    // thread, so the close has to wait until it is counted.
    while (queue.pending() < 7)
        std::this_thread::yield();

    queue.close();
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(queue.pending(), 1) << "only the running switch";
    release.set_value();
    waitUntilIdle();
    // On a closed queue this call has to return without running its request, or the test would
    // hang here.
    queue.enqueueAndWait(journal.request(queue, QStringLiteral("later")), SwitchQueue::Kind::phpSwitch);
    EXPECT_EQ(journal.seen(), QStringList{QStringLiteral("running")});
}

} // namespace
