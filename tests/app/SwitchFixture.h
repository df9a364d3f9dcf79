#pragma once

#include "foundation/Async.h"
#include "php/PhpMachine.h"
#include "support/RecordingShell.h"
#include "support/RecordingWorkspace.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "app/MainMenu.h"
#include "foundation/TestableCommand.h"
#include "platform/Notifications.h"
#include "platform/Workspace.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QPair>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

namespace SwitchLines {

inline const QString brew = QStringLiteral("/opt/homebrew/bin/brew ");
inline const QString sudoBrew = QStringLiteral("sudo /opt/homebrew/bin/brew ");

inline QString link(const QString &formula)
{
    return brew + QStringLiteral("link ") + formula + QStringLiteral(" --overwrite --force");
}
inline QString unlink(const QString &formula)
{
    return brew + QStringLiteral("unlink ") + formula;
}

} // namespace SwitchLines

// The notifications posted, from any thread, in their order.
class RecordedNotifications
{
public:
    RecordedNotifications()
    {
        Notifications::shared().setSink([this](const QString &title, const QString &body) {
            QMutexLocker lock(&m_mutex);
            m_posted.append({title, body});
        });
    }
    ~RecordedNotifications() { Notifications::shared().setSink({}); }

    QList<QPair<QString, QString>> posted() const
    {
        QMutexLocker lock(&m_mutex);
        return m_posted;
    }

private:
    mutable QMutex m_mutex;
    QList<QPair<QString, QString>> m_posted;
};

// A made-up machine with its PHP versions and Valet's sites loaded, the recording shell in place,
// links that put their keg in place of the linked PHP (unless a test leaves them unscripted), a
// fresh menu controller, recorded alerts, notifications and opened pages.
class SwitchFixture : public testing::Test
{
public:
    void SetUp() override
    {
        QZAlertPresenter::set(alerts);
        Workspace::set(workspace);
    }

    void TearDown() override
    {
        settle();
        MainMenu::resetShared();
        machine.reset();
        QZAlertPresenter::reset();
        Workspace::reset();
    }

    MainMenu &on(const TestableConfiguration &document, bool linksTakeEffect = true,
                 const QString &home = QString::fromLatin1(MadeUpMachine::home))
    {
        MainMenu::resetShared();
        machine.emplace(document, true, home);
        PhpMachine::loadVersionsAndValet();
        shell = RecordingShell::install();
        servicesAnswer();
        if (linksTakeEffect) {
            for (const auto &version : environments().availablePhpVersions())
                linkTakesEffect(PhpEnvironments::formulaFor(version));
        }
        return MainMenu::shared();
    }
    MainMenu &on(const QString &name, bool linksTakeEffect = true)
    {
        return on(MadeUpMachine::document(name), linksTakeEffect);
    }

    // Homebrew starts, stops and restarts every service of the machine; `failing` ones end with
    // status 1 instead.
    void servicesAnswer(const QStringList &failing = {})
    {
        QStringList formulae{QStringLiteral("php"), QStringLiteral("nginx"), QStringLiteral("dnsmasq")};
        for (const auto &version : environments().availablePhpVersions())
            formulae.append(PhpEnvironments::formulaFor(version));
        for (const auto &action : {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("restart")})
            for (const auto &formula : formulae)
                shell->script(SwitchLines::sudoBrew + QStringLiteral("services ") + action + QLatin1Char(' ') + formula,
                              failing.contains(formula) ? 1 : 0);
    }

    // Linking the formula makes the linked PHP that keg's version.
    void linkTakesEffect(const QString &formula)
    {
        shell->script(SwitchLines::link(formula), 0, [formula] {
            auto &commands = dynamic_cast<TestableCommand &>(ActiveCommand::shared()).commands;
            commands.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                            commands.value(QStringLiteral("/opt/homebrew/opt/") + formula
                                           + QStringLiteral("/bin/php-config --version")));
        });
    }

    // Runs the GUI thread's loop until no worker is left and nothing more is queued.
    static void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!Async::idle())
                continue;
            // A step may queue the next one (a worker's result, then the menu's behaviours).
            bool idle = true;
            for (int round = 0; round < 4 && idle; ++round) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                idle = Async::idle();
            }
            if (idle)
                return;
        }
        ADD_FAILURE() << "background work did not end";
    }

    // What a preset or a version-manager command does: the waiting entry points, on a worker.
    template <typename Work> static void onWorker(Work work)
    {
        auto done = std::async(std::launch::async, work);
        while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        done.get();
        settle();
    }

    static PhpEnvironments &environments() { return PhpEnvironments::shared(); }

    static QString linkedVersion()
    {
        const auto install = environments().currentInstall();
        return install && install->version() ? install->version()->shortText() : QString();
    }

    static int switchCount() { return Preferences::shared().value(QStringLiteral("times_switched_versions")).toInt(); }

    std::shared_ptr<FakeAlertPresenter> alerts = std::make_shared<FakeAlertPresenter>();
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    RecordedNotifications notifications;
    std::optional<PhpMachine> machine;
    std::shared_ptr<RecordingShell> shell;
};
