#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Collapses a burst of file events into few answers. An event is accepted when no answer is on
// its way and the last accepted one is more than `window` seconds ago; it is answered `delay`
// seconds later (at once for 0). An event inside the window is not answered on its own, but the
// window's end brings one more answer, so the last change of a burst is never missed.
//
// Times come from Clock and the waits from the scheduler, which tests replace to run fast and
// in a fixed order. GUI thread only.
class QuietPeriod
{
public:
    // Calls `step` after `seconds` on the thread of `context`, unless `context` is gone by then.
    using Scheduler = std::function<void(double seconds, QObject *context, std::function<void()> step)>;

    QuietPeriod(double window, double delay, std::function<void()> answer);
    ~QuietPeriod();

    void event();

    std::optional<QDateTime> lastUpdate() const { return m_lastUpdate; }

    // QTimer by default; tests put in one that records the steps and runs them when told.
    static void setScheduler(Scheduler scheduler);
    static void resetScheduler();

private:
    void accept();
    void after(double seconds, std::function<void()> step);

    const double m_window;
    const double m_delay;
    std::function<void()> m_answer;
    // Scheduled steps are dropped once this object is gone.
    std::unique_ptr<QObject> m_context;
    std::optional<QDateTime> m_lastUpdate;
    bool m_answerPending = false;
    bool m_trailingPending = false;
};
