#include "demo/DemoMachine.h"

#include "KestrinBuild.h"
#include "demo/DemoAnswer.h"
#include "demo/DemoFileSystem.h"
#include "demo/DemoHomebrew.h"
#include "demo/DemoLine.h"
#include "demo/DemoSed.h"
#include "demo/DemoValet.h"
#include "demo/DemoWorkspace.h"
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
#include "homebrew/BrewPermissionFixer.h"
#include "platform/AdminRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRecursiveMutex>

#include <algorithm>

struct DemoMachine::State
{
    mutable QRecursiveMutex mutex;
    // The document's scripted shell, which answers the lines the state does not know.
    std::shared_ptr<TestableShell> shell;
    DemoHomebrew homebrew;
    DemoValet valet{homebrew};
    // The folders given to a user by `chown -R`, each with that user; the others are root's.
    QMap<QString, QString> owners;

    State(const std::shared_ptr<TestableShell> &scriptedShell, std::shared_ptr<TestableCommand> scriptedCommand)
        : shell(scriptedShell), homebrew(scriptedShell, std::move(scriptedCommand))
    {}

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
                    next = DemoAnswer::failed(QStringLiteral("cd: ") + words.value(1)
                                              + QStringLiteral(": No such file or directory"));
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
        const QString &program = words.first();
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
        if (program == QLatin1String("chown"))
            return chown(words);
        if (program == QLatin1String("curl"))
            return release(words.last());
        return homebrew.php(words, line);
    }

    // "chown -R user:group folder", as the permission repair runs it.
    std::optional<DemoAnswer> chown(const QStringList &words)
    {
        if (words.size() != 4 || words[1] != QLatin1String("-R"))
            return std::nullopt;
        const QString &folder = words[3];
        if (!ActiveFileSystem::shared().anyExists(folder))
            return DemoAnswer::failed(QStringLiteral("chown: ") + folder
                                      + QStringLiteral(": No such file or directory"));
        owners.insert(folder, words[2].section(QLatin1Char(':'), 0, 0));
        return DemoAnswer::done();
    }

    std::optional<QString> ownerOf(const QString &path) const
    {
        QMutexLocker lock(&mutex);
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            if (path == it.key() || path.startsWith(it.key() + QLatin1Char('/')))
                return it.value();
        }
        return QStringLiteral("root");
    }

    // The release server's cask file, which names the running version: the program is up to date.
    static std::optional<DemoAnswer> release(const QString &address)
    {
        if (!address.endsWith(QLatin1String(".rb")))
            return std::nullopt;
        const QString version = QString::fromLatin1(KestrinBuild::version) + QLatin1Char('_')
            + QString::fromLatin1(KestrinBuild::buildNumber);
        return DemoAnswer::done(
            QStringLiteral("cask 'kestrin' do\n  version '%1'\n  sha256 '%2'\n\n"
                           "  url 'https://github.com/maelstrand/kestrin/releases/download/v%1/Kestrin.zip'\n"
                           "  name 'Kestrin'\nend\n")
                .arg(version, QString(64, QLatin1Char('0'))));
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

class DemoAdminRunner : public AdminRunner
{
public:
    explicit DemoAdminRunner(std::shared_ptr<ShellProtocol> shell) : m_shell(std::move(shell)) {}

    bool run(const QString &script) override { return m_shell->sync(script).exitCode == 0; }

private:
    std::shared_ptr<ShellProtocol> m_shell;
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
    sealEnvironment();
    // Settings first: installing the machine writes its forced settings into the store.
    Preferences::resetShared(settingsFile());
    // Its home is the temporary folder too: what the program writes beside the shared file
    // system (the preset revert snapshot, the session log) then goes there, never onto the
    // user's own disk.
    document.install(m_settingsFolder.path());
    auto &installed = *ActiveFileSystem::sharedAs<TestableFileSystem>();
    auto files = installed.files;
    // Valet writes the folders it serves as full paths; the document's are relative to its home.
    const QString valetConfiguration = m_settingsFolder.filePath(QStringLiteral(".config/valet/config.json"));
    if (auto file = files.value(valetConfiguration); file && file->content)
        file->content = file->content->replace(QStringLiteral("\"~/"),
                                               QLatin1Char('"') + m_settingsFolder.path() + QLatin1Char('/'));
    m_files = std::make_shared<DemoFileSystem>(files, installed.homeDirectory);
    ActiveFileSystem::set(m_files);
    // The home is a real folder as well, so that a folder dialog, a file manager or a terminal
    // opened in it shows what the made-up machine holds there.
    m_files->mirrorHome();

    // The machine's state goes on top of scripted doubles of its own.
    m_state = std::make_shared<State>(std::make_shared<TestableShell>(document.shellOutput),
                                      std::make_shared<TestableCommand>(document.commandOutput));
    m_shell = std::make_shared<DemoShell>(m_state);
    m_command = std::make_shared<DemoCommand>(m_state);
    ActiveShell::set(m_shell);
    ActiveCommand::set(m_command);
    // Administrator scripts run on the made-up machine, whose shell answers their commands.
    AdminRunner::set(std::make_shared<DemoAdminRunner>(m_shell));
    BrewPermissionFixer::setOwnerLookup([state = m_state](const QString &path) { return state->ownerOf(path); });
    m_systemWorkspace = Workspace::current();
    Workspace::set(std::make_shared<DemoWorkspace>(m_systemWorkspace));
}

void DemoMachine::sealEnvironment()
{
    // Qt and the desktop keep their own files in these folders (the file dialog's history, the
    // login item): while the demo runs, they are folders of its own.
    const QList<std::pair<const char *, QString>> folders{{"XDG_DATA_HOME", QStringLiteral(".local/share")},
                                                          {"XDG_STATE_HOME", QStringLiteral(".local/state")},
                                                          {"XDG_CACHE_HOME", QStringLiteral(".cache")}};
    for (const auto &[name, relative] : folders)
        pointInside(name, relative);
    // The desktop's look (its theme's settings live in the configuration folder) is read while
    // Qt starts: before that, the user's folder stays.
    if (QCoreApplication::instance())
        sealConfigurationFolder();
    // Without a session bus, the D-Bus library would start one itself and note its address under
    // ~/.dbus; on the demo there is then no bus at all.
    constexpr const char *bus = "DBUS_SESSION_BUS_ADDRESS";
    if (!qEnvironmentVariableIsSet(bus)) {
        m_environment.append({bus, std::nullopt});
        qputenv(bus, "disabled:");
    }
}

void DemoMachine::sealConfigurationFolder()
{
    pointInside("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

void DemoMachine::pointInside(const char *name, const QString &relative)
{
    if (std::any_of(m_environment.begin(), m_environment.end(),
                    [name](const auto &kept) { return qstrcmp(kept.first, name) == 0; }))
        return;
    m_environment.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    const QString folder = m_settingsFolder.filePath(relative);
    QDir().mkpath(folder);
    qputenv(name, folder.toLocal8Bit());
}

void DemoMachine::announceChangesTo(std::function<void(const QString &path)> handler)
{
    m_files->announceChangesTo(std::move(handler));
}

DemoMachine::~DemoMachine()
{
    m_files->announceChangesTo(nullptr);
    AdminRunner::reset();
    BrewPermissionFixer::setOwnerLookup(nullptr);
    Workspace::set(m_systemWorkspace);
    for (const auto &[name, value] : m_environment) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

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
