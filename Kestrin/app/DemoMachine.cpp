/*
 * Answers the program's shell lines and commands from a made-up machine. The constructor points
 * the settings at a temporary folder, installs the document, then builds one shared state on two
 * scripted doubles and reads the starting kegs, link and services from their output. The active
 * shell and command runner are thin wrappers holding that state: a line whose answer depends on it
 * is answered there, and other lines go to the doubles. Commands that link, unlink, start or stop
 * change the state under its mutex, so later answers and listings follow them.
 */
#include "app/DemoMachine.h"

#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/RealFileSystem.h"
#include "foundation/TestableCommand.h"
#include "foundation/TestableConfiguration.h"
#include "foundation/TestableShell.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

namespace {

// The tail of a keg's version command, starting with the slash that joins it to the keg's path;
// learn() recognises kegs by it.
const QString phpConfigVersion = QStringLiteral("/bin/php-config --version");

// The words of a command line, each single-quoted word unwrapped; good enough for the lines the
// program itself builds.
QStringList wordsOf(const QString &line)
{
    // A small state machine: quoted means inside single quotes, inWord means a word has begun even
    // if it has no characters yet, so '' still yields an empty word. For example, 'it'\''s' stays
    // one word, it's, because closing a quote does not end the word; only an unquoted space does.
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\''))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('\'')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            // Stepping over the escaped character keeps a quote or space after the backslash from
            // being read as syntax. A backslash that ends the line has nothing to escape and is
            // kept as an ordinary character.
            word += line.at(++i);
            inWord = true;
        } else if (c == QLatin1Char(' ')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it, so it is added here; an unclosed quote ends with the
    // line in the same way.
    if (inWord)
        words.append(word);
    return words;
}

ShellOutput succeeded(const QString &out = QString())
{
    return {out, QString(), 0};
}

} // namespace

// Shared by the machine and both wrappers, so it lives as long as the last of them. After learn()
// only linked and services change; kegs and listing stay as they were read.
struct DemoMachine::State
{
    // Guards linked and services. It is not recursive, so linkedFormula() and listingText(), which
    // lock it themselves, must not be called while it is held.
    mutable QMutex mutex;
    // The formulae with a keg of their own, each with the version its php-config prints.
    QMap<QString, QString> kegs;
    QString linked;
    QMap<QString, bool> services;
    // The listing as the document has it; started services not in it are added.
    QJsonArray listing;

    std::shared_ptr<TestableShell> shell;
    std::shared_ptr<TestableCommand> command;

    static QString kegPath(const QString &formula) { return Paths::optPath() + QLatin1Char('/') + formula; }

    QString linkedFormula() const
    {
        QMutexLocker lock(&mutex);
        return linked;
    }

    // Runs once from the constructor, after both doubles are set and before the wrappers exist,
    // which is why it takes no lock.
    void learn()
    {
        static const QRegularExpression keg(QStringLiteral("^") + QRegularExpression::escape(Paths::optPath())
                                            + QStringLiteral("/(?<formula>[^/]+)") + QRegularExpression::escape(phpConfigVersion) + QStringLiteral("$"));
        for (auto it = command->commands.cbegin(); it != command->commands.cend(); ++it) {
            const auto match = keg.match(it.key());
            if (match.hasMatch())
                kegs.insert(match.captured(QStringLiteral("formula")), it.value().trimmed());
        }
        // The linked keg is the one whose version the linked php-config prints; the plain
        // formula first, as Homebrew links it under that name.
        const QString linkedVersion = command->commands.value(Paths::phpConfig() + QStringLiteral(" --version")).trimmed();
        // When no keg has the linked version, the search by value returns an empty string, which
        // linkedFormula() hands on as "nothing linked". If several kegs had that version, the
        // first in key order would be taken.
        if (kegs.value(QStringLiteral("php")) == linkedVersion)
            linked = QStringLiteral("php");
        else
            linked = kegs.key(linkedVersion);

        // Homebrew lists the root services only to root.
        const auto scripted = shell->sync(QStringLiteral("sudo ") + Paths::brew() + QStringLiteral(" services info --all --json"));
        // Output that is not a JSON array gives an empty listing, so the machine then starts
        // without known services.
        listing = QJsonDocument::fromJson(scripted.out.toUtf8()).array();
        for (const auto &entry : listing) {
            const auto object = entry.toObject();
            services.insert(object.value(QStringLiteral("name")).toString(), object.value(QStringLiteral("running")).toBool());
        }
    }

