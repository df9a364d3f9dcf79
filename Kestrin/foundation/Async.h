#pragma once

#include "foundation/KestrinError.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <concepts>
#include <functional>
#include <type_traits>

// The only place that starts threads: work runs on the program's own workers, steps that touch
// menus, windows or their fields run on the GUI thread. The workers are never Qt's global pool:
// Qt's painting hands work to that pool and waits for it, so a worker blocked on the GUI thread
// there could hold the last thread the painting needs.
class Async
{
public:
    // Runs `work` on a worker; hands its result to `done` or its error to `failed`, both on the GUI thread.
    template <std::invocable Work, typename Done>
    static void run(Work work, Done done, std::function<void(const KestrinError &)> failed = {})
    {
        workers().start(guarded(std::move(work), std::move(done), std::move(failed), Context{}));
    }

    // The same for the callbacks of a window or another object of the GUI thread: `done` and
    // `failed` are dropped when `context` is gone by the time they would run (an error is then
    // logged), so they may use it freely. The work itself must not reach `context`.
    template <std::invocable Work, typename Done>
    static void run(const QPointer<QObject> &context, Work work, Done done,
                    std::function<void(const KestrinError &)> failed = {})
    {
        workers().start(guarded(std::move(work), std::move(done), std::move(failed), Context{context, true}));
    }

    // Runs every step at the same time, the first on the calling thread and each other on a thread
    // of its own, never waiting for a free worker, and returns when all have ended; the first
    // error a step threw is then thrown again. Groups nested in groups thus start all their
    // commands at once on any number of processors. A step must not wait for the GUI thread when
    // the caller is the GUI thread.
    static void together(const QList<std::function<void()>> &steps);

    // Runs `work` on a worker and forgets it; an error is logged.
    static void detach(std::function<void()> work);

    // Runs `work` on a thread of its own, never waiting for a free worker, and forgets it; an
    // error is logged. For work that others wait for and that waits itself (draining a queue).
    static void detachOnOwnThread(std::function<void()> work);

    // Queues `step` on the GUI thread without waiting for it.
    static void post(std::function<void()> step);

    // Queues `step` on the GUI thread; it is dropped when `context` is gone by then. A worker
    // passes a pointer taken on the GUI thread while the context was there, or one to a context
    // that cannot go while the worker runs.
    static void post(const QPointer<QObject> &context, std::function<void()> step);

    // Runs `step` on the GUI thread and waits for it; a direct call when already there. When the
    // process ends while the step waits for its turn or runs (Qt's X11 plugin calls exit() from
    // inside a modal alert when the display is lost), the wait lets go by throwing ProgramEnding.
    static void onMainAndWait(const std::function<void()> &step);

    // Ends the waiting work of a worker whose GUI thread is gone: not an error, nothing logs it.
    struct ProgramEnding
    {};

    static bool isMainThread();

    // No worker and no thread of detachOnOwnThread is running.
    static bool idle();

    // Waits on the GUI thread until every worker has ended, serving the steps they hand to it
    // meanwhile, so that what a worker reaches is still there when it ends (on quitting).
    static void finishWorkers();

    // Suspends the calling worker, standing in for a task's sleep.
    static void sleep(double seconds);

    // The program's workers, not those of detachOnOwnThread (tests size them).
    static QThreadPool &workers();

private:
    // A step without a context always runs; one with a context only while the object is there.
    struct Context
    {
        QPointer<QObject> object;
        bool guards = false;
    };

    static void deliver(const Context &context, std::function<void()> step);
    static void deliverFailure(const Context &context, const std::function<void(const KestrinError &)> &failed,
                               const KestrinError &error);

    // `work`, then its result to `done` or its error to `failed`, both on the GUI thread.
    template <typename Work, typename Done>
    static std::function<void()> guarded(Work work, Done done, std::function<void(const KestrinError &)> failed,
                                         Context context)
    {
        return [work = std::move(work), done = std::move(done), failed = std::move(failed),
                context = std::move(context)]() mutable {
            try {
                if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
                    work();
                    deliver(context, std::move(done));
                } else {
                    auto result = work();
                    deliver(context, [done = std::move(done), result = std::move(result)]() mutable {
                        done(std::move(result));
                    });
                }
            } catch (const ProgramEnding &) {
            } catch (const KestrinError &error) {
                deliverFailure(context, failed, error);
            } catch (const std::exception &error) {
                deliverFailure(context, failed, KestrinError(QString::fromUtf8(error.what())));
            }
        };
    }
};
