/*
 * Runs real child processes through RealShell and checks what comes back: the text of both
 * streams, exit statuses, timing, log lines and the search path. The fixture supplies a temporary
 * home, a shell with a fixed search path and helpers that rebuild the expected command line or
 * record streamed chunks. Many tests send the same command through sync, pipe and attach, because
 * attach returns its text by a different rule. Tests that read the log set the verbosity first,
 * then capture standard output, run, and fetch the capture before comparing.
 */
#include "foundation/ActiveShell.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RealShell.h"
#include "foundation/ShellError.h"
#include "platform/Platform.h"

#include "ScopedVariable.h"
#include "TemporaryHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Whether a process still runs; a zombie waiting for its parent counts as gone.
bool isAlive(qint64 pid)
{
    // Signal 0 delivers nothing; it only asks whether the process could be signalled, and a
    // refusal is taken as gone.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The command name stands in parentheses and may hold spaces or a ')' itself, so the text
    // after the last ')' is used. "42 (sh) Z 1" leaves " Z 1", whose first field is the state "Z".
    const auto fields =
        QString::fromLatin1(stat.readAll()).section(QLatin1Char(')'), -1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return fields.isEmpty() || fields.first() != QLatin1String("Z");
}

// One callback of a streamed run; the time counts from the moment attachRecording started its
// clock.
struct Chunk
{
    QString text;
    ShellStream stream;
    qint64 atMilliseconds;
};

class RealShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Determined before any output is captured: the first use logs the user's name.
        binPath = Paths::binPath();
        // The log is shared by the whole test process, so the level is kept here for TearDown to
        // put back.
        verbosity = Log::shared().verbosity();
    }

    void TearDown() override { Log::shared().setVerbosity(verbosity); }

    // Rebuilds the line the shell is expected to run: search path, then exports if there are some,
    // then the command. The parts are joined with && so that a failing step stops the rest;
    // "export A=1" and "ls" give "export PATH=<bin>:$PATH && export A=1 && ls".
    QString builtLine(const QString &command, const QString &exports = {}) const
    {
        return QStringLiteral("export PATH=") + binPath + QStringLiteral(":$PATH && ")
            + (exports.isEmpty() ? QString() : exports + QStringLiteral(" && ")) + command;
    }

    // Runs an attached command and records every chunk with the time it arrived.
    ShellOutput attachRecording(const QString &command, double timeout, QList<Chunk> &chunks)
    {
        // Started before the launch, so the recorded times include the start of the shell itself.
        QElapsedTimer clock;
        clock.start();
        return shell.attach(
            command,
            [&](const QString &chunk, ShellStream stream) {
                chunks.append({chunk, stream, clock.elapsed()});
            },
            timeout);
    }

    // Where one chunk ends and the next begins depends on timing, so tests compare the joined text
    // of a stream instead of single chunks.
    static QString joined(const QList<Chunk> &chunks, ShellStream stream)
    {
        QString text;
        for (const auto &chunk : chunks)
            if (chunk.stream == stream)
                text += chunk.text;
        return text;
    }

    // Declared before the shell: members are built in this order and destroyed in reverse, so HOME
    // is redirected for the shell's whole life.
    TemporaryHome home;
    QString binPath;
    Log::Verbosity verbosity{};
    // The path text ends in a line break, the same form in which readPathFromLoginShell returns
    // it.
    RealShell shell{Platform::commandShell(), QStringLiteral("/usr/bin:/bin\n"), QString()};
};

TEST_F(RealShellTest, BuiltProcessPutsHomebrewBinAndExportsBeforeTheCommand)
{
    // The empty round shows that no stray " && " is left when there is nothing to export.
    for (const auto &exports : {QString(), QStringLiteral("export KESTRIN_A=1&&export KESTRIN_B=two")}) {
        SCOPED_TRACE(exports.toStdString());
        shell.setExports(exports);
        const auto process = shell.getShellProcess(QStringLiteral("brew --version"));
        EXPECT_EQ(process->program(), shell.launchPath());
        // The whole built line is a single argument after -c, so the shell parses it and no word
        // splitting happens before that.
        EXPECT_EQ(process->arguments(),
                  QStringList({QStringLiteral("--noprofile"), QStringLiteral("-norc"), QStringLiteral("--login"),
                               QStringLiteral("-c"), builtLine(QStringLiteral("brew --version"), exports)}));
    }
}

