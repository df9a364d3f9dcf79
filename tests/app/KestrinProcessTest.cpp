#include "app/CommandLine.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// Kestrin as a user starts it, in a home, runtime and temporary folder of the test's own.
class KestrinProcess
{
public:
    explicit KestrinProcess(const QTemporaryDir &place)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TEST_MODE"));
        environment.insert(QStringLiteral("HOME"), place.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), place.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), place.filePath(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // What a killed launch leaves in the temporary folder goes with the test's.
        environment.insert(QStringLiteral("TMPDIR"), place.filePath(QStringLiteral("tmp")));
        QDir().mkpath(place.filePath(QStringLiteral("tmp")));
        QDir().mkpath(place.filePath(QStringLiteral("home")));
        QDir().mkpath(place.filePath(QStringLiteral("run")));
        QFile::setPermissions(place.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        process.setProcessEnvironment(environment);
    }

    ~KestrinProcess() { stop(); }

    void without(const QStringList &variables)
    {
        auto environment = process.processEnvironment();
        for (const auto &variable : variables)
            environment.remove(variable);
        process.setProcessEnvironment(environment);
    }

    void with(const QString &variable, const QString &value)
    {
        auto environment = process.processEnvironment();
        environment.insert(variable, value);
        process.setProcessEnvironment(environment);
    }

    void start(const QStringList &arguments) { process.start(QStringLiteral(KESTRIN_PROGRAM), arguments); }

    // Runs to its end; -1 when it did not end in time (and is then killed).
    int run(const QStringList &arguments, int milliseconds = 15000)
    {
        start(arguments);
        if (!process.waitForFinished(milliseconds)) {
            stop();
            return -1;
        }
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
        err += QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Waits until its output holds `text`.
    bool prints(const QString &text, int milliseconds = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!out.contains(text)) {
            if (clock.elapsed() > milliseconds || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            out += QString::fromLocal8Bit(process.readAllStandardOutput());
        }
        return true;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QProcess process;
    QString out;
    QString err;
};

bool hasHomebrew()
{
    return QFileInfo::exists(QStringLiteral("/opt/homebrew/bin/brew"))
        || QFileInfo::exists(QStringLiteral("/usr/local/bin/brew"))
        || QFileInfo::exists(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew"))
        || QFileInfo::exists(QDir::homePath() + QStringLiteral("/.linuxbrew/bin/brew"));
}

// Waits until a window of the program has the focus, as a start-up check's alert has once shown.
void waitForFocusedWindow(const VirtualDisplay &display, KestrinProcess &kestrin)
{
    QElapsedTimer clock;
    clock.start();
    while (!display.tool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}) && clock.elapsed() < 15000
           && kestrin.process.state() != QProcess::NotRunning)
        QThread::msleep(200);
    QThread::msleep(500);
}

bool isEmptyFolder(const QString &path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// An X11 display of this machine that no server serves.
QString endedDisplay()
{
    int number = 4000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

TEST(KestrinProcessTest, TheCommandLineAsAUserTypesIt)
{
    const QStringList noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    const struct
    {
        const char *name;
        QStringList arguments;
        QStringList unsetVariables;
        QString display;
        int exitCode;
        QString out;
        QString err;
    } cases[] = {
        {"help", {"--help"}, {}, {}, 0, CommandLine::helpText(), {}},
        {"version", {"--version"}, {}, {}, 0, CommandLine::versionText(), {}},
        // Help needs no display.
        {"help without a display", {"--v", "--help"}, noDisplay, {}, 0, CommandLine::helpText(), {}},
        {"unknown flag",
         {"--verbose"},
         {},
         {},
         2,
         {},
         "Kestrin: unknown option \"--verbose\"\n\n" + CommandLine::helpText()},
        // The command line is read before the display is looked for.
        {"unknown flag without a display",
         {"--bogus"},
         noDisplay,
         {},
         2,
         {},
         "Kestrin: unknown option \"--bogus\"\n\n" + CommandLine::helpText()},
        {"version without a display", {"--version"}, noDisplay, {}, 0, CommandLine::versionText(), {}},
        {"flag with a value",
         {"--cli=1"},
         {},
         {},
         2,
         {},
         "Kestrin: unknown option \"--cli=1\"\n\n" + CommandLine::helpText()},
        {"not a URL of Kestrin's",
         {"https://example.test/list"},
         {},
         {},
         2,
         {},
         "Kestrin: \"https://example.test/list\" is neither an option nor a kestrin:// URL\n\n"
             + CommandLine::helpText()},
        {"no display", {}, noDisplay, {}, 1, {}, CommandLine::noDisplayText()},
        {"a display that ended", {}, noDisplay, endedDisplay(), 1, {}, CommandLine::noDisplayText()},
    };
    for (const auto &c : cases) {
        QTemporaryDir place;
        KestrinProcess kestrin(place);
        kestrin.without(c.unsetVariables);
        if (!c.display.isEmpty())
            kestrin.with(QStringLiteral("DISPLAY"), c.display);
        EXPECT_EQ(kestrin.run(c.arguments), c.exitCode) << c.name;
        EXPECT_EQ(kestrin.out, c.out) << c.name;
        // Qt may add its own lines about the environment before Kestrin's.
        EXPECT_TRUE(kestrin.err.endsWith(c.err)) << c.name << ": " << kestrin.err.toStdString();
    }
}

TEST(KestrinProcessTest, ASecondLaunchHandsItsUrlToTheRunningOneAndEnds)
{
    QTemporaryDir place;
    KestrinProcess first(place);
    first.start({QStringLiteral("--demo"), QStringLiteral("--v")});
    ASSERT_TRUE(first.prints(QStringLiteral("Kestrin is ready to serve!"))) << first.out.toStdString();

    const QString handedOver = QStringLiteral("Kestrin is already running; the command was handed over to it.\n");
    KestrinProcess second(place);
    EXPECT_EQ(second.run({QStringLiteral("--demo"), QStringLiteral("kestrin://switch/php/8.3;id")}), 0);
    EXPECT_TRUE(first.prints(QStringLiteral("[W] Ignored kestrin://switch/php/ with \"8.3;id\"")));
    EXPECT_EQ(second.run({QStringLiteral("--demo"), QStringLiteral("kestrin://switch/php/8.2")}), 0);
    EXPECT_TRUE(first.prints(QStringLiteral("Switching to 8.2")));
    EXPECT_FALSE(first.out.contains(QStringLiteral("Switching to 8.3")));
    // The second launch started nothing of its own, and said for each what became of it.
    EXPECT_EQ(second.out, handedOver + handedOver);
    KestrinProcess plain(place);
    EXPECT_EQ(plain.run({QStringLiteral("--demo")}), 0);
    EXPECT_EQ(plain.out, QStringLiteral("Kestrin is already running and was brought to the front.\n"));
    EXPECT_TRUE(first.prints(QStringLiteral("Another launch of Kestrin handed over \"\".")));

    // A launch that crashed leaves its socket; the next one takes its place.
    first.process.kill();
    first.process.waitForFinished(5000);
    KestrinProcess third(place);
    third.start({QStringLiteral("--demo"), QStringLiteral("--v")});
    ASSERT_TRUE(third.prints(QStringLiteral("Kestrin is ready to serve!"))) << third.out.toStdString();
    EXPECT_FALSE(third.out.contains(QStringLiteral("cannot tell later launches")));
    EXPECT_EQ(second.run({QStringLiteral("--demo"), QStringLiteral("kestrin://services/restart/nginx")}), 0);
    EXPECT_TRUE(third.prints(QStringLiteral("handed over \"kestrin://services/restart/nginx\"")));
}

// The running one is stopped for a few seconds while three launches with a link start at once:
// none of them becomes a second instance, and each link is run once, or its launch says that it
// was not run (and then it never is).
TEST(KestrinProcessTest, LaunchesAtOnceWaitForARunningOneThatAnswersLate)
{
    QTemporaryDir place;
    KestrinProcess first(place);
    first.start({QStringLiteral("--demo"), QStringLiteral("--v")});
    ASSERT_TRUE(first.prints(QStringLiteral("Kestrin is ready to serve!"))) << first.out.toStdString();
    const auto pid = pid_t(first.process.processId());
    const QStringList links{QStringLiteral("kestrin://services/restart/nginx"),
                            QStringLiteral("kestrin://services/restart/php"),
                            QStringLiteral("kestrin://services/restart/dnsmasq")};

    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    std::vector<std::unique_ptr<KestrinProcess>> launches;
    for (const auto &link : links) {
        launches.push_back(std::make_unique<KestrinProcess>(place));
        launches.back()->start({QStringLiteral("--demo"), link});
    }
    QThread::msleep(4000);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);

    for (qsizetype i = 0; i < links.size(); ++i) {
        auto &launch = launches.at(std::size_t(i))->process;
        ASSERT_TRUE(launch.waitForFinished(20000)) << links.at(i).toStdString() << " runs as a second instance";
    }
    // What the running one does with the links once it runs again.
    first.prints(QStringLiteral("no such line"), 2000);
    for (qsizetype i = 0; i < links.size(); ++i) {
        auto &launch = launches.at(std::size_t(i))->process;
        const QString err = QString::fromLocal8Bit(launch.readAllStandardError());
        const qsizetype runs = first.out.count(QStringLiteral("handed over \"%1\"").arg(links.at(i)));
        ASSERT_EQ(launch.exitStatus(), QProcess::NormalExit) << err.toStdString();
        if (launch.exitCode() == 0) {
            EXPECT_EQ(runs, 1) << links.at(i).toStdString();
        } else {
            EXPECT_EQ(launch.exitCode(), 1) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("\"%1\" was not run").arg(links.at(i)))) << err.toStdString();
            EXPECT_EQ(runs, 0) << links.at(i).toStdString() << " was run after its launch said it was not";
        }
    }
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// Where the runtime folder cannot be used, Kestrin runs on its own and says so in its log and on
// the terminal, for no later launch or link can reach it.
TEST(KestrinProcessTest, ARuntimeFolderThatCannotBeUsedIsToldOnTheTerminal)
{
    QTemporaryDir place;
    QTemporaryDir elsewhere;
    KestrinProcess kestrin(place);
    const QString folder = place.filePath(QStringLiteral("run/kestrin"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    kestrin.start({QStringLiteral("--demo"), QStringLiteral("--v")});
    ASSERT_TRUE(kestrin.prints(QStringLiteral("Kestrin is ready to serve!"))) << kestrin.out.toStdString();
    EXPECT_TRUE(
        kestrin.out.contains(QStringLiteral("[W] Kestrin cannot tell later launches to hand over to it: ") + folder))
        << kestrin.out.toStdString();
    const QString err = QString::fromLocal8Bit(kestrin.process.readAllStandardError());
    EXPECT_TRUE(err.contains(
        QStringLiteral("Kestrin runs on its own: %1 is not a folder of this user's own. Later launches and "
                       "kestrin:// links cannot reach it.\n")
            .arg(folder)))
        << err.toStdString();
}

// On a machine without a linked PHP (this one has no Homebrew at all) the start-up alert's Quit
// ends the program with status 1, as the shell sees it, and without a crash on the way out.
TEST(KestrinProgramTest, QuittingFromTheStartUpAlertEndsWithStatusOne)
{
    VirtualDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    if (hasHomebrew())
        GTEST_SKIP() << "this machine has Homebrew: the start-up checks would pass";
    QTemporaryDir place;
    KestrinProcess kestrin(place);
    kestrin.with(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    kestrin.with(QStringLiteral("DISPLAY"), display.name);
    kestrin.start({});

    // Its default button is Quit.
    waitForFocusedWindow(display, kestrin);
    display.tool({QStringLiteral("key"), QStringLiteral("Return")});
    // Quit ends the program: no second alert may come up and hold it.
    ASSERT_TRUE(kestrin.process.waitForFinished(10000))
        << "the program is still running after Quit, showing: "
        << (display.tool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}) ? "a window" : "nothing");
    const QString printed = QString::fromLocal8Bit(kestrin.process.readAllStandardError());
    EXPECT_EQ(kestrin.process.exitStatus(), QProcess::NormalExit) << "the program crashed: " << printed.toStdString();
    EXPECT_EQ(kestrin.process.exitCode(), 1) << printed.toStdString();
}

// A display that goes away (a logout, a server that dies) ends the program as Qt ends it, not in
// a crash, and the demo's temporary folder goes with it.
TEST(KestrinProgramTest, ADisplayThatGoesAwayEndsTheProgramWithoutACrash)
{
    VirtualDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    QTemporaryDir place;
    KestrinProcess kestrin(place);
    kestrin.with(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    kestrin.with(QStringLiteral("DISPLAY"), display.name);
    kestrin.start({QStringLiteral("--demo"), QStringLiteral("--v")});
    ASSERT_TRUE(kestrin.prints(QStringLiteral("Kestrin is ready to serve!"))) << kestrin.out.toStdString();
    // A window of the program is open when the display goes.
    EXPECT_EQ(KestrinProcess(place).run({QStringLiteral("--demo"), QStringLiteral("kestrin://list")}), 0);
    ASSERT_TRUE(kestrin.prints(QStringLiteral("handed over \"kestrin://list\"")));
    QThread::msleep(1000);

    display.end();
    ASSERT_TRUE(kestrin.process.waitForFinished(15000));
    const QString printed = QString::fromLocal8Bit(kestrin.process.readAllStandardError());
    EXPECT_EQ(kestrin.process.exitStatus(), QProcess::NormalExit) << "the program crashed: " << printed.toStdString();
    EXPECT_TRUE(isEmptyFolder(place.filePath(QStringLiteral("tmp"))))
        << QDir(place.filePath(QStringLiteral("tmp")))
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               .join(' ')
               .toStdString();
}

// The display goes while a start-up check's alert waits for an answer and the check's worker waits
// for the alert: nothing holds the program, which ends at once with the status of a lost display.
TEST(KestrinProgramTest, ADisplayThatGoesAwayDuringAStartUpAlertEndsTheProgramAtOnce)
{
    VirtualDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    if (hasHomebrew())
        GTEST_SKIP() << "this machine has Homebrew: the start-up checks would pass";
    QTemporaryDir place;
    KestrinProcess kestrin(place);
    kestrin.with(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    kestrin.with(QStringLiteral("DISPLAY"), display.name);
    kestrin.start({QStringLiteral("--v")});
    ASSERT_TRUE(kestrin.prints(QStringLiteral("[FAIL]"))) << kestrin.out.toStdString();
    waitForFocusedWindow(display, kestrin);
    ASSERT_EQ(kestrin.process.state(), QProcess::Running);

    display.end();
    QElapsedTimer clock;
    clock.start();
    const bool ended = kestrin.process.waitForFinished(10000);
    const QString printed = QString::fromLocal8Bit(kestrin.process.readAllStandardError());
    ASSERT_TRUE(ended) << "still running after the display went: " << printed.toStdString();
    // A second here, more where the machine is busy.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(kestrin.process.exitStatus(), QProcess::NormalExit) << "the program crashed: " << printed.toStdString();
    EXPECT_EQ(kestrin.process.exitCode(), 1) << printed.toStdString();
    EXPECT_TRUE(isEmptyFolder(place.filePath(QStringLiteral("tmp"))))
        << QDir(place.filePath(QStringLiteral("tmp")))
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               .join(' ')
               .toStdString();
}

} // namespace
