/*
 * Checks at launch that the machine has what the program needs, and reports the first failure in
 * an alert. The constructor builds a table of check groups; checkEnvironment walks it in two
 * passes. The first runs the tests that only read, all together, and keeps what each found; the
 * second judges the checks one by one in table order, running at their turn the tests that change
 * state or rest on earlier checks. A test answers true when it failed. Some tests also load shared
 * state, such as Valet's configuration and version, which later checks use, so the order of the
 * table matters.
 */
#include "app/Startup.h"

#include "QZAlert/QZAlert.h"
#include "app/App.h"
#include "app/AppDelegate.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/PhpEnvironments.h"
#include "platform/Platform.h"
#include "platform/Workspace.h"
#include "valet/Valet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

const QString divider = QStringLiteral("==================================");

bool isFile(const QString &path)
{
    return ActiveFileSystem::shared().fileExists(path);
}

ShellOutput run(const QString &command)
{
    // The command is read by a shell, which the pipe in the `ls ... | grep php` check depends on,
    // so callers put paths through shellQuote first.
    return ActiveShell::shared().pipe(command);
}

// Whether the sudoers file names `program`, which Valet's entries let run without a password.
bool sudoersNames(const QString &file, const QString &program)
{
    // A file that is missing or unreadable leaves `cat` with nothing on its output, so it counts
    // as not naming the program and the check fails.
    return run(QStringLiteral("cat ") + shellQuote(file)).out.contains(program);
}

// What `valet --version` prints: the bare name, which the shell finds on the search path it
// puts Homebrew's bin folder first on.
QString valetVersionOutput()
{
    return run(QStringLiteral("valet --version")).out;
}

// When a check's test runs, and the command that runs it.
struct Probe
{
    EnvironmentCheck::Turn turn;
    // Works in two steps: calling the command gives a verdict, and calling the verdict gives true
    // when the check failed. What happens in the first step may run on another thread and out of
    // order; what happens in the second runs at the check's turn.
    std::function<EnvironmentCheck::Verdict()> command;
};

// A test that only reads: it runs ahead of its turn, and its turn judges what it found.
Probe readingAhead(std::function<bool()> test)
{
    // The test runs when the command is called. The verdict holds just the finished result, so
    // calling it later costs nothing and touches no state.
    return {EnvironmentCheck::Turn::ahead, [test = std::move(test)] {
                const bool failed = test();
                return EnvironmentCheck::Verdict([failed] { return failed; });
            }};
}

// A test that changes state or needs the earlier checks: it runs at its turn.
Probe atItsTurn(std::function<bool()> test)
{
    // The command merely wraps the test, so reading such a check does no work; the test runs when
    // the verdict is called.
    return {EnvironmentCheck::Turn::own, [test = std::move(test)] { return EnvironmentCheck::Verdict(test); }};
}

// A check of the table whose texts are "startup.errors.<id>.title", ".subtitle" and ".desc";
// the subtitle or the description is a format where an argument is given.
EnvironmentCheck errorCheck(Probe probe, const QString &name, const QString &id,
                            const std::optional<QString> &subtitleArgument = std::nullopt,
                            const std::optional<QString> &descriptionArgument = std::nullopt)
{
    // For the id "php_opt" the title is looked up as "startup.errors.php_opt.title".
    const QString key = QStringLiteral("startup.errors.") + id;
    QString subtitle = localized(key + QStringLiteral(".subtitle"));
    QString description = localized(key + QStringLiteral(".desc"));
    // Filled in just where an argument came: QString::arg on a text without a place marker logs a
    // warning and leaves the text as it was.
    if (subtitleArgument)
        subtitle = subtitle.arg(*subtitleArgument);
    if (descriptionArgument)
        description = description.arg(*descriptionArgument);
    // The values follow the field order of EnvironmentCheck. The false is requiresAppRestart,
    // which gives these checks an alert that can be closed, unlike the missing Homebrew one.
    // Moving the command out leaves the probe's turn intact, so it can still be read at the end.
    return EnvironmentCheck{std::move(probe.command),
                            name,
                            localized(key + QStringLiteral(".title")),
                            subtitle,
                            description,
                            QStringLiteral("OK"),
                            false,
                            probe.turn};
}

// What one check's command found, and how long it took.
struct Reading
{
    // Empty when the command threw. Calling an empty std::function throws std::bad_function_call,
    // so look at `error` first.
    EnvironmentCheck::Verdict verdict;
    std::exception_ptr error;
    // Time spent in the command alone; checkEnvironment adds the time of the verdict.
    double seconds = 0;
};

