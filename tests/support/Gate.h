#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds back each of its lines until all of them have arrived: the lines only get through when
// they run at the same time. Waits at most five seconds, then lets the line go and remembers
// that they did not.
class Gate
{
public:
    explicit Gate(const QStringList &lines) : m_lines(lines.begin(), lines.end()) {}

    // Returns at once for a line that is not one of the gate's.
    void arrive(const QString &line)
    {
        if (!m_lines.contains(line))
            return;
        std::unique_lock lock(m_mutex);
        m_arrived.insert(line);
        m_arrival.notify_all();
        if (!m_arrival.wait_for(lock, std::chrono::seconds(5), [this] { return m_arrived.size() >= m_lines.size(); }))
            m_together = false;
    }

    bool ranTogether() const
    {
        std::lock_guard lock(m_mutex);
        return m_together && m_arrived.size() == m_lines.size();
    }

private:
    const QSet<QString> m_lines;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrival;
    QSet<QString> m_arrived;
    bool m_together = true;
};
