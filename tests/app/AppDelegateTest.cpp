/*
 * Checks how constructing an AppDelegate chooses the log level from the launch flags and a marker
 * file, and which lines it logs meanwhile. The machine and a log capture starting at warning must
 * exist before the delegate, since its constructor does the work under test. The constructor also
 * brings the shared App, Brew and Valet objects into use, so they are reset after each such test.
 * The lines for a notification permission answer come from a static function and are checked from
 * a table, without a delegate.
 */
#include "foundation/LogCapture.h"
#include "support/MadeUpMachine.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "homebrew/Brew.h"
#include "valet/Valet.h"

#include <gtest/gtest.h>

namespace {

// The launch test picks out activation lines by their first word, "Extra ", so these three texts
// must keep that beginning.
const QString verboseLine = QStringLiteral("Extra verbose mode has been activated.");
const QString cliLine = QStringLiteral("Extra CLI mode has been activated via --cli flag.");
const QString markerLine = QStringLiteral("Extra CLI mode is on (`~/.config/kestrin/verbose` exists).");
const QString rule = QStringLiteral("==================================");

// The folder value puts a directory where the marker file belongs, to show that the path existing
// is not enough.
enum class Marker { none, file, folder };

struct LaunchCase
{
    const char *name;
    QStringList arguments;
    Marker marker;
    Log::Verbosity level;
    // In the order they are logged, which need not be the order of the arguments.
    QStringList activationLines;
};

void PrintTo(const LaunchCase &c, std::ostream *out)
{
    *out << c.name;
}

// What the delegate is made on: the minimal machine, with or without the marker.
TestableConfiguration machineWith(Marker marker)
{
    auto machine = MadeUpMachine::document(QStringLiteral("intel-minimal"));
    // The file is made with empty content, as its presence alone counts. A folder has no content
    // at all, hence nullopt.
    if (marker != Marker::none)
        machine.filesystem.insert(
            QStringLiteral("~/.config/kestrin/verbose"),
            std::make_shared<FakeFile>(marker == Marker::file ? FakeFileType::text : FakeFileType::directory,
                                       marker == Marker::file ? std::optional<QString>(QString()) : std::nullopt));
    return machine;
}

class AppDelegateLaunchTest : public testing::TestWithParam<LaunchCase>
{
protected:
    // Done here rather than in the test body so that it also happens after a failed check.
    // Otherwise the next case would start with this one's shared objects.
    void TearDown() override
    {
        Brew::resetShared();
        Valet::resetShared();
        App::resetShared();
    }
};

TEST_P(AppDelegateLaunchTest, FlagsAndTheMarkerFileSetTheLogLevel)
{
    const auto &c = GetParam();
    MadeUpMachine machine(machineWith(c.marker));
    // Starts at warning, the level expected when no flag or marker applies, so a higher level must
    // come from the delegate.
    LogCapture log(Log::Verbosity::warning);

    AppDelegate delegate(QStringList{QStringLiteral("Kestrin")} + c.arguments);

    EXPECT_EQ(Log::shared().verbosity(), c.level);
    const auto lines = log.lines();
    QStringList activation;
    // Keeps the order but drops the banner and other lines, which the activation check is not
    // about.
    for (const auto &line : lines)
        if (line.startsWith(QLatin1String("Extra ")))
            activation.append(line);
    EXPECT_EQ(activation, c.activationLines);
    // The banner is info, so only a raised level prints it.
    EXPECT_EQ(lines.contains(rule), c.level >= Log::Verbosity::info);
}

// With both flags the cli level wins over performance, yet both lines are logged, the verbose one
// first although --cli was given first. The marker raises --v to cli in the same way. Flags must
// match exactly: --cli=1 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Launches, AppDelegateLaunchTest,
    testing::Values(LaunchCase{"nothing", {}, Marker::none, Log::Verbosity::warning, {}},
                    LaunchCase{
                        "verbose", {QStringLiteral("--v")}, Marker::none, Log::Verbosity::performance, {verboseLine}},
                    LaunchCase{"cli", {QStringLiteral("--cli")}, Marker::none, Log::Verbosity::cli, {cliLine}},
                    LaunchCase{"both flags",
                               {QStringLiteral("--cli"), QStringLiteral("--v")},
                               Marker::none,
                               Log::Verbosity::cli,
                               {verboseLine, cliLine}},
                    LaunchCase{"verbose and marker",
                               {QStringLiteral("--v")},
                               Marker::file,
                               Log::Verbosity::cli,
                               {verboseLine, markerLine}},
                    LaunchCase{"marker file", {}, Marker::file, Log::Verbosity::cli, {markerLine}},
                    LaunchCase{"marker folder", {}, Marker::folder, Log::Verbosity::warning, {}},
                    LaunchCase{"near misses",
                               {QStringLiteral("-v"), QStringLiteral("--verbose"), QStringLiteral("--cli=1")},
                               Marker::none,
                               Log::Verbosity::warning,
                               {}}),
    [](const testing::TestParamInfo<LaunchCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "marker file"
        // becomes "marker_file".
        return QString::fromLatin1(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

TEST(AppDelegateTest, TheBannerNamesTheProductAndVersionBetweenTwoRules)
{
    MadeUpMachine machine(QStringLiteral("intel-minimal"));
    LogCapture log(Log::Verbosity::warning);

    AppDelegate delegate({QStringLiteral("Kestrin"), QStringLiteral("--v")});

    const auto lines = log.lines();
    const auto start = lines.indexOf(rule);
    ASSERT_GE(start, 0);
    // The banner takes four lines counted from the first rule, so this keeps the index start + 3
    // within the list.
    ASSERT_GE(lines.size(), start + 4);
    // Both rules are compared with this test's own constant, so its length is pinned separately.
    EXPECT_EQ(rule.size(), 34);
    EXPECT_TRUE(lines[start + 1].startsWith(QLatin1String("KESTRIN"))) << lines[start + 1].toStdString();
    EXPECT_EQ(lines[start + 2], QStringLiteral("Version ") + App::version());
    EXPECT_EQ(lines[start + 3], rule);
    // Addresses are compared because the delegate must hand out the shared objects themselves, not
    // copies.
    EXPECT_EQ(&delegate.state(), &App::shared());
    EXPECT_EQ(&delegate.valet(), &Valet::shared());
    EXPECT_EQ(&delegate.brew(), &Brew::shared());
    EXPECT_EQ(delegate.phpEnvironments, nullptr);
    // This test has no fixture to clear the shared objects, so it does it itself.
    Brew::resetShared();
    Valet::resetShared();
    App::resetShared();
}

TEST(AppDelegateTest, APermissionAnswerOnlyLogs)
{
    struct Case
    {
        Notifications::Authorization answer;
        QStringList lines;
    };
    const QString denied = QStringLiteral("[W] Kestrin does not have permission to show notifications.");
    const QString failed = QStringLiteral("[E] Kestrin encounted an error determining notification permissions:");
    // A refusal and an error are reported independently: with both, the denial comes first, then
    // the two error lines. An error is logged even when permission was granted.
    const QList<Case> cases{
        {{true, std::nullopt, Notifications::Route::freedesktop}, {}},
        {{true, std::nullopt, Notifications::Route::trayBalloon},
         {QStringLiteral("There is no notification server: notifications show as balloons of the tray icon.")}},
        {{false, std::nullopt, Notifications::Route::none}, {denied}},
        {{true, QStringLiteral("bus trouble"), Notifications::Route::trayBalloon},
         {failed, QStringLiteral("[E] bus trouble")}},
        {{false, QStringLiteral("bus trouble"), Notifications::Route::none},
         {denied, failed, QStringLiteral("[E] bus trouble")}},
    };
    for (const auto &c : cases) {
        // A new capture for each case keeps earlier lines out. It begins at info because the
        // balloon line carries neither a warning nor an error mark.
        LogCapture log(Log::Verbosity::info);
        AppDelegate::logNotificationAuthorization(c.answer);
        EXPECT_EQ(log.lines(), c.lines);
    }
}

} // namespace
