#pragma once

#include <memory>
#include <mutex>

// The one way to be a program-wide object: `Type::shared()` makes it on first use, from any
// thread, and `Type::resetShared()` forgets it so that a test starts from nothing. A type
// derives from SharedInstance<Type> and, when its constructor is private, befriends it.
template <typename T> class SharedInstance
{
public:
    static T &shared()
    {
        auto &slot = storage();
        std::lock_guard lock(slot.mutex);
        if (!slot.instance)
            slot.instance.reset(new T());
        return *slot.instance;
    }

    // The instance when one has been made, else none; makes nothing.
    static T *existingShared()
    {
        auto &slot = storage();
        std::lock_guard lock(slot.mutex);
        return slot.instance.get();
    }

    static void resetShared()
    {
        std::unique_ptr<T> forgotten;
        auto &slot = storage();
        std::lock_guard lock(slot.mutex);
        forgotten.swap(slot.instance);
        // Destroyed after the lock is released (declared first), so a destructor that reaches
        // for the shared instance again does not wait on itself.
    }

protected:
    SharedInstance() = default;
    ~SharedInstance() = default;

private:
    struct Slot
    {
        // Not destroyed when the process ends: the window system may be gone by then (Qt's X11
        // plugin calls exit() on a lost display), and a window or tray icon destroyed without it
        // crashes. Windows go with the application object instead; resetShared() still destroys.
        ~Slot() { (void)instance.release(); }

        std::mutex mutex;
        std::unique_ptr<T> instance;
    };

    static Slot &storage()
    {
        static Slot slot;
        return slot;
    }
};