TEST_F(RealShellTest, ExportsAndHomebrewSearchPathReachTheCommand)
{
    // The quotes around the second value must be read by the shell: the command sees two words and
    // no quote marks.
    shell.setExports(QStringLiteral("export KESTRIN_A=1&&export KESTRIN_B='two words'"));
    const auto output = shell.sync(QStringLiteral("echo \"$KESTRIN_A-$KESTRIN_B\"; echo \"$PATH\""));
    const auto lines = output.out.split(QLatin1Char('\n'));
    // Stops here if a line is missing, since the indexes below would be out of range. A good run
    // splits into three parts, the last one empty after the final line break.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("1-two words"));
    // Only the start is compared; what follows the colon is the search path the child had already.
    EXPECT_TRUE(lines.at(1).startsWith(binPath + QLatin1Char(':'))) << lines.at(1).toStdString();
}

TEST_F(RealShellTest, OutputAndErrorAreSplitByRunKind)
{
    // The expected text is held twice, once for sync and pipe and once for attach.
    struct Case
    {
        QString command;
        QString out;
        QString err;
        QString attachedOut;
        QString attachedErr;
    };
    // The third case is where the runs differ: with text on both streams, sync and pipe return
    // both, while attach returns the error text and leaves out empty.
    const QList<Case> cases{
        {QStringLiteral("echo out"), QStringLiteral("out\n"), {}, QStringLiteral("out\n"), {}},
        {QStringLiteral("echo err >&2"), {}, QStringLiteral("err\n"), {}, QStringLiteral("err\n")},
        {QStringLiteral("echo out; echo err >&2"),
         QStringLiteral("out\n"),
         QStringLiteral("err\n"),
         {},
         QStringLiteral("err\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        for (const auto &output : {shell.sync(c.command), shell.pipe(c.command)}) {
            EXPECT_EQ(output.out, c.out);
            EXPECT_EQ(output.err, c.err);
            EXPECT_EQ(output.exitCode, 0);
        }
        // No callback is given here; the result must still carry the text.
        const auto attached = shell.attach(c.command, {}, 10);
        EXPECT_EQ(attached.out, c.attachedOut);
        EXPECT_EQ(attached.err, c.attachedErr);
        EXPECT_EQ(attached.exitCode, 0);
    }
}

TEST_F(RealShellTest, ReportsTheCommandsExitStatus)
{
    // Each kind of run gets a status of its own (3, 4, 5), so a value left over from another run
    // could not pass.
    EXPECT_EQ(shell.sync(QStringLiteral("exit 3")).exitCode, 3);
    EXPECT_EQ(shell.pipe(QStringLiteral("exit 4")).exitCode, 4);
    EXPECT_EQ(shell.attach(QStringLiteral("echo partial; exit 5"), {}, 10).exitCode, 5);
}

TEST_F(RealShellTest, NeverReportsSuccessForACommandThatCouldNotStartOrWasKilled)
{
    RealShell missing(QStringLiteral("/nonexistent/kestrin-shell"), {}, {});
    // $$ is the shell's own process id, so the shell dies from a signal and never reaches a normal
    // exit with a status.
    const QString killed = QStringLiteral("kill -9 $$");
    struct Case
    {
        RealShell *shell;
        QString command;
    };
    // Both failures go through all three kinds of run. Only "not 0" is demanded, as callers tell
    // success by a zero status.
    for (const auto &c : {Case{&missing, QStringLiteral("echo hi")}, Case{&shell, killed}}) {
        SCOPED_TRACE(c.command.toStdString());
        EXPECT_NE(c.shell->sync(c.command).exitCode, 0);
        EXPECT_NE(c.shell->pipe(c.command).exitCode, 0);
        EXPECT_NE(c.shell->attach(c.command, {}, 10).exitCode, 0);
    }
    EXPECT_EQ(missing.sync(QStringLiteral("echo hi")).out, QString());
}

TEST_F(RealShellTest, ACommandReadingStandardInputSeesItsEndAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    // Nothing is ever written to a command's input, so a read must not wait for it.
    const auto output = shell.attach(QStringLiteral("read line; echo \"[$line]\"; cat"), {}, 5);
    // read meets the end of input and leaves the variable empty, hence "[]"; cat then ends without
    // printing.
    EXPECT_EQ(output.out, QStringLiteral("[]\n"));
    // Well below the five-second limit, so a run that sat waiting for input cannot pass.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(shell.sync(QStringLiteral("cat")).exitCode, 0);
}

TEST_F(RealShellTest, MegabytesOnBothStreamsDoNotStallTheRun)
{
    // Both amounts are far larger than a pipe holds. The error text is written first, so a reader
    // that waited for the end of standard output before draining errors would leave the child
    // blocked on a full pipe.
    const QString command = QStringLiteral("head -c 2000000 /dev/zero | tr '\\0' e >&2; "
                                           "head -c 5000000 /dev/zero | tr '\\0' o");
    const auto output = shell.sync(command);
    EXPECT_EQ(output.out.size(), 5000000);
    EXPECT_EQ(output.err.size(), 2000000);

    QList<Chunk> chunks;
    const auto attached = attachRecording(command, 60, chunks);
    // The chunks carry both streams in full, although the result below keeps only the error text.
    EXPECT_EQ(joined(chunks, ShellStream::stdOut).size(), 5000000);
    EXPECT_EQ(joined(chunks, ShellStream::stdErr).size(), 2000000);
    EXPECT_EQ(attached.err.size(), 2000000);
    EXPECT_TRUE(attached.out.isEmpty());

    // Without error text, the result returns all of standard output.
    const auto onlyOut = shell.attach(QStringLiteral("head -c 5000000 /dev/zero | tr '\\0' o"), {}, 60);
    EXPECT_EQ(onlyOut.out.size(), 5000000);
    EXPECT_EQ(onlyOut.exitCode, 0);
}

TEST_F(RealShellTest, AttachedRunStreamsChunksWhileTheCommandRuns)
{
    QList<Chunk> chunks;
    // The octal bytes 303 and 251 together encode U+00E9 in UTF-8, and the pause between them
    // makes them arrive apart. The byte 377 can never occur in UTF-8, so it becomes U+FFFD.
    const auto output = attachRecording(
        QStringLiteral("printf first; sleep 1; printf second >&2; printf '\\303'; sleep 0.3; printf '\\251\\377'"), 10,
        chunks);
    ASSERT_FALSE(chunks.isEmpty());
    EXPECT_EQ(chunks.first().text, QStringLiteral("first"));
    EXPECT_EQ(chunks.first().stream, ShellStream::stdOut);
    // The command sleeps for a second after its first word, so a chunk within 800 ms must have
    // been delivered while the command was still running.
    EXPECT_LT(chunks.first().atMilliseconds, 800);
    // A character split between two chunks arrives whole; an undecodable byte is replaced.
    EXPECT_EQ(joined(chunks, ShellStream::stdOut), QStringLiteral("first\u00e9\ufffd"));
    EXPECT_EQ(joined(chunks, ShellStream::stdErr), QStringLiteral("second"));
    EXPECT_EQ(output.err, QStringLiteral("second"));
    EXPECT_TRUE(output.out.isEmpty());
}

// Stopping only the shell would leave its sleep running as an orphan, so both process ids are
// checked. The first command starts a background child, the second a nested shell in the
// foreground.
TEST_F(RealShellTest, TimeOutStopsTheCommandAndWhatItStarted)
{
    // Each command prints the ids of its shell and of the process it started.
    const QStringList commands{QStringLiteral("echo $$; sleep 5 & echo $!; wait"),
                               QStringLiteral("echo $$; sh -c 'echo $$; sleep 5'")};
    for (const auto &command : commands) {
        SCOPED_TRACE(command.toStdString());
        QList<Chunk> chunks;
        QElapsedTimer clock;
        clock.start();
        try {
            // The time-out arrives as an exception and no result is returned; the ids are still
            // known because the callback stored them in chunks beforehand.
            attachRecording(command, 2, chunks);
            ADD_FAILURE() << "the run did not time out";
        } catch (const ShellError &error) {
            EXPECT_EQ(error, ShellError::timedOut());
        }
        // The bounds bracket the two-second limit: not stopped early, and stopped before the
        // five-second sleep could have ended by itself.
        EXPECT_GE(clock.elapsed(), 1900);
        EXPECT_LT(clock.elapsed(), 4500);
        const auto pids = joined(chunks, ShellStream::stdOut).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(pids.size(), 2);
        // A terminated child may take a moment to be gone after its shell.
        for (const auto &pid : pids) {
            QElapsedTimer grace;
            grace.start();
            // Polls every 10 ms for up to a second and leaves as soon as the process is gone.
            while (isAlive(pid.toLongLong()) && grace.elapsed() < 1000)
                QThread::msleep(10);
            EXPECT_FALSE(isAlive(pid.toLongLong())) << pid.toStdString();
        }
    }
}

TEST_F(RealShellTest, CommandWithinItsTimeOutCompletesWithItsExitStatus)
{
    QElapsedTimer clock;
    clock.start();
    // The command needs five of its ten seconds. It must be neither cut short nor lose the status
    // that follows the wait.
    const auto output = shell.attach(QStringLiteral("sleep 5 & wait; exit 3"), {}, 10);
    EXPECT_EQ(output.exitCode, 3);
    EXPECT_GE(clock.elapsed(), 4900);
}

TEST_F(RealShellTest, SlowModeDelaysAwaitedAndBlockingRunsButNotAttachedOnes)
{
    // Restored when the test ends, so the delay does not carry over into other tests.
    ScopedVariable slow("SLOW_SHELL_MODE", QByteArray());
    Log::shared().setVerbosity(Log::Verbosity::info);
    testing::internal::CaptureStdout();
    QElapsedTimer clock;

    clock.start();
    EXPECT_EQ(shell.pipe(QStringLiteral("echo piped")).out, QStringLiteral("piped\n"));
    // The delay is about three seconds; the bound leaves 50 ms for timer inaccuracy.
    EXPECT_GE(clock.elapsed(), 2950);

    clock.restart();
    shell.sync(QStringLiteral("echo blocking"));
    EXPECT_GE(clock.elapsed(), 2950);

    clock.restart();
    shell.attach(QStringLiteral("echo attached"), {}, 10);
    EXPECT_LT(clock.elapsed(), 2000);

    const auto logged = QString::fromStdString(testing::internal::GetCapturedStdout());
    // The blocking run is delayed too, but only the awaited one writes a line at this level.
    EXPECT_EQ(logged, QStringLiteral("[SLOW SHELL] echo piped\n"));
}

TEST_F(RealShellTest, CliLevelLogsOneCommandBlockPerAwaitedOrBlockingRun)
{
    Log::shared().setVerbosity(Log::Verbosity::cli);
    // Builds the expected log block, with the full built line, search path included, between the
    // quotes. The caller passes the text after "[OUT]:", so an "[ERR]:" part appears only where
    // the command wrote errors.
    const auto block = [&](const QString &command, const QString &streams) {
        return QStringLiteral("\n<") + QString(23, QLatin1Char('~')) + QStringLiteral("\n$ ") + shell.launchPath()
            + QStringLiteral(" --noprofile -norc --login -c \"") + builtLine(command) + QStringLiteral("\"\n\n[OUT]:\n")
            + streams + QString(24, QLatin1Char('~')) + QStringLiteral(">\n\n");
    };

    testing::internal::CaptureStdout();
    shell.sync(QStringLiteral("echo out"));
    shell.pipe(QStringLiteral("echo out; echo err >&2"));
    shell.quiet(QStringLiteral("echo quiet"));
    shell.attach(QStringLiteral("echo attached"), {}, 10);
    const auto logged = QString::fromStdString(testing::internal::GetCapturedStdout());

    // Three blocks in the order of the calls; the attached run leaves none, and the quiet one is
    // logged like the others.
    EXPECT_EQ(logged,
              block(QStringLiteral("echo out"), QStringLiteral("out\n"))
                  + block(QStringLiteral("echo out; echo err >&2"), QStringLiteral("out\n[ERR]:\nerr\n"))
                  + block(QStringLiteral("echo quiet"), QStringLiteral("quiet\n")));
}

TEST_F(RealShellTest, CliLevelLogShowsTheExportedNamesButNotTheirValues)
{
    Log::shared().setVerbosity(Log::Verbosity::cli);
    shell.setExports(QStringLiteral("export API_TOKEN=s3cr3t&&export DB_URL='mysql://root:pw@host'"));
    testing::internal::CaptureStdout();
    // ${#NAME} expands to the length of the value, so the command proves that it received all six
    // characters without printing them into the log.
    const auto output = shell.sync(QStringLiteral("printf '%s' \"${#API_TOKEN}\""));
    const auto logged = QString::fromStdString(testing::internal::GetCapturedStdout());

    EXPECT_EQ(output.out, QStringLiteral("6")) << "the command still gets the values";
    // Each value is replaced up to the next && or the command, quoted ones included, while the
    // names stay readable.
    EXPECT_TRUE(logged.contains(QStringLiteral("export API_TOKEN=***&&export DB_URL=*** && printf")))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("s3cr3t")) || logged.contains(QStringLiteral("pw@host")))
        << logged.toStdString();
}

