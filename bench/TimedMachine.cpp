#include "TimedMachine.h"

#include "foundation/Async.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString homebrewBin = QStringLiteral("/opt/homebrew/bin/");

bool isBrewLine(const QString &line)
{
    return line.startsWith(homebrewBin + QStringLiteral("brew ")) || line.startsWith(QStringLiteral("sudo ") + homebrewBin + QStringLiteral("brew "));
}

} // namespace

double CommandRecorder::now() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_origin).count();
}

void CommandRecorder::record(CommandRun run)
{
    QMutexLocker lock(&m_mutex);
    m_runs.append(std::move(run));
}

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

int CommandRecorder::waitsInARow(const QList<CommandRun> &runs, bool brewOnly)
{
    QList<CommandRun> counted;
    for (const auto &run : runs) {
        if (run.brew || !brewOnly)
            counted.append(run);
    }
    std::sort(counted.begin(), counted.end(), [](const CommandRun &a, const CommandRun &b) { return a.start < b.start; });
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

void LinkState::noteShellLine(const QString &line)
{
    static const QRegularExpression link(
        QStringLiteral("^/opt/homebrew/bin/brew link '(?<formula>php(@\\d+\\.\\d+)?)' --overwrite --force$"));
    const auto match = link.match(line);
    if (!match.hasMatch())
        return;
    QMutexLocker lock(&m_mutex);
    m_linkedFormula = match.captured(QStringLiteral("formula"));
}

QString LinkState::answeredAs(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    if (m_linkedFormula.isEmpty())
        return path;
    for (const auto tool : {QStringLiteral("php-config"), QStringLiteral("php")}) {
        if (path == homebrewBin + tool)
            return QStringLiteral("/opt/homebrew/opt/") + m_linkedFormula + QStringLiteral("/bin/") + tool;
    }
    return path;
}

DelayedShell::DelayedShell(std::shared_ptr<TestableShell> scripted, CommandDelays delays, CommandRecorder &recorder,
                           LinkState &links)
    : m_scripted(std::move(scripted)), m_delays(delays), m_recorder(recorder), m_links(links)
{
}

template <typename Run> auto DelayedShell::timed(const QString &command, Run run)
{
    const bool brew = isBrewLine(command);
    const double start = m_recorder.now();
    Async::sleep(brew ? m_delays.brew : m_delays.other);
    m_links.noteShellLine(command);
    struct Recorded
    {
        DelayedShell &shell;
        const QString &command;
        bool brew;
        double start;
        ~Recorded() { shell.m_recorder.record({command, brew, start, shell.m_recorder.now()}); }
    } recorded{*this, command, brew, start};
    return run();
}

QString DelayedShell::PATH() const
{
    return m_scripted->PATH();
}

ShellOutput DelayedShell::sync(const QString &command)
{
    return timed(command, [&] { return m_scripted->sync(command); });
}

ShellOutput DelayedShell::pipe(const QString &command)
{
    return timed(command, [&] { return m_scripted->pipe(command); });
}

void DelayedShell::quiet(const QString &command)
{
    timed(command, [&] { m_scripted->quiet(command); });
}

ShellOutput DelayedShell::attach(const QString &command, const ShellOutputHandler &handler, double timeout)
{
    return timed(command, [&] { return m_scripted->attach(command, handler, timeout); });
}

DelayedCommand::DelayedCommand(std::shared_ptr<TestableCommand> scripted, CommandDelays delays, CommandRecorder &recorder,
                               const LinkState &links)
    : m_scripted(std::move(scripted)), m_delays(delays), m_recorder(recorder), m_links(links)
{
}

QString DelayedCommand::execute(const QString &path, const QStringList &arguments, bool trimNewlines, bool withStandardError)
{
    const double start = m_recorder.now();
    Async::sleep(m_delays.other);
    QString answering = m_links.answeredAs(path);
    // A keg answers for the linked tool only where the machine scripts that call.
    if (!m_scripted->commands.contains(answering + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))))
        answering = path;
    const QString output = m_scripted->execute(answering, arguments, trimNewlines, withStandardError);
    m_recorder.record({path + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')), false, start, m_recorder.now()});
    return output;
}