// Lets no exception of the command out: it may run as one of many concurrent reads, where a throw
// would surface outside the check's turn.
Reading read(const EnvironmentCheck &check)
{
    Reading reading;
    QElapsedTimer timer;
    timer.start();
    try {
        reading.verdict = check.command();
    } catch (...) {
        // Thrown at the check's turn, as its own failure, and only when the turn comes.
        reading.error = std::current_exception();
    }
    reading.seconds = double(timer.nsecsElapsed()) / 1e9;
    return reading;
}

QString architectureName()
{
    // An architecture other than these two is returned as it is.
    return App::architecture()
        .replace(QStringLiteral("x86_64"), QStringLiteral("Intel"))
        .replace(QStringLiteral("arm64"), QStringLiteral("Apple Silicon"));
}

// Where Homebrew was looked for: on macOS the one place the processor gives, on Linux each
// prefix in the order it was looked in.
QString homebrewMissingInfo(const QString &brew)
{
    if (Platform::isMacOS())
        return localized(QStringLiteral("alert.homebrew_missing.info")).arg(architectureName(), brew);
    QStringList places;
    for (const auto dir : Paths::searchedDirs(App::architecture()))
        places.append(HomebrewDirs::rawValue(dir) + QStringLiteral("/bin/brew"));
    return localized(QStringLiteral("alert.homebrew_missing.info_linux")).arg(places.join(QLatin1Char('\n')));
}

} // namespace