    // Entries of the document keep their order and their other members, with the changing ones
    // rewritten from the current state. What is left in unlisted was named only in a start, stop
    // or restart, and follows at the end: with nginx and php in the document, starting redis gives
    // nginx, php, redis.
    QString listingText() const
    {
        QMutexLocker lock(&mutex);
        QJsonArray result;
        QMap<QString, bool> unlisted = services;
        for (const auto &entry : listing) {
            auto object = entry.toObject();
            const QString name = object.value(QStringLiteral("name")).toString();
            unlisted.remove(name);
            describe(object, name, services.value(name));
            result.append(object);
        }
        for (auto it = unlisted.cbegin(); it != unlisted.cend(); ++it) {
            QJsonObject object;
            describe(object, it.key(), it.value());
            result.append(object);
        }
        return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
    }

    // Sets the members that depend on whether the service runs, so they cannot contradict each
    // other. It works on a copy of the document's entry, so a pid removed while the service is
    // stopped is back once it runs again.
    static void describe(QJsonObject &object, const QString &name, bool running)
    {
        object.insert(QStringLiteral("name"), name);
        object.insert(QStringLiteral("service_name"), QStringLiteral("homebrew.mxcl.") + name);
        object.insert(QStringLiteral("running"), running);
        object.insert(QStringLiteral("loaded"), running);
        object.insert(QStringLiteral("status"), running ? QStringLiteral("started") : QStringLiteral("none"));
        // A stopped service has a JSON null as its user, so the member is present in either case.
        object.insert(QStringLiteral("user"), running ? QJsonValue(QStringLiteral("root")) : QJsonValue());
        // A running service without a scripted pid gets one from 500 to 899, computed from its
        // name, so repeated listings in a run show the same number.
        if (!running)
            object.remove(QStringLiteral("pid"));
        else if (!object.contains(QStringLiteral("pid")))
            object.insert(QStringLiteral("pid"), 500 + int(qHash(name) % 400));
    }

    // The answer for a line whose answer depends on the machine's state; none for other lines.
    std::optional<ShellOutput> answer(const QString &line)
    {
        // Returning none hands the line to the scripted shell, so each branch below must claim
        // only what it can answer in full. The sudo prefix is remembered and then dropped, letting
        // the program be compared as the first word.
        auto words = wordsOf(line);
        const bool sudo = !words.isEmpty() && words.first() == QLatin1String("sudo");
        if (sudo)
            words.removeFirst();
        if (words.isEmpty())
            return std::nullopt;
        const QString program = words.first();

        if (program == Paths::brew())
            return brew(words.mid(1), sudo);
        // Accepted without making a link, since no answer here is derived from one.
        if (program == QLatin1String("ln"))
            return succeeded();
        if (program == Paths::binPath() + QStringLiteral("/php-cgi"))
            return phpCgi(words.mid(1));
        // The raw line goes along as well, because scripted answers are looked up by the exact
        // text of the arguments, which splitting into words would lose.
        if (program == Paths::php() || program == Paths::phpConfig())
            return linkedBinary(line, program);
        return std::nullopt;
    }

