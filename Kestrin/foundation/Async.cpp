#include "foundation/Async.h"

#include "foundation/Log.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> runningOwnThreads{0};

// The first error among the steps of one Async::together call.
struct Batch
{
    std::mutex mutex;
    std::exception_ptr error;

    void run(const std::function<void()> &step)
    {
        try {
            step();
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error)
                error = std::current_exception();
        }
    }
};

} // namespace

void Async::together(const QList<std::function<void()>> &steps)
{
    if (steps.isEmpty())
        return;
    // Threads of their own, not the pool's: a step mostly waits for a command, and steps that
    // waited for a free worker would turn a wave of commands into a queue of them.
    Batch batch;
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(steps.size() - 1));
    QList<qsizetype> withoutThread;
    for (qsizetype i = 1; i < steps.size(); ++i) {
        try {
            threads.emplace_back([&batch, &step = steps.at(i)] { batch.run(step); });
        } catch (const std::system_error &) {
            // The system gives no more threads: the caller runs the step itself.
            withoutThread.append(i);
        }
    }
    batch.run(steps.first());
    for (const qsizetype i : withoutThread)
        batch.run(steps.at(i));
    for (auto &thread : threads)
        thread.join();
    if (batch.error)
        std::rethrow_exception(batch.error);
}

void Async::detach(std::function<void()> work)
{
    run(std::move(work), [] {});
}

void Async::detachOnOwnThread(std::function<void()> work)
{
    ++runningOwnThreads;
    std::thread([work = guarded(std::move(work), [] {}, {})] {
        work();
        --runningOwnThreads;
    }).detach();
}

void Async::post(std::function<void()> step)
{
    // Once the application is going, nothing is left to serve the step.
    if (auto *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(step), Qt::QueuedConnection);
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

void Async::finishWorkers()
{
    // Short waits: a worker may be blocked on a step for this thread.
    for (;;) {
        const bool workersDone = workers().waitForDone(20);
        if (workersDone && idle())
            break;
        if (workersDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
}

bool Async::idle()
{
    return runningOwnThreads == 0 && workers().activeThreadCount() == 0;
}

void Async::sleep(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

QThreadPool &Async::workers()
{
    static QThreadPool pool;
    return pool;
}

void Async::deliverFailure(const std::function<void(const KestrinError &)> &failed, const KestrinError &error)
{
    if (!failed) {
        Log::error(error.message());
        return;
    }
    post([failed, error] { failed(error); });
}