// Run from a terminal (as `make test` typed in one, or under `script`), a child that reads the
// terminal would be stopped for ever; in a session of its own it has no terminal to read.
TEST_F(RealShellTest, ChildrenRunWithoutAControllingTerminal)
{
    QElapsedTimer clock;
    clock.start();
    // Opening /dev/tty fails for a process without a controlling terminal, so the shell skips the
    // && branch and prints "none". The message about the failed open is thrown away.
    const auto output = shell.sync(QStringLiteral("(: < /dev/tty) 2> /dev/null && echo terminal || echo none"));
    EXPECT_EQ(output.out, QStringLiteral("none\n"));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(RealShellTest, ALoginShellThatHangsFailsOrSaysNothingGivesTheDefaultSearchPath)
{
    struct Case
    {
        const char *what;
        QByteArray script;
        QString path;
        bool warns;
    };
    // The default gets a line break as well, so callers receive the same form whichever way the
    // path was found.
    const QString fallback = Platform::defaultPath() + QLatin1Char('\n');
    // The failing script does print a path, which must be ignored because of its status 3. Every
    // fallback comes with a warning; a proper answer comes with none.
    const QList<Case> cases{
        {"answers", "#!/bin/sh\necho /x/bin:/usr/bin\n", QStringLiteral("/x/bin:/usr/bin\n"), false},
        {"hangs", "#!/bin/sh\nsleep 30\n", fallback, true},
        {"fails", "#!/bin/sh\necho /x/bin\nexit 3\n", fallback, true},
        {"says nothing", "#!/bin/sh\n", fallback, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round overwrites the same file. It has to exist before it can be made executable.
        home.write(QStringLiteral("shell"), c.script);
        QFile::setPermissions(home.path(QStringLiteral("shell")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QElapsedTimer clock;
        clock.start();
        Log::shared().setVerbosity(Log::Verbosity::warning);
        testing::internal::CaptureStdout();
        // Half a second is the limit for the script, so the one that sleeps for 30 must be cut off
        // to meet the five-second check below.
        const auto path = RealShell::readPathFromLoginShell(home.path(QStringLiteral("shell")), 0.5);
        const auto logged = QString::fromStdString(testing::internal::GetCapturedStdout());
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(logged.contains(QStringLiteral("[W] The search path of the login shell")), c.warns)
            << logged.toStdString();
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST_F(RealShellTest, SharedShellReadsTheLoginSearchPathWithItsLineBreak)
{
    // Drops a shell left by an earlier test, so that this one is created under the fixture's home;
    // the reset at the end keeps it from outliving that home.
    ActiveShell::reset();
    auto *real = ActiveShell::sharedAs<RealShell>();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->launchPath(), Platform::commandShell());
    EXPECT_TRUE(real->exports().isEmpty());
    // The login shell's path differs between machines, so only the line break and a "/bin"
    // somewhere in it are checked.
    EXPECT_TRUE(real->PATH().endsWith(QLatin1Char('\n'))) << real->PATH().toStdString();
    EXPECT_TRUE(real->PATH().contains(QLatin1String("/bin"))) << real->PATH().toStdString();
    ActiveShell::reset();
}

} // namespace
