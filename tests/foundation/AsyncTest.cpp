#include "support/Gate.h"

#include "foundation/Async.h"
#include "foundation/KestrinError.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// The pool at the given size for the life of the object.
class PoolSize
{
public:
    explicit PoolSize(int threads) : m_threads(Async::workers().maxThreadCount())
    {
        Async::workers().setMaxThreadCount(threads);
    }
    ~PoolSize() { Async::workers().setMaxThreadCount(m_threads); }

private:
    int m_threads;
};

QList<std::function<void()>> stepsThrough(Gate &gate, const QStringList &names)
{
    QList<std::function<void()>> steps;
    for (const auto &name : names)
        steps.append([&gate, name] { gate.arrive(name); });
    return steps;
}

TEST(AsyncTest, TogetherRunsEveryStepAtTheSameTimeAndReturnsWhenAllHaveEnded)
{
    PoolSize pool(8);
    const QStringList names{"a", "b", "c", "d"};
    Gate gate(names);
    Async::together(stepsThrough(gate, names));
    EXPECT_TRUE(gate.ranTogether());
    Async::together({});
}

TEST(AsyncTest, TogetherInsideTogetherEndsOnAFullPool)
{
    // One worker for four nested batches: the steps no worker takes run on their callers.
    PoolSize pool(1);
    std::atomic<int> ran{0};
    QList<std::function<void()>> outer;
    for (int i = 0; i < 4; ++i)
        outer.append([&ran] { Async::together({[&ran] { ++ran; }, [&ran] { ++ran; }, [&ran] { ++ran; }}); });
    Async::together(outer);
    EXPECT_EQ(ran.load(), 12);
}

TEST(AsyncTest, GroupsInsideGroupsStartEveryStepAtOnceWhateverThePoolHolds)
{
    // The steps of four groups of two, each group a step of the outer one: all eight wait for
    // each other, so they only get through when none waited for a free worker.
    PoolSize pool(1);
    QStringList names;
    for (int i = 0; i < 8; ++i)
        names.append(QString::number(i));
    Gate gate(names);
    QList<std::function<void()>> outer;
    for (int i = 0; i < 4; ++i)
        outer.append([&gate, &names, i] { Async::together(stepsThrough(gate, names.mid(i * 2, 2))); });
    Async::together(outer);
    EXPECT_TRUE(gate.ranTogether());
}

TEST(AsyncTest, TogetherThrowsTheFirstErrorOnceEveryStepHasEnded)
{
    PoolSize pool(8);
    std::atomic<bool> slowEnded{false};
    try {
        Async::together({[] { throw KestrinError(QStringLiteral("first")); },
                         [&slowEnded] {
                             Async::sleep(0.1);
                             slowEnded = true;
                         }});
        ADD_FAILURE() << "the error was lost";
    } catch (const KestrinError &error) {
        EXPECT_EQ(error.message(), "first");
    }
    EXPECT_TRUE(slowEnded.load());
}

TEST(AsyncTest, FinishingWorkersServesTheirGuiStepsAndReturnsOnceAllHaveEnded)
{
    // A worker that waits for the GUI thread and one that posts to it after some work: waiting
    // for the pool alone would never end the first, and would drop the second's step.
    std::atomic<bool> servedWaiting{false};
    std::atomic<bool> servedPosted{false};
    std::atomic<int> ended{0};
    Async::detach([&] {
        Async::onMainAndWait([&] { servedWaiting = true; });
        ++ended;
    });
    Async::detach([&] {
        Async::sleep(0.1);
        Async::post([&] { servedPosted = true; });
        ++ended;
    });
    Async::finishWorkers();
    EXPECT_EQ(ended.load(), 2);
    EXPECT_TRUE(servedWaiting.load());
    EXPECT_TRUE(servedPosted.load());
}

// A context deleted while its work runs gets none of the callbacks; one that lives gets each,
// whether the work returned, threw or posted a step of its own.
TEST(AsyncTest, TheCallbacksOfAContextGoWithIt)
{
    for (const bool deleted : {false, true}) {
        auto *context = new QObject;
        QSemaphore release;
        int done = 0;
        int failed = 0;
        int posted = 0;
        Async::run(
            context,
            [&] {
                release.acquire();
                return 1;
            },
            [&](int) { ++done; }, [&](const KestrinError &) { ++failed; });
        Async::run(
            context,
            [&] {
                release.acquire();
                throw KestrinError(QStringLiteral("broken"));
            },
            [&] { ++done; }, [&](const KestrinError &) { ++failed; });
        const QPointer<QObject> taken(context);
        Async::detach([&, taken] {
            release.acquire();
            Async::post(taken, [&] { ++posted; });
        });
        if (deleted)
            delete context;
        release.release(3);
        Async::finishWorkers();
        EXPECT_EQ(done, deleted ? 0 : 1) << deleted;
        EXPECT_EQ(failed, deleted ? 0 : 1) << deleted;
        EXPECT_EQ(posted, deleted ? 0 : 1) << deleted;
        if (!deleted)
            delete context;
    }
}

} // namespace
