/*
 * Keeps an optional fixed moment behind one mutex, so that now() never reads it while another
 * thread sets or resets it.
 */
#include "foundation/Clock.h"

#include <QMutex>

namespace {

QMutex fixedMutex;
std::optional<QDateTime> fixed;

} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&fixedMutex);
    return fixed ? *fixed : QDateTime::currentDateTime();
}

void Clock::set(const QDateTime &moment)
{
    QMutexLocker lock(&fixedMutex);
    fixed = moment;
}

void Clock::reset()
{
    QMutexLocker lock(&fixedMutex);
    fixed.reset();
}
