#pragma once

#include "php/PhpMachine.h"

#include "foundation/Async.h"
#include "homebrew/BrewCommand.h"
#include "homebrew/HandlesBrewPhpFormulae.h"
#include "managers/ManagerAlert.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

// Serves the GUI thread until `done` holds or `milliseconds` pass; whether it holds.
template <typename Condition> bool serveUntil(Condition done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Serves the GUI thread for a while, for steps that should not happen.
inline void serveFor(int milliseconds)
{
    serveUntil([] { return false; }, milliseconds);
}

// The sheets a manager asked for; each is answered with its first button when `confirm` is set.
class RecordedAlerts
{
public:
    ManagerAlertPresenter presenter()
    {
        return [this](const ManagerAlert &alert) {
            shown.append(alert);
            if (confirm && alert.onFirstButton)
                alert.onFirstButton();
        };
    }

    QStringList messages() const
    {
        QStringList messages;
        for (const auto &alert : shown)
            messages.append(alert.message);
        return messages;
    }

    bool confirm = false;
    QList<ManagerAlert> shown;
};

// A command that reports the given progress and then, when `log` is set, fails with it.
class ScriptedCommand : public BrewCommand
{
public:
    QList<BrewCommandProgress> reports;
    std::optional<QStringList> failure;
    // Runs on the GUI thread while the command works, as the command's own refreshes do.
    std::function<void()> effect;
    std::atomic<int> runs{0};

    QString getCommandTitle() const override { return QStringLiteral("Scripted"); }

protected:
    void perform(const BrewCommandProgressHandler &onProgress) override
    {
        ++runs;
        if (effect)
            Async::onMainAndWait(effect);
        for (const auto &report : reports)
            onProgress(report);
        if (failure)
            throw BrewCommandError(BrewCommand::failureText(), *failure);
    }
};

// Publishes the given rows into the shared list, as a refresh does, and counts the refreshes.
class ScriptedFormulaeHandler : public HandlesBrewPhpFormulae
{
public:
    QList<BrewPhpFormula> rows;
    std::atomic<int> refreshes{0};
    std::atomic<int> outdatedRefreshes{0};

    QList<BrewPhpFormula> loadPhpVersions(bool) override { return rows; }
    void refreshPhpVersions(bool loadOutdated) override;
};

#include "foundation/ActiveFileSystem.h"
#include "foundation/TestableFileSystem.h"

// The made-up machine's files, where a write replaces a file as a real atomic write does (the
// scripted file system refuses to write over one).
class OverwritingFileSystem : public TestableFileSystem
{
public:
    using TestableFileSystem::TestableFileSystem;

    // Takes the place of the active scripted file system, with its files.
    static void install()
    {
        auto *current = ActiveFileSystem::sharedAs<TestableFileSystem>();
        ActiveFileSystem::set(std::make_shared<OverwritingFileSystem>(current->files, current->homeDirectory));
    }

    void writeAtomicallyToFile(const QString &path, const QString &content) override
    {
        if (fileExists(path))
            remove(path);
        TestableFileSystem::writeAtomicallyToFile(path, content);
    }
};