    std::optional<ShellOutput> brew(const QStringList &arguments, bool sudo)
    {
        // The formula must come directly after "link"; options may only follow it. Reading the
        // first word with value() gives an empty string when brew is called bare, so no size check
        // is needed for that.
        if (arguments.value(0) == QLatin1String("link") && arguments.size() >= 2) {
            QMutexLocker lock(&mutex);
            // An unknown keg fails with exit code 1 before anything is assigned, so the previous
            // link stays in place.
            if (!kegs.contains(arguments[1]))
                return ShellOutput{QString(), QStringLiteral("Error: No such keg: ") + kegPath(arguments[1]), 1};
            // Replaces whatever was linked; no unlink has to come first.
            linked = arguments[1];
            return succeeded(QStringLiteral("Linking ") + kegPath(arguments[1]) + QStringLiteral("... done\n"));
        }
        if (arguments.value(0) == QLatin1String("unlink") && arguments.size() == 2) {
            QMutexLocker lock(&mutex);
            // Unlinking a keg that is not the linked one succeeds but leaves the link alone, so
            // linking a new version and then unlinking the old one does not undo the new link.
            if (linked == arguments[1])
                linked.clear();
            return succeeded();
        }
        if (arguments.value(0) != QLatin1String("services"))
            return std::nullopt;
        const QString action = arguments.value(1);
        if (action == QLatin1String("info") && arguments.mid(2) == QStringList{QStringLiteral("--all"), QStringLiteral("--json")}) {
            // Homebrew lists the root services only to root.
            if (!sudo)
                return std::nullopt;
            // Called without holding the mutex, which listingText() takes itself.
            return succeeded(listingText());
        }
        if ((action == QLatin1String("start") || action == QLatin1String("stop") || action == QLatin1String("restart"))
            && arguments.size() == 3) {
            QMutexLocker lock(&mutex);
            // Start and restart both store true, stop stores false. A name not seen before is
            // added, and listingText() then shows it after the document's entries.
            services.insert(arguments[2], action != QLatin1String("stop"));
            return succeeded();
        }
        return std::nullopt;
    }

    // "php-cgi -q <script> > <page>": a page that tells the linked version.
    std::optional<ShellOutput> phpCgi(const QStringList &arguments)
    {
        // The redirection is carried out here, as no real shell runs the line. The ">" has to
        // stand between spaces to be a word of its own: -q, script, > and page make the four words
        // expected.
        if (arguments.size() != 4 || arguments[0] != QLatin1String("-q") || arguments[2] != QLatin1String(">"))
            return std::nullopt;
        const QString page = arguments[3];
        const QString formula = linkedFormula();
        if (formula.isEmpty())
            return ShellOutput{QString(), QStringLiteral("php-cgi: command not found"), 127};
        // The folder of php.ini uses the first two parts of the version, so 8.3.12 gives 8.3.
        // Passing all values in one arg() call keeps a percent sign in one of them from being
        // taken for a placeholder.
        const QString version = kegs.value(formula);
        const QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><title>PHP %1 - phpinfo()</title></head>\n"
                                            "<body><h1>PHP Version %1</h1>\n<table>\n"
                                            "<tr><td>System</td><td>Kestrin's made-up machine</td></tr>\n"
                                            "<tr><td>Loaded Configuration File</td><td>%2/php/%3/php.ini</td></tr>\n"
                                            "</table></body></html>\n")
                                 .arg(version, Paths::etcPath(), version.section(QLatin1Char('.'), 0, 1));
        // The active file system is written first; if that fails, the disk is not touched and the
        // error's message becomes the output of a command that ended with code 1.
        try {
            ActiveFileSystem::shared().writeAtomicallyToFile(page, html);
            // The browser opens the page from the disk: the folder the program made for it there.
            if (QFileInfo(QFileInfo(page).path()).isDir())
                RealFileSystem().writeAtomicallyToFile(page, html);
        } catch (const KestrinError &error) {
            return ShellOutput{QString(), error.message(), 1};
        }
        return succeeded();
    }

    // The linked binary is the linked keg's: its own scripted answer, else the document's line.
    std::optional<ShellOutput> linkedBinary(const QString &line, const QString &program)
    {
        const QString formula = linkedFormula();
        if (formula.isEmpty())
            return ShellOutput{QString(), program + QStringLiteral(": No such file or directory"), 127};
        const QString kegLine = kegPath(formula) + QStringLiteral("/bin/") + QFileInfo(program).fileName()
                                + line.mid(line.indexOf(program) + program.size()).remove(QRegularExpression(QStringLiteral("^'")));
        // The shell's own script wins over the command runner's, since it can also hold error
        // output and an exit code. With neither, the caller falls back to the line as it was
        // given.
        if (shell->expectations.contains(kegLine))
            return shell->sync(kegLine);
        if (command->commands.contains(kegLine))
            return succeeded(command->commands.value(kegLine));
        return std::nullopt;
    }

    // The counterpart of linkedBinary() for calls that pass the path and arguments separately.
    // Paths other than php and php-config go straight to the scripted runner.
    QString execute(const QString &path, const QStringList &arguments, CommandProtocol::Newlines newlines,
                    CommandProtocol::StandardError standardError)
    {
        if (path == Paths::php() || path == Paths::phpConfig()) {
            const QString formula = linkedFormula();
            // A binary that is not there prints nothing.
            if (formula.isEmpty())
                return QString();
            const QString keg = kegPath(formula) + QStringLiteral("/bin/") + QFileInfo(path).fileName();
            // Scripted commands are keyed by path and arguments joined with single spaces. The key
            // is tested first, so a keg without its own script falls back to the plain path's
            // answer below.
            const QString key = keg + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            if (command->commands.contains(key))
                return command->execute(keg, arguments, newlines, standardError);
        }
        return command->execute(path, arguments, newlines, standardError);
    }
};

