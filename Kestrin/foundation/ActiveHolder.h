#pragma once

#include <functional>
#include <memory>
#include <mutex>

// The storage behind ActiveShell, ActiveFileSystem and ActiveCommand: created on first use by
// `make`, replaceable by a double.
template <typename Protocol> class ActiveHolder
{
public:
    explicit ActiveHolder(std::function<std::shared_ptr<Protocol>()> make) : m_make(std::move(make)) {}

    Protocol &get()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_value)
                return *m_value;
        }
        // Making the real one can take seconds (the shell reads the login PATH): one maker at a
        // time, and never under the lock that set() and every other use take.
        std::lock_guard making(m_makeMutex);
        {
            std::lock_guard lock(m_mutex);
            if (m_value)
                return *m_value;
        }
        auto made = m_make();
        std::lock_guard lock(m_mutex);
        if (!m_value)
            m_value = std::move(made);
        return *m_value;
    }

    void set(std::shared_ptr<Protocol> value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

private:
    std::mutex m_mutex;
    std::mutex m_makeMutex;
    std::function<std::shared_ptr<Protocol>()> m_make;
    std::shared_ptr<Protocol> m_value;
};
