/*
 * Runs Homebrew commands from their steps to their progress reports and errors, first on a shell
 * whose answers the test supplies and then on a real one. execute() leads to perform(), which
 * calls the steps a test has put into a ProbeCommand, and these call run or checkPhpTaps. Progress
 * goes to the handler of a RecordedProgress, while a failure leaves execute() as an error that
 * commandError hands back. The shell in use is shared state, so the tests on the real shell set it
 * before each test and reset it afterwards.
 */
#include "homebrew/CommandMachine.h"

#include "foundation/RealShell.h"
#include "foundation/StringExtension.h"
#include "platform/Platform.h"

#include <QTemporaryDir>

namespace {

using namespace CommandLines;

// A command whose steps a test gives, with the framework's operations open to it.
class ProbeCommand : public BrewCommand
{
public:
    // Has to be set before execute(): perform calls it without a check, and calling an empty
    // std::function throws std::bad_function_call.
    std::function<void(ProbeCommand &, const BrewCommandProgressHandler &)> steps;

    QString getCommandTitle() const override { return QStringLiteral("Probing"); }
    using BrewCommand::checkPhpTaps;
    using BrewCommand::run;

protected:
    void perform(const BrewCommandProgressHandler &onProgress) override { steps(*this, onProgress); }
};

ProbeCommand running(const QString &line, double timeout = BrewCommand::installTimeout)
{
    ProbeCommand command;
    // The line and the time-out are captured by value because the lambda outlives this function's
    // parameters. The command arrives as self, since a captured reference to the local object
    // could dangle once it is returned.
    command.steps = [line, timeout](ProbeCommand &self, const BrewCommandProgressHandler &onProgress) {
        self.run(line, onProgress, timeout);
    };
    return command;
}

// The chunks stand for 0.1, 0.25, 0.6, 0.8 and 0.9 in this order, and the streamed test looks at
// the third record by its index, so a chunk added or moved here changes what that test must
// expect.
const QStringList homebrewOutput{QStringLiteral("==> Fetching dependencies for php@8.3: icu4c\n"),
                                 QStringLiteral("==> Downloading https://ghcr.io/php\n"),
                                 QStringLiteral("==> Installing php@8.3\n"),
                                 QStringLiteral("==> Pouring php@8.3--8.3.14.arm64_sonoma.bottle.tar.gz\n"),
                                 QStringLiteral("==> Summary\n/opt/homebrew/Cellar/php@8.3/8.3.14: 529 files\n")};

TEST(BrewCommandProgressTest, TheFirstWordOfTheListDecidesTheStep)
{
    // A chunk that names two steps yields only one: Fetching with Pouring gives 0.1, Pouring with
    // Summary gives 0.8. The arrow is not needed, as "Summary: 529 files" shows, but the
    // lower-case "installing dependencies" is no step.
    const struct
    {
        const char *chunk;
        double value; // 0: no progress
        const char *key;
    } cases[] = {
        {"==> Fetching php\n==> Pouring php", 0.1, "phpman.steps.fetching"},
        {"==> Pouring php\n==> Summary", 0.8, "phpman.steps.pouring"},
        {"Downloading https://ghcr.io", 0.25, "phpman.steps.downloading"},
        {"==> Installing php@8.3", 0.6, "phpman.steps.installing_packages"},
        {"Summary: 529 files", 0.9, "phpman.steps.summary"},
        {"installing dependencies", 0, nullptr},
        {"Error: No such keg", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chunk);
        const auto step = BrewCommand::reportInstallationProgress(QString::fromLatin1(c.chunk));
        // A null key marks a chunk that must give no step; the value beside it is not compared.
        if (!c.key) {
            EXPECT_FALSE(step.has_value());
            continue;
        }
        // Has to be fatal, because the lines below dereference the optional.
        ASSERT_TRUE(step.has_value());
        EXPECT_EQ(step->first, c.value);
        EXPECT_EQ(step->second, localized(QString::fromLatin1(c.key)));
        EXPECT_NE(step->second, QString::fromLatin1(c.key)) << "the step has an English text";
        EXPECT_FALSE(step->second.contains(QLatin1Char('%'))) << "no placeholder is left unfilled";
    }
}

TEST(BrewCommandTest, AStreamedRunReportsEachStepUnderTheCommandsTitle)
{
    CommandMachine machine;
    const QString line = QStringLiteral("streamed");
    // Output that says "Error" does not turn a status of 0 into a failure.
    machine.shell->stream(line, homebrewOutput + QStringList{QStringLiteral("Error: a warning only\n")}, 0);
    RecordedProgress progress;
    running(line).execute(progress.handler());

    // Six chunks give five values, because the added "Error" chunk names no step and so reports
    // nothing.
    EXPECT_EQ(progress.values(), (QList<double>{0.1, 0.25, 0.6, 0.8, 0.9}));
    for (const auto &record : progress.records()) {
        EXPECT_EQ(record.title, "Probing");
        EXPECT_FALSE(record.description.isEmpty() || record.description.contains(QLatin1Char('%')))
            << record.description.toStdString();
    }
    EXPECT_EQ(progress.records().at(2).description, localized(QStringLiteral("phpman.steps.installing_packages")));
    // In seconds: running() was called without a time-out, so installTimeout reaches the shell.
    EXPECT_EQ(machine.shell->timeouts().value(line), 900);
}

TEST(BrewCommandTest, AFailedCrashedUnstartableOrTimedOutRunIsAnErrorWithItsOutput)
{
    const QStringList chunks{QStringLiteral("==> Fetching php@8.3\n"), QString(),
                             QStringLiteral("Error: checksum mismatch\n"), QStringLiteral("Please try again\n")};
    // The empty chunk at index 1 is left out, so four chunks leave three log entries.
    const QStringList collected{chunks[0], chunks[2], chunks[3]};
    // 139 is how a shell reports a process ended by signal 11 (128 + 11), and 127 is its status
    // for a command it cannot find. The status in the time-out row is not used.
    const struct
    {
        const char *name;
        int exitCode;
        bool timesOut;
    } cases[] = {
        {"exit status 1", 1, false}, {"crash", 139, false}, {"cannot start", 127, false}, {"time-out", 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommandMachine machine;
        const QString line = QStringLiteral("failing");
        if (c.timesOut)
            machine.shell->timesOut(line, chunks);
        else
            machine.shell->stream(line, chunks, c.exitCode);
        RecordedProgress progress;
        const auto error = commandError([&] { running(line).execute(progress.handler()); });

        EXPECT_EQ(error.error(), "The command failed to run correctly.");
        // Only the first three entries are compared, so the same check fits the time-out, which
        // adds a fourth.
        EXPECT_EQ(error.log().mid(0, 3), collected) << "the empty chunk is not collected";
        if (c.timesOut) {
            ASSERT_EQ(error.log().size(), 4);
            EXPECT_TRUE(error.log().last().contains(QStringLiteral("900 seconds"))) << error.log().last().toStdString();
        } else {
            EXPECT_EQ(error.log().size(), 3);
        }
        // Of the four chunks only the first names a step, hence the single 0.1.
        EXPECT_EQ(progress.values(), QList<double>{0.1}) << "the chunks were still read while it ran";
    }
}

TEST(BrewCommandTest, AnyOtherErrorOfACommandLeavesItAsACommandError)
{
    ProbeCommand command;
    // The steps throw before any command has run, so the log holds nothing but the message. The
    // empty handler also shows that a command can be executed without anyone listening to its
    // progress.
    command.steps = [](ProbeCommand &, const BrewCommandProgressHandler &) {
        throw KestrinError(QStringLiteral("The administrator prompt was cancelled."));
    };
    const auto error = commandError([&] { command.execute({}); });
    EXPECT_EQ(error.log(), QStringList{"The administrator prompt was cancelled."});
    EXPECT_EQ(error.lastLogLines(), "The administrator prompt was cancelled.");
}

TEST(BrewCommandTest, TheTapsAreAskedForUnlessTheStartUpFoundThem)
{
    // The second row already has the PHP tap, so only the extensions are asked for. The third
    // lists both in the opposite order, which makes no difference. In the fourth the first tap
    // fails and the second is not tried.
    const struct
    {
        const char *taps;
        bool phpTapFails;
        QStringList expected;
        bool fails;
    } cases[] = {
        {"", false, {tapPhp, tapExtensions}, false},
        {"homebrew/core\norvandel/php\n", false, {tapExtensions}, false},
        {"orvandel/extensions\norvandel/php\n", false, {}, false},
        {"", true, {tapPhp}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.taps);
        auto document = MadeUpMachine::document(QStringLiteral("brew4-php-commands"));
        // The answer is edited before the machine is built from the document, so that the start-up
        // already finds these taps.
        MachineEdit::printLine(document, QStringLiteral("/opt/homebrew/bin/brew tap"), QString::fromLatin1(c.taps));
        CommandMachine machine(document);
        machine.shell->stream(tapPhp, {QStringLiteral("==> Tapping orvandel/php\n")}, c.phpTapFails ? 1 : 0);
        machine.shell->stream(tapExtensions, {QStringLiteral("==> Tapping orvandel/extensions\n")});

        ProbeCommand command;
        command.steps = [](ProbeCommand &self, const BrewCommandProgressHandler &onProgress) {
            self.checkPhpTaps(onProgress);
        };
        if (c.fails)
            commandError([&] { command.execute({}); });
        else
            EXPECT_NO_THROW(command.execute({}));
        // The whole list is compared, so a tap asked for twice or in the wrong order fails too.
        EXPECT_EQ(machine.shell->lines(), c.expected);
    }
}

// The real shell on this machine: a script that prints in pieces and ends with a status.
class StreamedRunOnThisMachineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ActiveShell::set(std::make_shared<RealShell>(Platform::commandShell(), QString(), QString()));
        script = folder.filePath(QStringLiteral("homebrew.sh"));
        // The file is closed when this local goes out of scope, which writes the buffered script
        // to disk before a test runs it.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The second pause is the second argument's, 0.3 s when none is given.
        file.write("echo '==> Fetching php@8.3'\nsleep 0.3\necho '==> Pouring php@8.3' >&2\nsleep \"${2:-0.3}\"\n"
                   "echo '==> Summary'\nexit \"$1\"\n");
    }
    void TearDown() override { ActiveShell::reset(); }

