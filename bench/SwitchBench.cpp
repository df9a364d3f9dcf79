// Times the switch and the start-up on made-up machines whose commands take as long as on a real
// one: Homebrew answers after a set delay, other commands after theirs. Not a test: it prints.
//
//   kestrin_bench [--brew-delay SECONDS] [--other-delay SECONDS] [--log] [--only switch|scan|extensions|domain-list]
#include "DomainListBench.h"
#include "ExtensionManagerBench.h"
#include "SiteScanBench.h"
#include "TimedMachine.h"

#include "QZAlert/FakeAlertPresenter.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "demo/DemoMachine.h"
#include "app/MainMenu.h"
#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/TestableConfiguration.h"
#include "homebrew/Brew.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/PhpEnvironments.h"
#include "platform/Notifications.h"
#include "platform/Platform.h"
#include "valet/ServicesManager.h"
#include "valet/Valet.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <memory>

namespace {

void unisolate(TestableConfiguration &machine, const QString &site)
{
    auto &file = machine.filesystem[QStringLiteral("~/.config/valet/Nginx/") + site];
    QString content = file->content.value_or(QString());
    content.remove(QRegularExpression(QStringLiteral("^# ISOLATED_PHP_VERSION=[^\n]*\n")));
    file = std::make_shared<FakeFile>(file->type, content);
}

struct Machine
{
    const char *name;
    std::function<TestableConfiguration()> document;
    // Installed through the machine's own Homebrew before the start-up.
    QStringList moreVersions = {};
    // The program's workers cut to this many; none keeps the machine's own number.
    int workers = 0;
};

const QList<Machine> machines{
    {"Valet 4, one site isolated to 8.1",
     [] {
         auto machine = DemoMachine::bundledDocument();
         unisolate(machine, QStringLiteral("shop.test"));
         return machine;
     }},
    {"Valet 4, no isolated site",
     [] {
         auto machine = DemoMachine::bundledDocument();
         unisolate(machine, QStringLiteral("shop.test"));
         unisolate(machine, QStringLiteral("legacy.test"));
         return machine;
     }},
    {"Homebrew without Valet",
     [] {
         auto machine = DemoMachine::bundledDocument();
         machine.filesystem.remove(QStringLiteral("/opt/homebrew/bin/valet"));
         machine.filesystem.removeIf(
             [](const auto &entry) { return entry.key().startsWith(QLatin1String("~/.config/valet")); });
         return machine;
     }},
    // Valet 3 takes PHP 7.0 to 8.4: ten versions to unlink and stop on a machine of four threads.
    {"Valet 3, 10 versions, 4 workers",
     [] {
         auto machine = DemoMachine::bundledDocument();
         unisolate(machine, QStringLiteral("shop.test"));
         return TestableConfiguration::fromJson(
             QString::fromUtf8(machine.toJson())
                 .replace(QStringLiteral("Laravel Valet 4.7.1"), QStringLiteral("Laravel Valet 3.3.2"))
                 .toUtf8());
     },
     {QStringLiteral("7.0"), QStringLiteral("7.1"), QStringLiteral("7.2"), QStringLiteral("7.3"), QStringLiteral("7.4"),
      QStringLiteral("8.0"), QStringLiteral("8.4")},
     4},
};

struct Measure
{
    double wall = 0;
    int brewWaits = 0;
    int commandWaits = 0;
    qsizetype commands = 0;
    qsizetype brewCommands = 0;
};

// One made-up machine with delayed commands, the program's shared objects made afresh on it. The
// machine is the demo's, so Homebrew's links and services change what it answers next.
class TimedRun
{
public:
    TimedRun(const Machine &machine, CommandDelays delays) : m_machine(machine.document())
    {
        for (const auto &version : machine.moreVersions)
            m_machine.shell()->sync(Paths::brew() + QStringLiteral(" install php@") + version);
        ActiveShell::set(std::make_shared<DelayedShell>(m_machine.shell(), delays, m_recorder));
        ActiveCommand::set(std::make_shared<DelayedCommand>(m_machine.command(), delays, m_recorder));
        QZAlertPresenter::set(std::make_shared<FakeAlertPresenter>());
        Notifications::shared().setSink([](const QString &, const QString &) {});
        m_delegate = std::make_unique<AppDelegate>(QStringList{});
    }

