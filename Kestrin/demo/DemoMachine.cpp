#include "demo/DemoMachine.h"

#include "demo/DemoAnswer.h"
#include "demo/DemoFileSystem.h"
#include "demo/DemoHomebrew.h"
#include "demo/DemoLine.h"
#include "demo/DemoSed.h"
#include "demo/DemoValet.h"
#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/TestableCommand.h"
#include "foundation/TestableConfiguration.h"
#include "foundation/TestableShell.h"

#include <QDir>
#include <QFile>
#include <QRecursiveMutex>

struct DemoMachine::State
{
    mutable QRecursiveMutex mutex;
    // The document's scripted shell, which answers the lines the state does not know.
    std::shared_ptr<TestableShell> shell;
    DemoHomebrew homebrew;
    DemoValet valet{homebrew};

    State(const std::shared_ptr<TestableShell> &scriptedShell, std::shared_ptr<TestableCommand> scriptedCommand)
        : shell(scriptedShell), homebrew(scriptedShell, std::move(scriptedCommand))
    {
    }

    // The answer for a line whose commands depend on the machine's state, run one after the
    // other as far as they succeed; none for a line without such a command.
    std::optional<DemoAnswer> answer(const QString &line)
    {
        QMutexLocker lock(&mutex);
        QString directory = Paths::homePath();
        DemoAnswer result;
        bool known = false;
        for (auto words : DemoLine::read(line).commands) {
            // Output sent nowhere is not printed.
            const bool silent = words.removeAll(QStringLiteral(">/dev/null")) > 0;
            const bool sudo = words.value(0) == QLatin1String("sudo");
            if (sudo)
                words.removeFirst();
            if (words.isEmpty())
                continue;
            const QString program = words.first();
            std::optional<DemoAnswer> next;
            if (program == QLatin1String("export") || program == QLatin1String("exit")) {
                next = DemoAnswer::done();
            } else if (program == QLatin1String("cd")) {
                words.removeAll(QStringLiteral("--"));
                directory = QDir::cleanPath(FileSystemProtocol::expandTilde(words.value(1), Paths::homePath()));
                if (!ActiveFileSystem::shared().directoryExists(directory))
                    next = DemoAnswer::failed(QStringLiteral("cd: ") + words.value(1) + QStringLiteral(": No such file or directory"));
                else
                    next = DemoAnswer::done();
            } else if ((next = run(words, sudo, directory, line))) {
                known = true;
            } else if (!known) {
                // A line the state does not know keeps the document's scripted answer.
                return std::nullopt;
            } else {
                next = DemoAnswer::failed(program + QStringLiteral(": command not found"), 127);
            }
            if (silent)
                next->chunks.clear();
            result.append(*next);
            if (result.exitCode != 0)
                break;
        }
        if (!known && result.exitCode == 0)
            return std::nullopt;
        return result;
    }

    std::optional<DemoAnswer> run(const QStringList &words, bool sudo, const QString &directory, const QString &line)
    {
        const QString program = words.first();
        if (program == Paths::brew() || program == QLatin1String("brew"))
            return homebrew.brew(words.mid(1), sudo);
        if (program == Paths::valet() || program == QLatin1String("valet"))
            return valet.answer(words.mid(1), directory);
        if (program == QLatin1String("ln"))
            return DemoAnswer::done();
        if (program == QLatin1String("ls"))
            return homebrew.list(words.mid(1));
        if (program == QLatin1String("sed") || program == Paths::binPath() + QStringLiteral("/gsed"))
            return DemoSed::run(words);
        return homebrew.php(words, line);
    }

    QString execute(const QString &path, const QStringList &arguments, CommandProtocol::Newlines newlines,
                    CommandProtocol::StandardError standardError)
    {
        QMutexLocker lock(&mutex);
        return homebrew.execute(path, arguments, newlines, standardError);
    }
};

namespace {

// What the shell hands back of an answer; an attached caller sees each chunk as it comes, after
// its pause (none under tests, as with the scripted shell).
ShellOutput played(const DemoAnswer &answer, const ShellOutputHandler &handler = {})
{
    ShellOutput output{QString(), QString(), answer.exitCode};
    for (const auto &chunk : answer.chunks) {
        if (handler && !isRunningTests())
            Async::sleep(chunk.delay);
        (chunk.stream == ShellStream::stdErr ? output.err : output.out) += chunk.output;
        if (handler)
            handler(chunk.output, chunk.stream);
    }
    return output;
}

class DemoShell : public ShellProtocol
{
public:
    explicit DemoShell(std::shared_ptr<DemoMachine::State> state) : m_state(std::move(state)) {}