    QString line(int status, const QString &pause = QStringLiteral("0.3")) const
    {
        // The path is quoted because the name of a temporary folder may hold characters that a
        // shell would split or expand.
        return QStringLiteral("/bin/sh ") + shellQuote(script) + QLatin1Char(' ') + QString::number(status)
            + QLatin1Char(' ') + pause;
    }

    // Deleted together with the script when the fixture is destroyed, which is after TearDown.
    QTemporaryDir folder;
    QString script;
};

TEST_F(StreamedRunOnThisMachineTest, ReportsProgressAndTheStatusWithAndWithoutATimeOut)
{
    for (const double timeout : {BrewCommand::installTimeout, ShellProtocol::noTimeout}) {
        SCOPED_TRACE(timeout);
        RecordedProgress progress;
        EXPECT_NO_THROW(running(line(0), timeout).execute(progress.handler()));
        // The pauses keep the three prints apart. The middle one goes to the error stream, so its
        // 0.8 shows that both streams are read for progress.
        EXPECT_EQ(progress.values(), (QList<double>{0.1, 0.8, 0.9}));

        // The chunks are joined before they are compared, since a pipe does not promise where the
        // output is cut.
        const auto error = commandError([&] { running(line(3), timeout).execute({}); });
        EXPECT_EQ(error.log().join(QString()), "==> Fetching php@8.3\n==> Pouring php@8.3\n==> Summary\n");
    }
}

TEST_F(StreamedRunOnThisMachineTest, ARunPastItsTimeOutIsStoppedAndKeepsWhatItPrinted)
{
    // Its end would come long after the time-out, even on a machine slowed down.
    const auto error = commandError([&] { running(line(0, QStringLiteral("5")), 0.4).execute({}); });
    // The limit of 0.4 s falls into the second pause, which lasts 5 s. The line printed after 0.3
    // s may or may not have arrived on a slow machine, so only the first line and the closing
    // time-out message are counted on.
    ASSERT_GE(error.log().size(), 2);
    EXPECT_EQ(error.log().first(), "==> Fetching php@8.3\n");
    EXPECT_FALSE(error.log().contains(QStringLiteral("==> Summary\n"))) << "it was stopped before its end";
    EXPECT_TRUE(error.log().last().contains(QStringLiteral("0.4 seconds")));
}

} // namespace
