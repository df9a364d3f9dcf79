#pragma once

#include "foundation/KestrinError.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <type_traits>

// The only place that starts threads: work runs on Qt's global pool, steps that touch
// menus, windows or their fields run on the GUI thread.
class Async
{
public:
    // Runs `work` on a worker; hands its result to `done` or its error to `failed`, both on the GUI thread.
    template <typename Work, typename Done>
    static void run(Work work, Done done, std::function<void(const KestrinError &)> failed = {})
    {
        QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done),
                                              failed = std::move(failed)]() mutable {
            try {
                if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
                    work();
                    post(std::move(done));
                } else {
                    auto result = work();
                    post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
                }
            } catch (const KestrinError &error) {
                deliverFailure(failed, error);
            } catch (const std::exception &error) {
                deliverFailure(failed, KestrinError(QString::fromUtf8(error.what())));
            }
        });
    }

    // Runs every step at the same time, on the pool and on the calling thread, and returns when all
    // have ended; the first error a step threw is then thrown again. A step that no worker has
    // taken up runs on the calling thread, so that nested waits cannot use up the pool. A step
    // must not wait for the GUI thread when the caller is the GUI thread.
    static void together(const QList<std::function<void()>> &steps);

    // Runs `work` on a worker and forgets it; an error is logged.
    static void detach(std::function<void()> work);

    // Queues `step` on the GUI thread without waiting for it.
    static void post(std::function<void()> step);

    // Runs `step` on the GUI thread and waits for it; a direct call when already there.
    static void onMainAndWait(const std::function<void()> &step);

    static bool isMainThread();

    // Waits on the GUI thread until every worker has ended, serving the steps they hand to it
    // meanwhile, so that what a worker reaches is still there when it ends (on quitting).
    static void finishWorkers();

    // Suspends the calling worker, standing in for a task's sleep.
    static void sleep(double seconds);

private:
    static void deliverFailure(const std::function<void(const KestrinError &)> &failed, const KestrinError &error);
};
