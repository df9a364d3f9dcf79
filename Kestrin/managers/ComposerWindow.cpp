/*
 * Runs one global Composer update in a shell and streams its output into a progress window.
 * updateGlobalDependencies first checks the shared busy state and the Composer path, then takes
 * the busy state, opens the window and starts the worker. The result goes to presentSuccess or
 * presentFailure, and both end in finish, which gives the busy state back and calls the
 * completion. The object must be held by a shared_ptr before the update starts, because the
 * callbacks keep it alive through shared_from_this.
 */
#include "managers/ComposerWindow.h"

#include "QZAlert/QZAlert.h"
#include "app/LocalNotification.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"

#include <QTimer>

ComposerWindow::~ComposerWindow()
{
    Log::performance(
        QStringLiteral("deinit: ComposerWindow(0x%1).deinit").arg(reinterpret_cast<quintptr>(this), 0, 16));
}

// Quoting keeps a path with a space, such as "/opt/my tools/composer", one word for the shell.
QString ComposerWindow::command(const QString &composerPath)
{
    return shellQuote(composerPath) + QStringLiteral(" global update");
}

bool ComposerWindow::updateGlobalDependencies(bool notify, std::function<void(bool)> onCompletion)
{
    shouldNotify = notify;
    completion = std::move(onCompletion);
    // Both early returns come before the busy state is taken, so a refused run cannot release a
    // state that another task holds. They also drop the completion, which frees whatever it
    // captured.
    if (PhpEnvironments::shared().isBusy()) {
        presentBusyAlert();
        completion = nullptr;
        return false;
    }
    Paths::detectComposerBinary();
    if (!Paths::composer()) {
        presentMissingComposerAlert();
        completion = nullptr;
        return false;
    }
    // Remembers that this run took the busy state; finish releases it only when this is set.
    m_setBusy = true;
    PhpEnvironments::shared().setBusy(true);
    window = TerminalProgressWindowController::display(localized(QStringLiteral("alert.composer_progress.title")),
                                                       localized(QStringLiteral("alert.composer_progress.info")));
    window->setIcon(TerminalProgressWindowController::Icon::information);
    runComposerUpdate();
    return true;
}

void ComposerWindow::runComposerUpdate()
{
    // Dereferencing is valid only because updateGlobalDependencies has just checked that a
    // Composer path exists.
    const QString line = command(*Paths::composer());
    if (window)
        window->addToConsole(line + QLatin1Char('\n'));
    // The output callback holds the run weakly, while the two end callbacks hold it strongly and
    // so keep it alive until the worker reports back.
    std::weak_ptr<ComposerWindow> weak = weak_from_this();
    auto self = shared_from_this();
    Async::run(
        [line, weak] {
            return ActiveShell::shared().attach(
                line,
                [weak](const QString &chunk, ShellStream) {
                    // Output is posted instead of written here, because widgets may be touched
                    // only on the GUI thread. A chunk is dropped when the run is gone or its
                    // window pointer is null, as it is after finish.
                    Async::post([weak, chunk] {
                        if (auto run = weak.lock(); run && run->window)
                            run->window->addToConsole(chunk);
                    });
                },
                timeout);
        },
        [self](const ShellOutput &output) {
            // A crash or a failure to start is no success either.
            if (output.exitCode != 0)
                self->presentFailure();
            else
                self->presentSuccess();
        },
        [self](const KestrinError &error) {
            Log::warning(QStringLiteral("Composer's global update did not end: ") + error.message());
            self->presentFailure();
        });
}

void ComposerWindow::presentSuccess()
{
    auto self = shared_from_this();
    // The delay is in seconds and the timer wants whole milliseconds: 1.0 becomes 1000, and a test
    // value of 0.05 becomes 50. The busy state stays taken during the wait, since finish runs only
    // inside the callback.
    QTimer::singleShot(qRound(successDelay * 1000), [self] {
        if (self->window)
            self->window->close();
        if (self->shouldNotify.value_or(false)) {
            LocalNotification::send(localized(QStringLiteral("alert.composer_success.title")),
                                    localized(QStringLiteral("alert.composer_success.info")),
                                    PreferenceName::notifyAboutGlobalComposerStatus);
        }
        self->finish(true);
    });
}

void ComposerWindow::presentFailure()
{
    // The window stays open after a failure so that the output can still be read; from here on
    // Escape closes it.
    if (window) {
        window->setIcon(TerminalProgressWindowController::Icon::caution);
        window->setEscape(KSWindowController::Escape::closes);
        window->setTexts(localized(QStringLiteral("alert.composer_failure.title")),
                         localized(QStringLiteral("alert.composer_failure.info")));
    }
    finish(false);
}

void ComposerWindow::finish(bool succeeded)
{
    // This only forgets the window and does not close it, which is what leaves a failed run's
    // window on screen.
    window = nullptr;
    if (m_setBusy) {
        m_setBusy = false;
        // Released before the completion runs, so that a completion which checks the busy state or
        // starts another run is not blocked by this one.
        PhpEnvironments::shared().setBusy(false);
    }
    // The callback is moved to a local and the member cleared before the call, so it runs at most
    // once even if it leads back into this object. The explicit null is needed because a
    // moved-from std::function has an unspecified state.
    if (auto done = std::move(completion)) {
        completion = nullptr;
        done(succeeded);
    }
}

void ComposerWindow::presentMissingComposerAlert()
{
    QZAlert()
        .withInformation(localized(QStringLiteral("alert.composer_missing.title")),
                         localized(QStringLiteral("alert.composer_missing.subtitle")),
                         localized(QStringLiteral("alert.composer_missing.desc")))
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}

void ComposerWindow::presentBusyAlert()
{
    QZAlert()
        .withInformation(localized(QStringLiteral("phpman.action_prevented_busy.title")),
                         localized(QStringLiteral("phpman.action_prevented_busy.desc")), QString())
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}
