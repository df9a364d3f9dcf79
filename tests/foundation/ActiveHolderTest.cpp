#include "foundation/ActiveHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

struct Value
{
    int id;
};

// Making the real value can take long (the shell reads the login search path); meanwhile a
// double can still be put in place and the holder's other users are not held up.
TEST(ActiveHolderTest, ASlowFirstMakeHoldsNobodyElseUp)
{
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> making;
    ActiveHolder<Value> holder([&] {
        making.set_value();
        released.wait();
        return std::make_shared<Value>(Value{1});
    });

    auto first = std::async(std::launch::async, [&] { return holder.get().id; });
    making.get_future().wait();

    auto replaced = std::async(std::launch::async, [&] { holder.set(std::make_shared<Value>(Value{2})); });
    if (replaced.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        release.set_value();
        FAIL() << "set() waited for the maker";
    }
    EXPECT_EQ(holder.get().id, 2);

    release.set_value();
    // The value put in place wins over the one made meanwhile.
    EXPECT_EQ(first.get(), 2);
    EXPECT_EQ(holder.get().id, 2);
}

} // namespace
