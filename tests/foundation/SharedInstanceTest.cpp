#include "foundation/SharedInstance.h"

#include <QList>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> made{0};

class Counted : public SharedInstance<Counted>
{
public:
    Counted() { ++made; }
    // A destructor that reaches for the shared instance, as a model that unsubscribes would.
    ~Counted()
    {
        if (reachesBackWhenDestroyed)
            Counted::shared();
    }

    bool reachesBackWhenDestroyed = false;
};

} // namespace

TEST(SharedInstance, ThreadsRacingForTheFirstUseShareOneInstance)
{
    Counted::resetShared();
    made = 0;
    QList<Counted *> addresses(16, nullptr);
    std::vector<std::thread> threads;
    for (auto &address : addresses)
        threads.emplace_back([&address] { address = &Counted::shared(); });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(made.load(), 1);
    for (auto *address : addresses)
        EXPECT_EQ(address, addresses.first());
    Counted::resetShared();
}

TEST(SharedInstance, ResetForgetsTheInstanceEvenWhenItsDestructorReachesBack)
{
    Counted::resetShared();
    made = 0;
    Counted::shared().reachesBackWhenDestroyed = true;
    Counted::resetShared(); // the destructor makes a fresh one; it must not wait on the lock held
    EXPECT_EQ(made.load(), 2);
    EXPECT_FALSE(Counted::shared().reachesBackWhenDestroyed);
    Counted::resetShared();
}
