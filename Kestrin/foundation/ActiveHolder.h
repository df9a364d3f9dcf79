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
        std::lock_guard lock(m_mutex);
        if (!m_value)
            m_value = m_make();
        return *m_value;
    }

    void set(std::shared_ptr<Protocol> value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

private:
    std::mutex m_mutex;
    std::function<std::shared_ptr<Protocol>()> m_make;
    std::shared_ptr<Protocol> m_value;
};
