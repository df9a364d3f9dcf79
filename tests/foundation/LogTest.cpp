/*
 * Tests which lines the log prints at each level, how a program is marked as a test run, and when
 * a session file is written. The level and the marker are shared by the whole program, so LogTest
 * sets both back after every test. The session tests use Log objects of their own and a temporary
 * home, and must clear the test marker before preparing the file.
 */
#include "TemporaryHome.h"
#include "foundation/Log.h"

#include "ScopedVariable.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Restores the shared log level and the test markers that a test changes.
class LogTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // A fixed value rather than the one found at the start: DefaultLevelIsWarning relies on it
        // when it runs after a test that changed the level.
        Log::shared().setVerbosity(Log::Verbosity::warning);
        markAsTestRun(true);
    }

    // GoogleTest allows one capture of standard output at a time, so the function passed in must
    // not start another.
    static QString consoleOf(const std::function<void()> &logging)
    {
        testing::internal::CaptureStdout();
        logging();
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    static QString everyLevel()
    {
        return consoleOf([] {
            Log::error(QStringLiteral("e"));
            Log::warning(QStringLiteral("w"));
            Log::info(QStringLiteral("i"));
            Log::performance(QStringLiteral("p"));
        });
    }
};

TEST_F(LogTest, EachLevelWritesItsOwnLinesAndThoseBelow)
{
    // Info lines carry no prefix, unlike the other three kinds. The cli level prints the same as
    // performance here; what it adds is the session file tested further down.
    const std::vector<std::pair<Log::Verbosity, QString>> table{
        {Log::Verbosity::error, QStringLiteral("[E] e\n")},
        {Log::Verbosity::warning, QStringLiteral("[E] e\n[W] w\n")},
        {Log::Verbosity::info, QStringLiteral("[E] e\n[W] w\ni\n")},
        {Log::Verbosity::performance, QStringLiteral("[E] e\n[W] w\ni\n[P] p\n")},
        {Log::Verbosity::cli, QStringLiteral("[E] e\n[W] w\ni\n[P] p\n")},
    };
    for (const auto &[level, expected] : table) {
        Log::shared().setVerbosity(level);
        EXPECT_EQ(everyLevel(), expected) << int(level);
    }
}

TEST_F(LogTest, DefaultLevelIsWarning)
{
    EXPECT_EQ(Log::shared().verbosity(), Log::Verbosity::warning);
    EXPECT_EQ(everyLevel(), QStringLiteral("[E] e\n[W] w\n"));
}

TEST_F(LogTest, VerbosityFromRawValue)
{
    // The values on both sides of the valid range give nothing rather than the nearest level.
    EXPECT_EQ(Log::verbosityFromRawValue(0), std::nullopt);
    EXPECT_EQ(Log::verbosityFromRawValue(6), std::nullopt);
    EXPECT_EQ(Log::verbosityFromRawValue(3), Log::Verbosity::info);
    EXPECT_LT(Log::Verbosity::performance, Log::Verbosity::cli);
}

TEST_F(LogTest, OnlyTheTestProgramMarksATestRunNotTheEnvironment)
{
    EXPECT_TRUE(isRunningTests());
    // A user's own TEST_MODE does not move the settings or skip the session file.
    ScopedVariable testMode("TEST_MODE", QByteArray("1"));
    ScopedVariable xcTest("XCTestConfigurationFilePath", QByteArray("x"));
    markAsTestRun(false);
    EXPECT_FALSE(isRunningTests());
    markAsTestRun(true);
    EXPECT_TRUE(isRunningTests());
}

// The session file is prepared in a temporary home; under tests the preparation does nothing.
class SessionLogTest : public LogTest
{
protected:
    TemporaryHome home;
    // Built from home, so it has to be declared after it: members are initialized in the order
    // they are declared.
    const QString sessionFile = home.path(QStringLiteral(".config/kestrin/last_session.log"));
};

TEST_F(SessionLogTest, CliLevelReplacesThePreviousSessionAndAppendsEveryLine)
{
    // Old content is there first, so that appending to it instead of replacing it would show in
    // the final comparison.
    home.write(QStringLiteral(".config/kestrin/last_session.log"), "previous session\n");

    // This has to come before prepareLogFile, which does nothing while the program is marked as a
    // test run.
    markAsTestRun(false);
    Log log;
    log.setVerbosity(Log::Verbosity::cli);
    log.prepareLogFile();
    ASSERT_TRUE(log.logExists());
    // Captured only to keep the two lines out of the test output; the text itself is dropped.
    testing::internal::CaptureStdout();
    log.log(QStringLiteral("first"));
    log.log(QStringLiteral("second"));
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(home.read(QStringLiteral(".config/kestrin/last_session.log")), "first\nsecond\n");
    // The mask keeps three permission bits, and the comparison with an empty set requires each of
    // them to be clear.
    EXPECT_EQ(QFileInfo(sessionFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(SessionLogTest, NoSessionFileBelowCliOrUnderTests)
{
    markAsTestRun(false);
    Log performance;
    // Performance is the level directly below cli, so it is the closest one that must not create
    // the file.
    performance.setVerbosity(Log::Verbosity::performance);
    performance.prepareLogFile();
    EXPECT_FALSE(performance.logExists());

    markAsTestRun(true);
    Log underTests;
    underTests.setVerbosity(Log::Verbosity::cli);
    underTests.prepareLogFile();
    EXPECT_FALSE(underTests.logExists());
    // One look at the disk at the end covers both logs, whatever logExists reports.
    EXPECT_FALSE(QFileInfo::exists(sessionFile));
}

} // namespace