    QString PATH() const override { return m_state->shell->PATH(); }
    ShellOutput sync(const QString &command) override
    {
        if (auto answer = m_state->answer(command))
            return played(*answer);
        return m_state->shell->sync(command);
    }
    ShellOutput pipe(const QString &command) override
    {
        if (auto answer = m_state->answer(command))
            return played(*answer);
        return m_state->shell->pipe(command);
    }
    void quiet(const QString &command) override { pipe(command); }
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override
    {
        if (auto answer = m_state->answer(command))
            return played(*answer, handler);
        return m_state->shell->attach(command, handler, timeout);
    }

private:
    std::shared_ptr<DemoMachine::State> m_state;
};

class DemoCommand : public CommandProtocol
{
public:
    explicit DemoCommand(std::shared_ptr<DemoMachine::State> state) : m_state(std::move(state)) {}

    using CommandProtocol::execute;
    QString execute(const QString &path, const QStringList &arguments, CommandProtocol::Newlines newlines,
                    CommandProtocol::StandardError standardError) override
    {
        return m_state->execute(path, arguments, newlines, standardError);
    }

private:
    std::shared_ptr<DemoMachine::State> m_state;
};

} // namespace

bool DemoMachine::requested(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--demo"));
}

TestableConfiguration DemoMachine::bundledDocument()
{
    QFile document(QStringLiteral(":/resources/demo/machine.json"));
    if (!document.open(QIODevice::ReadOnly))
        qFatal("The demo machine is missing from the program's resources.");
    return TestableConfiguration::fromJson(document.readAll());
}

DemoMachine::DemoMachine() : DemoMachine(bundledDocument()) {}

DemoMachine::DemoMachine(const TestableConfiguration &document)
{
    if (!m_settingsFolder.isValid())
        qFatal("The demo machine needs a temporary folder for its settings.");
    // Settings first: installing the machine writes its forced settings into the store.
    Preferences::resetShared(settingsFile());
    // Its home is the temporary folder too: what the program writes beside the shared file
    // system (the preset revert snapshot) then goes there, never onto the user's own disk.
    document.install(m_settingsFolder.path());
    auto &installed = *ActiveFileSystem::sharedAs<TestableFileSystem>();
    ActiveFileSystem::set(std::make_shared<DemoFileSystem>(installed.files, installed.homeDirectory));
    // The project folders are real ones too, so that a folder dialog opened in the home shows
    // them and a folder picked there is one the made-up disk knows.
    for (auto it = document.filesystem.cbegin(); it != document.filesystem.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("~/")) && !it.key().startsWith(QLatin1String("~/."))
            && it.value()->type == FakeFileType::directory)
            QDir().mkpath(FileSystemProtocol::expandTilde(it.key(), m_settingsFolder.path()));
    }

    // The machine's state goes on top of scripted doubles of its own.
    m_state = std::make_shared<State>(std::make_shared<TestableShell>(document.shellOutput),
                                      std::make_shared<TestableCommand>(document.commandOutput));
    m_shell = std::make_shared<DemoShell>(m_state);
    m_command = std::make_shared<DemoCommand>(m_state);
    ActiveShell::set(m_shell);
    ActiveCommand::set(m_command);
}

DemoMachine::~DemoMachine() = default;

QString DemoMachine::settingsFile() const
{
    return m_settingsFolder.filePath(QStringLiteral("settings.ini"));
}

void DemoMachine::removeFolder()
{
    m_settingsFolder.remove();
}

std::shared_ptr<ShellProtocol> DemoMachine::shell() const
{
    return m_shell;
}

std::shared_ptr<CommandProtocol> DemoMachine::command() const
{
    return m_command;
}

QString DemoMachine::linkedFormula() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->homebrew.linkedFormula();
}

bool DemoMachine::serviceRuns(const QString &formula) const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->homebrew.serviceRuns(formula);
}