// Without an exit function, quitting falls back to QCoreApplication::exit, which asks the event
// loop to end and returns to its caller.
Startup::Startup(ExitProcess exitProcess)
    : m_exitProcess(exitProcess ? std::move(exitProcess) : [](int status) { QCoreApplication::exit(status); })
{
    // The paths are taken once and copied into the lambdas, which live on in `groups` after this
    // constructor has returned; capturing them by reference would leave them dangling.
    const QString opt = Paths::optPath();
    const QString brew = Paths::brew();
    const QString php = Paths::php();
    const QString valet = Paths::valet();

    auto brewFound = readingAhead([brew] { return !isFile(brew); });
    // Built by hand and not through errorCheck, because its texts have keys of their own and its
    // button quits the program: the true is requiresAppRestart.
    const EnvironmentCheck homebrewMissing{
        std::move(brewFound.command),
        QStringLiteral("`") + brew + QStringLiteral("` exists"),
        localized(QStringLiteral("alert.homebrew_missing.title")),
        localized(QStringLiteral("alert.homebrew_missing.subtitle")),
        homebrewMissingInfo(brew),
        localized(QStringLiteral("alert.homebrew_missing.quit")),
        true,
        brewFound.turn,
    };

    // Order is part of the meaning: the first failing check in this table is the one the user
    // sees, and a check run at its turn may count on those above it having passed.
    groups = {
        EnvironmentCheckGroup{
            QStringLiteral("core"),
            [] { return true; },
            {
                homebrewMissing,
                errorCheck(readingAhead([opt] {
                               // When the folder is missing or holds no matching name the output
                               // is empty, so both cases fail the check.
                               return !run(QStringLiteral("ls ") + shellQuote(opt) + QStringLiteral(" | grep php"))
                                           .out.contains(QLatin1String("php"));
                           }),
                           QStringLiteral("`ls ") + opt + QStringLiteral(" | grep php` returned php result"),
                           QStringLiteral("php_opt"), opt),
            },
        },
        EnvironmentCheckGroup{
            QStringLiteral("valet"),
            [] { return Valet::shared().installed(); },
            {
                errorCheck(readingAhead([php] { return !isFile(php); }),
                           QStringLiteral("`") + php + QStringLiteral("` exists"), QStringLiteral("php_binary"),
                           std::nullopt, php),
                errorCheck(readingAhead([php] {
                               // Judged by the error output of `php -v`, where the loader's
                               // complaint goes when the binary exists but cannot start.
                               return Platform::reportsMissingLibrary(run(shellQuote(php) + QStringLiteral(" -v")).err);
                           }),
                           QStringLiteral("no `dyld` issue (`Library not loaded`) detected"),
                           QStringLiteral("dyld_library"), opt),
                errorCheck(readingAhead([] { return !valetExecutable(); }), QStringLiteral("`valet` binary exists"),
                           QStringLiteral("valet_executable"), std::nullopt, valet),
                errorCheck(
                    readingAhead([brew] { return !sudoersNames(QStringLiteral("/private/etc/sudoers.d/brew"), brew); }),
                    QStringLiteral("`/private/etc/sudoers.d/brew` contains brew"), QStringLiteral("sudoers_brew")),
                errorCheck(readingAhead([valet] {
                               return !sudoersNames(QStringLiteral("/private/etc/sudoers.d/valet"), valet);
                           }),
                           QStringLiteral("`/private/etc/sudoers.d/valet` contains valet"),
                           QStringLiteral("sudoers_valet")),
                errorCheck(readingAhead([] {
                               return !ActiveFileSystem::shared().directoryExists(QStringLiteral("~/.config/valet"));
                           }),
                           QStringLiteral("`.config/valet` not empty (Valet installed)"),
                           QStringLiteral("valet_not_installed")),
                errorCheck(atItsTurn([] {
                               Paths::detectComposerBinary();
                               // The file as it is now: a configuration kept from an earlier attempt does not count.
                               return !Valet::shared().loadConfiguration();
                           }),
                           QStringLiteral("`config.json` was valid"), QStringLiteral("valet_json_invalid")),
                // At its turn: it runs sudo, which waits until the sudoers files are known to name brew.
                errorCheck(atItsTurn([] {
                               bool cannotLoad = false;
                               // Both loads run side by side. The result comes back through a
                               // reference to a local, which relies on `together` returning after
                               // both are done.
                               Async::together({
                                   [] { BrewDiagnostics::loadInstalledTaps(); },
                                   [&cannotLoad] {
                                       cannotLoad = BrewDiagnostics::cannotLoadService(QStringLiteral("dnsmasq"));
                                   },
                               });
                               return cannotLoad;
                           }),
                           QStringLiteral("`sudo ") + brew + QStringLiteral(" services info` JSON loaded"),
                           QStringLiteral("services_json_error")),
                errorCheck(readingAhead([] {
                               const auto output = run(QStringLiteral("which node")).out;
                               // Fails when all three hold: an Intel processor, a `which` of its
                               // own in /usr/local/bin, and the message that node was not found.
                               // On any other architecture the check passes whatever the command
                               // printed.
                               return App::architecture() == QLatin1String("x86_64")
                                   && isFile(QStringLiteral("/usr/local/bin/which"))
                                   && output.contains(QLatin1String("env: node: No such file or directory"));
                           }),
                           QStringLiteral("`env: node` issue does not apply"), QStringLiteral("which_alias_issue")),
                errorCheck(readingAhead([] {
                               return Workspace::shared().runningApplicationIdentifiers().contains(
                                   QStringLiteral("de.beyondco.herd"));
                           }),
                           QStringLiteral("Herd is not running"), QStringLiteral("herd_running")),
                errorCheck(readingAhead(hasComposerPlatformIssues), QStringLiteral("no global composer issues"),
                           QStringLiteral("global_composer_platform_issues")),
                // Read ahead; the version is stored at the check's turn only.
                errorCheck({EnvironmentCheck::Turn::ahead,
                            [] {
                                // Parsed ahead of the turn but kept in the verdict, so that a run
                                // stopped by an earlier failure leaves the shared version
                                // untouched.
                                const auto version = Valet::readVersion(valetVersionOutput());
                                return EnvironmentCheck::Verdict([version] {
                                    if (!version)
                                        return true;
                                    // Has to happen before the next check, which reads the version
                                    // back from the shared Valet.
                                    Valet::shared().setVersion(version);
                                    return false;
                                });
                            }},
                           QStringLiteral("`valet --version` was loaded"), QStringLiteral("valet_version_unknown")),
                errorCheck(atItsTurn([] {
                               const auto version = Valet::shared().version();
                               // Majors 2 to 4 pass: 4.9 is accepted, 1.9 and 5.0 are not. A
                               // missing version fails too.
                               return !version || version->major() < 2 || version->major() > 4;
                           }),
                           QStringLiteral("valet version is supported"), QStringLiteral("valet_version_not_supported")),
            },
        },
    };
}

