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

#include <memory>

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
        QFile::setPermissions(place.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
        {"unknown flag", {"--verbose"}, {}, {}, 2, {}, "Kestrin: unknown option \"--verbose\"\n\n" + CommandLine::helpText()},
        // The command line is read before the display is looked for.
        {"unknown flag without a display", {"--bogus"}, noDisplay, {}, 2, {},
         "Kestrin: unknown option \"--bogus\"\n\n" + CommandLine::helpText()},
        {"version without a display", {"--version"}, noDisplay, {}, 0, CommandLine::versionText(), {}},
        {"flag with a value", {"--cli=1"}, {}, {}, 2, {}, "Kestrin: unknown option \"--cli=1\"\n\n" + CommandLine::helpText()},
        {"not a URL of Kestrin's", {"https://example.test/list"}, {}, {}, 2, {},
         "Kestrin: \"https://example.test/list\" is neither an option nor a kestrin:// URL\n\n" + CommandLine::helpText()},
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

// On a machine without a linked PHP (this one has no Homebrew at all) the start-up alert's Quit
// ends the program with status 1, as the shell sees it, and without a crash on the way out.
TEST(KestrinProgramTest, QuittingFromTheStartUpAlertEndsWithStatusOne)
{
    VirtualDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    if (QFileInfo::exists(QStringLiteral("/opt/homebrew/bin/brew")) || QFileInfo::exists(QStringLiteral("/usr/local/bin/brew"))
        || QFileInfo::exists(QStringLiteral("/home/linuxbrew/.linuxbrew/bin/brew")) || QFileInfo::exists(QDir::homePath() + QStringLiteral("/.linuxbrew/bin/brew")))
        GTEST_SKIP() << "this machine has Homebrew: the start-up checks would pass";
    QTemporaryDir place;
    KestrinProcess kestrin(place);
    kestrin.with(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    kestrin.with(QStringLiteral("DISPLAY"), display.name);
    kestrin.start({});

    // The check's alert has the focus once it is shown; its default button is Quit.
    QElapsedTimer clock;
    clock.start();
    while (!display.tool({QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")}) && clock.elapsed() < 15000
           && kestrin.process.state() != QProcess::NotRunning)
        QThread::msleep(200);
    QThread::msleep(500);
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
    EXPECT_TRUE(QDir(place.filePath(QStringLiteral("tmp"))).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(place.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
}

} // namespace
