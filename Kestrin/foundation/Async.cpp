#include "foundation/Async.h"

#include "foundation/Log.h"

#include <chrono>
#include <thread>

void Async::detach(std::function<void()> work)
{
    run(std::move(work), [] {});
}

void Async::post(std::function<void()> step)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}

void Async::onMainAndWait(const std::function<void()> &step)
{
    if (isMainThread()) {
        step();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), step, Qt::BlockingQueuedConnection);
}

bool Async::isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

void Async::sleep(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Async::deliverFailure(const std::function<void(const KestrinError &)> &failed, const KestrinError &error)
{
    if (!failed) {
        Log::error(error.message());
        return;
    }
    post([failed, error] { failed(error); });
}