    ~TimedRun()
    {
        settle();
        MainMenu::resetShared();
        m_delegate.reset();
        PhpEnvironments::resetShared();
        Valet::resetShared();
        Brew::resetShared();
        BrewDiagnostics::reset();
        ServicesManager::resetShared();
        App::resetShared();
        TestableConfiguration::uninstall();
        QZAlertPresenter::reset();
        Notifications::shared().setSink({});
    }

    TimedRun(const TimedRun &) = delete;
    TimedRun &operator=(const TimedRun &) = delete;

    // From the making of the menu, as the program starts, to the ready line, which clears the
    // busy flag.
    Measure startup()
    {
        return timed([this] {
            auto &menu = MainMenu::shared();
            QObject::connect(&PhpEnvironments::shared(), &PhpEnvironments::isBusyChanged, &menu, [this] {
                if (!PhpEnvironments::shared().isBusy())
                    ++m_clears;
            });
            menu.startup();
        });
    }

    // From the menu's request to the busy flag clearing; after the start-up.
    Measure switchTo(const QString &version)
    {
        return timed([version] { MainMenu::shared().switchToPhpVersion(version); });
    }

    QString linkedVersion() const
    {
        const auto install = PhpEnvironments::shared().currentInstall();
        return install && install->version() ? install->version()->shortText() : QStringLiteral("none");
    }

private:
    Measure timed(const std::function<void()> &start)
    {
        const int clears = m_clears;
        const double from = m_recorder.now();
        start();
        QElapsedTimer limit;
        limit.start();
        while (m_clears == clears && limit.elapsed() < 300000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double to = m_recorder.now();
        if (m_clears == clears)
            std::fprintf(stderr, "The busy flag did not clear within five minutes.\n");
        const auto runs = m_recorder.startedBetween(from, to);
        Measure measure;
        measure.wall = to - from;
        measure.brewWaits = CommandRecorder::waitsInARow(runs, true);
        measure.commandWaits = CommandRecorder::waitsInARow(runs, false);
        measure.commands = runs.size();
        for (const auto &run : runs)
            measure.brewCommands += run.brew ? 1 : 0;
        // What follows the flag (notifications, checks) ends before the next step starts.
        settle();
        return measure;
    }

    static void settle()
    {
        for (int round = 0; round < 5; ++round) {
            while (!Async::idle())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::processEvents();
        }
    }

    DemoMachine m_machine;
    CommandRecorder m_recorder;
    std::unique_ptr<AppDelegate> m_delegate;
    int m_clears = 0;
};

// The table goes here; the program's own lines go to the standard output only with --log.
FILE *table = stdout;

void printRow(const char *machine, const char *delays, const QString &step, const Measure &measure,
              const QString &linked)
{
    std::fprintf(table, "%-34s %-24s %-12s %7.2f s %6d %9d %5lld (%lld brew)  %s\n", machine, delays, qPrintable(step),
                 measure.wall, measure.brewWaits, measure.commandWaits, static_cast<long long>(measure.commands),
                 static_cast<long long>(measure.brewCommands), qPrintable(linked));
    std::fflush(table);
}

// The start-up and two switches on each machine, with Homebrew slow and then every command;
// answers how many switches did not link the version asked for.
int printSwitchRows(double brew, double other)
{
    const QByteArray brewOnly =
        QStringLiteral("brew %1 s, others %2 s").arg(brew, 0, 'f', 2).arg(other, 0, 'f', 2).toUtf8();
    const QByteArray everything = QStringLiteral("every command %1 s").arg(brew, 0, 'f', 2).toUtf8();
    const QList<QPair<const char *, CommandDelays>> rows{{brewOnly.constData(), {brew, other}},
                                                         {everything.constData(), {brew, brew}}};

    std::fprintf(table, "%-34s %-24s %-12s %9s %6s %9s %s\n", "machine", "delays", "step", "wall", "brew", "commands",
                 "commands run");
    std::fprintf(table, "%-34s %-24s %-12s %9s %6s %9s %s\n", "", "", "", "", "waits", "waits",
                 "  (brew)   then linked");
    int switchesWithoutEffect = 0;
    for (const auto &machine : machines) {
        for (const auto &[label, delays] : rows) {
            const int workers = Async::workers().maxThreadCount();
            if (machine.workers > 0)
                Async::workers().setMaxThreadCount(machine.workers);
            const ScopeGuard restored([workers] { Async::workers().setMaxThreadCount(workers); });
            TimedRun run(machine, delays);
            const Measure startup = run.startup();
            printRow(machine.name, label, QStringLiteral("start-up"), startup, run.linkedVersion());
            for (const auto &version : {QStringLiteral("8.2"), QStringLiteral("8.3")}) {
                const Measure switched = run.switchTo(version);
                printRow(machine.name, label, QStringLiteral("switch ") + version, switched, run.linkedVersion());
                // A switch that did not take effect measured something other than a switch.
                if (run.linkedVersion() != version)
                    ++switchesWithoutEffect;
            }
        }
    }
    return switchesWithoutEffect;
}

// The off-screen platform warns of every window it cannot size or raise (the onboarding of a
// first launch, the alerts); the table does not need that.
QtMessageHandler qtHandler = nullptr;

void dropPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    qtHandler = qInstallMessageHandler(dropPlatformNoise);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the PHP switch, the start-up, the site scan and the extension manager on made-up machines."));
    parser.addHelpOption();
    const QCommandLineOption brewDelay(QStringLiteral("brew-delay"),
                                       QStringLiteral("Seconds each Homebrew command takes (0.5)."),
                                       QStringLiteral("seconds"), QStringLiteral("0.5"));
    const QCommandLineOption otherDelay(QStringLiteral("other-delay"),
                                        QStringLiteral("Seconds every other command takes in the first row (0.05)."),
                                        QStringLiteral("seconds"), QStringLiteral("0.05"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Also print the program's own log lines."));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Times one part alone: switch, scan, extensions or domain-list."),
                                  QStringLiteral("part"));
    parser.addOptions({brewDelay, otherDelay, log, only});
    parser.process(application);
    if (!parser.isSet(log)) {
        table = fdopen(dup(STDOUT_FILENO), "w");
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        close(nothing);
        // Qt's own warnings about the tray of the off-screen platform, too.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.*=false"));
    }
    bool brewOk = false;
    bool otherOk = false;
    const double brew = parser.value(brewDelay).toDouble(&brewOk);
    const double other = parser.value(otherDelay).toDouble(&otherOk);
    if (!brewOk || !otherOk || brew < 0 || other < 0) {
        std::fprintf(stderr, "The delays are seconds, zero or more.\n");
        return 2;
    }

    const auto times = [&](const char *part) {
        return !parser.isSet(only) || parser.value(only) == QLatin1String(part);
    };

    int switchesWithoutEffect = 0;
    if (times("switch"))
        switchesWithoutEffect = printSwitchRows(brew, other);
    if (times("scan"))
        printSiteScanRows(table);
    if (times("extensions"))
        printExtensionManagerRows(table);
    if (times("domain-list"))
        printDomainListRows(table);
    if (switchesWithoutEffect > 0) {
        std::fprintf(stderr, "%d switch(es) did not link the version asked for.\n", switchesWithoutEffect);
        return 1;
    }
    return 0;
}
