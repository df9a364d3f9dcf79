#pragma once

#include "foundation/CommandProtocol.h"
#include "foundation/ShellProtocol.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

// How long a made-up command takes: Homebrew lines one delay, every other shell line and
// executable call another.
struct CommandDelays
{
    double brew = 0.5;
    double other = 0.0;
};

// One command as it ran, in seconds since the recorder was made.
struct CommandRun
{
    QString line;
    bool brew = false;
    double start = 0;
    double end = 0;
};

// Notes the start and end of every command, from any thread.
class CommandRecorder
{
public:
    double now() const;
    void record(CommandRun run);
    // The commands that started in [from, to].
    QList<CommandRun> startedBetween(double from, double to) const;

    // The most commands that ran one after the other (each started after the previous ended):
    // the waits on the longest path. `brewOnly` counts Homebrew's lines alone.
    static int waitsInARow(const QList<CommandRun> &runs, bool brewOnly);

private:
    const std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
    mutable QMutex m_mutex;
    QList<CommandRun> m_runs;
};

// The shell of a made-up machine, answering exactly as it does, after the delay of the line's
// class.
class DelayedShell : public ShellProtocol
{
public:
    DelayedShell(std::shared_ptr<ShellProtocol> machine, CommandDelays delays, CommandRecorder &recorder);

    QString PATH() const override;
    ShellOutput sync(const QString &command) override;
    ShellOutput pipe(const QString &command) override;
    void quiet(const QString &command) override;
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override;

private:
    template <typename Run> auto timed(const QString &command, Run run);

    std::shared_ptr<ShellProtocol> m_machine;
    CommandDelays m_delays;
    CommandRecorder &m_recorder;
};

// The executables of a made-up machine, answering exactly as they do, after the delay of other
// commands.
class DelayedCommand : public CommandProtocol
{
public:
    DelayedCommand(std::shared_ptr<CommandProtocol> machine, CommandDelays delays, CommandRecorder &recorder);

    using CommandProtocol::execute;
    QString execute(const QString &path, const QStringList &arguments, Newlines newlines,
                    StandardError standardError) override;

private:
    std::shared_ptr<CommandProtocol> m_machine;
    CommandDelays m_delays;
    CommandRecorder &m_recorder;
};
