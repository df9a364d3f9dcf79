#include "foundation/Async.h"

#include "foundation/Log.h"

#include <QRunnable>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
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

// The steps of one Async::together call that have not ended yet, and the first error among them.
struct Batch
{
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
    std::exception_ptr error;

    void run(const std::function<void()> &step)
    {
        std::exception_ptr thrown;
        try {
            step();
        } catch (...) {
            thrown = std::current_exception();
        }
        // Told under the lock: the waiting caller cannot end the batch before this returns.
        std::lock_guard lock(mutex);
        if (thrown && !error)
            error = thrown;
        if (--running == 0)
            ended.notify_all();
    }
};

// Owned by the caller, which may take it back from the pool's queue and run it itself.
class BatchStep : public QRunnable
{
public:
    BatchStep(Batch &batch, std::function<void()> step) : m_batch(batch), m_step(std::move(step)) { setAutoDelete(false); }
    void run() override { m_batch.run(m_step); }

private:
    Batch &m_batch;
    std::function<void()> m_step;
};

} // namespace

void Async::together(const QList<std::function<void()>> &steps)
{
    if (steps.isEmpty())
        return;
    Batch batch;
    batch.running = std::size_t(steps.size());
    auto *pool = &workers();
    std::vector<std::unique_ptr<BatchStep>> queued;
    for (qsizetype i = 1; i < steps.size(); ++i) {
        queued.push_back(std::make_unique<BatchStep>(batch, steps.at(i)));
        pool->start(queued.back().get());
    }
    batch.run(steps.first());
    for (const auto &step : queued) {
        if (pool->tryTake(step.get()))
            step->run();
    }
    std::unique_lock lock(batch.mutex);
    batch.ended.wait(lock, [&] { return batch.running == 0; });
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

void Async::deliverFailure(const std::function<void(const KestrinError &)> &failed, const KestrinError &error)
{
    if (!failed) {
        Log::error(error.message());
        return;
    }
    post([failed, error] { failed(error); });
}
