/*
 * Checks a shell that answers scripted command lines from a table. A helper builds one with a
 * single command, and the tests put it through blocking runs (sync), awaited runs (pipe and
 * attach) and the shared-shell slot. Delays are measured with a real clock, so the timing tests
 * take as long as the waits they check. The test-run flag, the log verbosity and the shared shell
 * are process-wide state, and each test that changes one sets it back at its end.
 */
#include "foundation/ActiveShell.h"
#include "foundation/Log.h"
#include "foundation/TestableShell.h"

#include "ScopedVariable.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString versionCommand = QStringLiteral("php -v");

TestableShell scriptedShell(double delay = 0)
{
    return TestableShell({{versionCommand,
                           BatchFakeShellOutput{{{delay, QStringLiteral("PHP 8.3"), ShellStream::stdOut},
                                                 {delay, QStringLiteral("warning"), ShellStream::stdErr},
                                                 {0, QStringLiteral("typed"), ShellStream::stdIn}}}}});
}

TEST(TestableShellTest, AnswersScriptedLinesOnEveryRunKind)
{
    auto shell = scriptedShell();
    EXPECT_EQ(shell.PATH(), QStringLiteral("/usr/local/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin"));
    bool handlerCalled = false;
    const auto handler = [&](const QString &, ShellStream) { handlerCalled = true; };
    for (const auto &output :
         {shell.sync(versionCommand), shell.pipe(versionCommand), shell.attach(versionCommand, handler, 0)}) {
        EXPECT_EQ(output.out, QStringLiteral("PHP 8.3"));
        EXPECT_EQ(output.err, QStringLiteral("warning"));
        EXPECT_EQ(output.exitCode, 0);
    }
    shell.quiet(versionCommand);
    EXPECT_FALSE(handlerCalled);
}

TEST(TestableShellTest, AnUnscriptedLineAnswersNoExpectedOutputWithAFailingStatus)
{
    auto shell = scriptedShell();
    // One space more than the scripted key is another command line.
    for (const auto &command :
         {QStringLiteral("php  -v"), QStringLiteral("php -v "), QStringLiteral("brew --version")}) {
        SCOPED_TRACE(command.toStdString());
        for (const auto &output : {shell.sync(command), shell.pipe(command), shell.attach(command, {}, 0)}) {
            EXPECT_TRUE(output.out.isEmpty());
            EXPECT_EQ(output.err, QStringLiteral("No Expected Output"));
            EXPECT_EQ(output.exitCode, TestableShell::unscriptedExitCode);
            EXPECT_FALSE(output.succeeded());
        }
    }
}

TEST(TestableShellTest, BlockingRunsAlwaysWaitAndAwaitedRunsWaitOnlyOutsideTests)
{
    struct Case
    {
        bool underTests;
        bool blocking;
        bool waits;
    };
    const QList<Case> cases{{true, true, true}, {false, true, true}, {true, false, false}, {false, false, true}};
    auto shell = scriptedShell(0.25);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "under tests " << c.underTests << ", blocking " << c.blocking);
        markAsTestRun(c.underTests);
        ASSERT_EQ(isRunningTests(), c.underTests);
        QElapsedTimer clock;
        clock.start();
        const auto output = c.blocking ? shell.sync(versionCommand) : shell.pipe(versionCommand);
        EXPECT_EQ(output.out, QStringLiteral("PHP 8.3"));
        if (c.waits)
            EXPECT_GE(clock.elapsed(), 490);
        else
            EXPECT_LT(clock.elapsed(), 200);
    }
    // The flag outlives the test, so it goes back to true for the tests that follow.
    markAsTestRun(true);
}

TEST(TestableShellTest, SlowModeDelaysAwaitedRunsOnly)
{
    ScopedVariable slow("SLOW_SHELL_MODE", QByteArray("1"));
    const auto verbosity = Log::shared().verbosity();
    Log::shared().setVerbosity(Log::Verbosity::info);
    auto shell = scriptedShell();

    testing::internal::CaptureStdout();
    QElapsedTimer clock;
    clock.start();
    shell.sync(versionCommand);
    EXPECT_LT(clock.elapsed(), 1000);
    clock.restart();
    EXPECT_EQ(shell.attach(versionCommand, {}, 0).out, QStringLiteral("PHP 8.3"));
    // The script has no delay of its own, so the wait of about three seconds comes from slow mode.
    // The single logged line shows that sync skipped it.
    EXPECT_GE(clock.elapsed(), 2950);
    const auto logged = QString::fromStdString(testing::internal::GetCapturedStdout());
    Log::shared().setVerbosity(verbosity);

    EXPECT_EQ(logged, QStringLiteral("[SLOW SHELL] php -v\n"));
}

TEST(TestableShellTest, StandsInForTheSharedShell)
{
    ActiveShell::set(std::make_shared<TestableShell>(scriptedShell()));
    EXPECT_NE(ActiveShell::sharedAs<TestableShell>(), nullptr);
    EXPECT_EQ(ActiveShell::shared().sync(versionCommand).out, QStringLiteral("PHP 8.3"));
    // Without this the scripted shell would go on answering for later tests.
    ActiveShell::reset();
}

} // namespace
