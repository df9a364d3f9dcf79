/*
 * Decides for each event whether it is answered now, later or not on its own. event() drops what a
 * waiting answer will cover and, inside the window, arranges one trailing accept(); otherwise it
 * accepts at once. accept() restarts the window and answers directly or through after(), which
 * ties the wait to m_context, so that it ends with the object.
 */
#include "php/QuietPeriod.h"

#include "foundation/Clock.h"

#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

QuietPeriod::Scheduler timerScheduler()
{
    return [](double seconds, QObject *context, std::function<void()> step) {
        // Rounded up, since a plain cast would shorten the wait: 0.0004 seconds gives 1 ms, not 0.
        QTimer::singleShot(static_cast<int>(std::ceil(seconds * 1000)), context, std::move(step));
    };
}

QuietPeriod::Scheduler &scheduler()
{
    static QuietPeriod::Scheduler current = timerScheduler();
    return current;
}

} // namespace

QuietPeriod::QuietPeriod(double window, double delay, std::function<void()> answer)
    : m_window(window), m_delay(delay), m_answer(std::move(answer)), m_context(std::make_unique<QObject>())
{}

QuietPeriod::~QuietPeriod() = default;

void QuietPeriod::setScheduler(Scheduler replacement)
{
    scheduler() = std::move(replacement);
}

void QuietPeriod::resetScheduler()
{
    scheduler() = timerScheduler();
}

void QuietPeriod::event()
{
    // The answer on its way reads the state after this change too.
    if (m_answerPending)
        return;
    const auto now = Clock::now();
    if (m_lastUpdate && m_lastUpdate->msecsTo(now) <= static_cast<qint64>(m_window * 1000)) {
        if (!m_trailingPending) {
            m_trailingPending = true;
            // The rest of the window: with a window of 2 seconds and 1500 ms gone, the trailing
            // step comes after 0.5 seconds.
            const double left = m_window - m_lastUpdate->msecsTo(now) / 1000.0;
            after(left, [this] {
                m_trailingPending = false;
                accept();
            });
        }
        return;
    }
    accept();
}

void QuietPeriod::accept()
{
    m_lastUpdate = Clock::now();
    if (m_delay <= 0) {
        m_answer();
        return;
    }
    m_answerPending = true;
    after(m_delay, [this] {
        m_answerPending = false;
        m_answer();
    });
}

void QuietPeriod::after(double seconds, std::function<void()> step)
{
    scheduler()(seconds, m_context.get(), std::move(step));
}
