/*
 * Wraps a machine's shell and command runner so that each call first sleeps for a set delay, then
 * runs on the wrapped machine and is noted with its start and end. Both wrappers write to one
 * recorder, whose clock supplies all the times. A caller takes the recorder's time before and
 * after a step, asks for the runs started in between, and has them reduced to the number of waits
 * that came one after another.
 */
#include "TimedMachine.h"

#include "foundation/Async.h"
#include "foundation/ScopeGuard.h"

#include <algorithm>

namespace {

const QString homebrewBin = QStringLiteral("/opt/homebrew/bin/");

// The space after the name is part of the match, so only brew with arguments counts, with or
// without sudo in front.
bool isBrewLine(const QString &line)
{
    return line.startsWith(homebrewBin + QStringLiteral("brew "))
        || line.startsWith(QStringLiteral("sudo ") + homebrewBin + QStringLiteral("brew "));
}

} // namespace

double CommandRecorder::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_origin).count();
}

// The lock lets commands on several threads add their runs at once.
void CommandRecorder::record(CommandRun run)
{
    QMutexLocker lock(&m_mutex);
    m_runs.append(std::move(run));
}

// Chosen by start alone, both bounds included. A run is recorded only once it has ended, so one
// still going is not in the answer.
QList<CommandRun> CommandRecorder::startedBetween(double from, double to) const
{
    QMutexLocker lock(&m_mutex);
    QList<CommandRun> runs;
    for (const auto &run : m_runs) {
        if (run.start >= from && run.start <= to)
            runs.append(run);
    }
    return runs;
}

// Commands that overlap count as one wait. Runs at 0–1, 0–1, 1–2 and 1.5–2.5 get chains of 1, 1, 2
// and 2, so the answer is 2; no runs give 0.
int CommandRecorder::waitsInARow(const QList<CommandRun> &runs, bool brewOnly)
{
    QList<CommandRun> counted;
    for (const auto &run : runs) {
        if (run.brew || !brewOnly)
            counted.append(run);
    }
    // Sorted by start, any run that ended before another began stands ahead of it, so looking back
    // over the earlier ones is enough.
    std::sort(counted.begin(), counted.end(),
              [](const CommandRun &a, const CommandRun &b) { return a.start < b.start; });
    // The longest chain in which each command started after the one before it had ended.
    QList<int> chain(counted.size(), 1);
    int longest = 0;
    for (qsizetype i = 0; i < counted.size(); ++i) {
        for (qsizetype j = 0; j < i; ++j) {
            if (counted[j].end <= counted[i].start)
                chain[i] = std::max(chain[i], chain[j] + 1);
        }
        longest = std::max(longest, chain[i]);
    }
    return longest;
}

DelayedShell::DelayedShell(std::shared_ptr<ShellProtocol> machine, CommandDelays delays, CommandRecorder &recorder)
    : m_machine(std::move(machine)), m_delays(delays), m_recorder(recorder)
{}

template <typename Run> auto DelayedShell::timed(const QString &command, Run run)
{
    const bool brew = isBrewLine(command);
    const double start = m_recorder.now();
    Async::sleep(brew ? m_delays.brew : m_delays.other);
    // The guard records when the function is left, after the command has run, so the end time
    // covers both delay and command. It also lets the same code serve commands that return
    // nothing.
    const ScopeGuard recorded([&] { m_recorder.record({command, brew, start, m_recorder.now()}); });
    return run();
}

QString DelayedShell::PATH() const
{
    return m_machine->PATH();
}

ShellOutput DelayedShell::sync(const QString &command)
{
    return timed(command, [&] { return m_machine->sync(command); });
}

ShellOutput DelayedShell::pipe(const QString &command)
{
    return timed(command, [&] { return m_machine->pipe(command); });
}

void DelayedShell::quiet(const QString &command)
{
    timed(command, [&] { m_machine->quiet(command); });
}

ShellOutput DelayedShell::attach(const QString &command, const ShellOutputHandler &handler, double timeout)
{
    return timed(command, [&] { return m_machine->attach(command, handler, timeout); });
}

DelayedCommand::DelayedCommand(std::shared_ptr<CommandProtocol> machine, CommandDelays delays,
                               CommandRecorder &recorder)
    : m_machine(std::move(machine)), m_delays(delays), m_recorder(recorder)
{}

QString DelayedCommand::execute(const QString &path, const QStringList &arguments, Newlines newlines,
                                StandardError standardError)
{
    // Commands run this way take the other delay and are recorded as not being Homebrew's,
    // whatever the path.
    const double start = m_recorder.now();
    Async::sleep(m_delays.other);
    const QString output = m_machine->execute(path, arguments, newlines, standardError);
    m_recorder.record({path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')), false, start, m_recorder.now()});
    return output;
}