namespace {

// Asks the shared state first and the scripted shell second, in every way of running a line, so a
// command changes the machine the same way whichever is used.
class DemoShell : public ShellProtocol
{
public:
    explicit DemoShell(std::shared_ptr<DemoMachine::State> state) : m_state(std::move(state)) {}

    QString PATH() const override { return m_state->shell->PATH(); }
    ShellOutput sync(const QString &command) override
    {
        if (auto answer = m_state->answer(command))
            return *answer;
        return m_state->shell->sync(command);
    }
    ShellOutput pipe(const QString &command) override
    {
        if (auto answer = m_state->answer(command))
            return *answer;
        return m_state->shell->pipe(command);
    }
    // Goes through pipe() and drops the output, so a quiet link or service command still changes
    // the state.
    void quiet(const QString &command) override { pipe(command); }
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override
    {
        // An answer from the state is complete at once, so it is returned whole and the handler
        // and timeout play no part.
        if (auto answer = m_state->answer(command))
            return *answer;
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
    // Overriding one overload would hide the base class's others, hence the using-declaration
    // above.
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
    // qFatal ends the program, so the read below happens only on an open document.
    if (!document.open(QIODevice::ReadOnly))
        qFatal("The demo machine is missing from the program's resources.");
    return TestableConfiguration::fromJson(document.readAll());
}

DemoMachine::DemoMachine() : DemoMachine(bundledDocument()) {}

DemoMachine::DemoMachine(const TestableConfiguration &document) : m_state(std::make_shared<State>())
{
    if (!m_settingsFolder.isValid())
        qFatal("The demo machine needs a temporary folder for its settings.");
    // Settings first: installing the machine writes its forced settings into the store.
    Preferences::resetShared(settingsFile());
    // Its home is the temporary folder too: what the program writes beside the shared file
    // system (the preset revert snapshot) then goes there, never onto the user's own disk.
    document.install(m_settingsFolder.path());

    // The machine's state goes on top of scripted doubles of its own.
    m_state->shell = std::make_shared<TestableShell>(document.shellOutput);
    m_state->command = std::make_shared<TestableCommand>(document.commandOutput);
    // Needs both doubles in place, as it reads the runner's scripted commands and runs a line on
    // the shell.
    m_state->learn();
    m_shell = std::make_shared<DemoShell>(m_state);
    m_command = std::make_shared<DemoCommand>(m_state);
    // Comes after document.install(), so these wrappers replace whatever shell and runner were
    // active until then.
    ActiveShell::set(m_shell);
    ActiveCommand::set(m_command);
}

// Destroying the QTemporaryDir member deletes the folder with the settings in it.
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
    return m_state->linkedFormula();
}

bool DemoMachine::serviceRuns(const QString &formula) const
{
    // Start and stop commands may change the map from another thread. A formula that is not in it
    // counts as not running.
    QMutexLocker lock(&m_state->mutex);
    return m_state->services.value(formula);
}
