#include "foundation/Async.h"

#include "foundation/Log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int> runningOwnThreads{0};

// The steps that workers wait for on the GUI thread, and whether the process is ending, after
// which none is served any more.
struct MainThreadWaits
{
    std::mutex mutex;
    std::condition_variable changed;
    bool ending = false;
};

// Never destroyed: a worker may still wait on it while exit() destroys everything else.
MainThreadWaits &mainThreadWaits()
{
    static auto *waits = new MainThreadWaits;
    return *waits;
}

// Lets every worker that waits for the GUI thread go, now and from now on.
void endWaitsForMainThread()
{
    auto &waits = mainThreadWaits();
    {
        std::lock_guard lock(waits.mutex);
        waits.ending = true;
    }
    waits.changed.notify_all();
}

// Whether one step handed to the GUI thread has ended, by running or by being dropped unrun
// with the application; told when the last copy of its queued call goes.
struct StepEnd
{
    explicit StepEnd(std::shared_ptr<bool> ended) : ended(std::move(ended)) {}
    ~StepEnd()
    {
        auto &waits = mainThreadWaits();
        {
            std::lock_guard lock(waits.mutex);
            *ended = true;
        }
        waits.changed.notify_all();
    }
    std::shared_ptr<bool> ended;
};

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
    std::thread([work = guarded(
                     std::move(work), [] {}, {}, Context{})] {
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

void Async::post(const QPointer<QObject> &context, std::function<void()> step)
{
    deliver(Context{context, true}, std::move(step));
}

void Async::deliver(const Context &context, std::function<void()> step)
{
    if (!context.guards) {
        post(std::move(step));
        return;
    }
    // Checked on the GUI thread, where the context is deleted.
    post([context = context.object, step = std::move(step)] {
        if (context)
            step();
    });
}

void Async::onMainAndWait(const std::function<void()> &step)
{
    if (isMainThread()) {
        step();
        return;
    }
    auto &waits = mainThreadWaits();
    auto ended = std::make_shared<bool>(false);
    {
        std::lock_guard lock(waits.mutex);
        if (waits.ending)
            throw ProgramEnding();
    }
    // The step is the caller's: once the wait has let go it is never run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&step, end = std::make_shared<StepEnd>(ended)] {
            {
                std::lock_guard lock(mainThreadWaits().mutex);
                if (mainThreadWaits().ending)
                    return;
            }
            step();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(waits.mutex);
    waits.changed.wait(lock, [&] { return *ended || waits.ending; });
    if (!*ended)
        throw ProgramEnding();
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
    // Destroyed at exit, which Qt's X11 plugin calls on a lost display while workers may wait
    // for the GUI thread: those waits let go first, and a worker still busy a second later is
    // left to the end of the process rather than waited for.
    struct Workers
    {
        ~Workers()
        {
            endWaitsForMainThread();
            if (pool->waitForDone(1000))
                delete pool;
        }
        QThreadPool *pool = new QThreadPool;
    };
    static Workers workers;
    return *workers.pool;
}

void Async::deliverFailure(const Context &context, const std::function<void(const KestrinError &)> &failed,
                           const KestrinError &error)
{
    if (!failed) {
        Log::error(error.message());
        return;
    }
    if (!context.guards) {
        post([failed, error] { failed(error); });
        return;
    }
    // An error whose handler went with its context is still written down.
    post([context = context.object, failed, error] {
        if (context)
            failed(error);
        else
            Log::error(error.message());
    });
}