bool Startup::checkEnvironment()
{
    Log::info(QStringLiteral("The user is running Kestrin with the architecture: ") + App::architecture());
    // The checks that only read run at once, in every group that applies now; each check is still
    // judged, logged and reported at its turn, in the table's order, so the first failure in that
    // order is the one reported and what later checks found is dropped.
    std::vector<std::vector<Reading>> ahead(std::size_t(groups.size()));
    QList<std::function<void()>> reads;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const auto &group = groups.at(g);
        if (!group.condition())
            continue;
        // Sized before any read starts, so no slot moves while the reads write to them. Slots of
        // checks that run at their own turn stay default and are not used.
        ahead[std::size_t(g)].resize(std::size_t(group.checks.size()));
        for (qsizetype c = 0; c < group.checks.size(); ++c) {
            // Each read writes to its own slot, so the reads need no lock between them. The
            // indexes are captured by value because the loops have moved on by the time the reads
            // run; `ahead` is captured by reference and must outlive them.
            if (group.checks.at(c).turn == EnvironmentCheck::Turn::ahead)
                reads.append([&, g, c] { ahead[std::size_t(g)][std::size_t(c)] = read(groups.at(g).checks.at(c)); });
        }
    }
    // The second pass reads the slots without a lock, so the reads must all have finished here.
    Async::together(reads);

    for (qsizetype g = 0; g < groups.size(); ++g) {
        const auto &group = groups.at(g);
        // Asked again, since the answer may have changed during the reads.
        if (!group.condition()) {
            Log::info(QStringLiteral("Skipping ") + group.name + QStringLiteral(" checks!"));
            continue;
        }
        Log::info(QStringLiteral("Now running %1 %2 checks!").arg(group.checks.size()).arg(group.name));
        for (qsizetype c = 0; c < group.checks.size(); ++c) {
            const auto &check = group.checks.at(c);
            const auto &found = ahead.at(std::size_t(g));
            // A group that did not apply in the first pass but does now has an empty list of
            // readings; the size test then sends its checks to be read on the spot.
            const bool readAhead = check.turn == EnvironmentCheck::Turn::ahead && std::size_t(c) < found.size();
            const Reading reading = readAhead ? found.at(std::size_t(c)) : read(check);
            // Comes before the verdict, which is empty in this case. The exception leaves
            // checkEnvironment, so a test that threw gives neither true nor false and shows no
            // alert here.
            if (reading.error)
                std::rethrow_exception(reading.error);
            QElapsedTimer timer;
            timer.start();
            // For a check run at its turn this is where the test itself runs, and an exception
            // from it goes straight to the caller.
            const bool failed = reading.verdict();
            // Adds both steps: a command of 0.25 s and a verdict of 0.0005 s are logged as 250.5
            // ms.
            const QString elapsed = formatElapsed(reading.seconds + double(timer.nsecsElapsed()) / 1e9);
            if (!failed) {
                Log::info(QStringLiteral("[PASS] ") + check.name + QStringLiteral(" (") + elapsed
                          + QStringLiteral(" ms)"));
                continue;
            }
            Log::info(QStringLiteral("[FAIL] ") + check.name + QStringLiteral(" (") + elapsed + QStringLiteral(" ms)"));
            // Waits until the alert has been dealt with, which also keeps the captured reference
            // to the check valid.
            Async::onMainAndWait([&] { presentAlert(check); });
            return false;
        }
    }
    // The delegate's fields are read on the GUI thread, so they are assigned there.
    Async::post([] {
        auto *delegate = AppDelegate::current();
        // Nothing could go on without a delegate to hold the environments, and qFatal ends the
        // program.
        if (!delegate)
            qFatal("Kestrin/Startup: the checks passed, but the program has no application delegate");
        delegate->phpEnvironments = &PhpEnvironments::shared();
    });
    Log::info(QStringLiteral("Kestrin has determined the application has successfully passed all checks."));
    Log::info(divider);
    return true;
}

void Startup::presentAlert(const EnvironmentCheck &check)
{
    QZAlert alert;
    alert.withInformation(check.titleText, check.subtitleText, check.descriptionText);
    if (check.requiresAppRestart)
        alert.withPrimary(check.buttonText, [this](QZAlertVC &) {
            // Set before the exit function is called, so that whatever that call sets off already
            // finds the choice recorded.
            m_quitChosen = true;
            m_exitProcess(1);
        });
    else
        alert.withPrimary(localized(QStringLiteral("generic.ok")),
                          [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    alert.show();
}

bool Startup::hasComposerPlatformIssues()
{
    // Looks for the text in what `valet --version` printed, so it runs the command itself and does
    // not depend on the version check further down.
    return valetVersionOutput().contains(QLatin1String("Composer detected issues in your platform"));
}

std::optional<QString> Startup::valetExecutable()
{
    // The usual path wins; the one in Composer's global folder under the home directory is tried
    // after it. With neither there, the empty result is what fails the `valet` binary check.
    if (isFile(Paths::valet()))
        return Paths::valet();
    const QString composerValet = Paths::homePath() + QStringLiteral("/.composer/vendor/bin/valet");
    if (isFile(composerValet))
        return composerValet;
    return std::nullopt;
}

QString Startup::formatElapsed(double seconds)
{
    // Rounds to whole microseconds, then turns them into milliseconds with at most three decimals:
    // 0.0123456 s becomes 12346 microseconds and prints as "12.346".
    const double milliseconds = std::round(seconds * 1'000'000) / 1000;
    QString text = QString::number(milliseconds, 'f', QLocale::FloatingPointShortest);
    // The shortest form drops the point from whole numbers, so 0.002 s gives "2" and is made "2.0"
    // here.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
