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

namespace {

const QString divider = QStringLiteral("==================================");

bool isFile(const QString &path) { return ActiveFileSystem::shared().fileExists(path); }

ShellOutput run(const QString &command) { return ActiveShell::shared().pipe(command); }

// Whether the sudoers file names `program`, which Valet's entries let run without a password.
bool sudoersNames(const QString &file, const QString &program)
{
    return run(QStringLiteral("cat ") + shellQuote(file)).out.contains(program);
}

// What `valet --version` prints: the bare name, which the shell finds on the search path it
// puts Homebrew's bin folder first on.
QString valetVersionOutput()
{
    return run(QStringLiteral("valet --version")).out;
}

// A check of the table whose texts are "startup.errors.<id>.title", ".subtitle" and ".desc";
// the subtitle or the description is a format where an argument is given.
EnvironmentCheck errorCheck(std::function<bool()> command, const QString &name, const QString &id,
                            const std::optional<QString> &subtitleArgument = std::nullopt,
                            const std::optional<QString> &descriptionArgument = std::nullopt)
{
    const QString key = QStringLiteral("startup.errors.") + id;
    QString subtitle = localized(key + QStringLiteral(".subtitle"));
    QString description = localized(key + QStringLiteral(".desc"));
    if (subtitleArgument)
        subtitle = subtitle.arg(*subtitleArgument);
    if (descriptionArgument)
        description = description.arg(*descriptionArgument);
    return EnvironmentCheck{
        std::move(command),   name, localized(key + QStringLiteral(".title")), subtitle, description,
        QStringLiteral("OK"), false};
}

QString architectureName()
{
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

Startup::Startup(ExitProcess exitProcess)
    : m_exitProcess(exitProcess ? std::move(exitProcess) : [](int status) { QCoreApplication::exit(status); })
{
    const QString opt = Paths::optPath();
    const QString brew = Paths::brew();
    const QString php = Paths::php();
    const QString valet = Paths::valet();

    const EnvironmentCheck homebrewMissing{
        [brew] { return !isFile(brew); },
        QStringLiteral("`") + brew + QStringLiteral("` exists"),
        localized(QStringLiteral("alert.homebrew_missing.title")),
        localized(QStringLiteral("alert.homebrew_missing.subtitle")),
        homebrewMissingInfo(brew),
        localized(QStringLiteral("alert.homebrew_missing.quit")),
        true,
    };

    groups = {
        EnvironmentCheckGroup{
            QStringLiteral("core"),
            [] { return true; },
            {
                homebrewMissing,
                errorCheck(
                    [opt] {
                        return !run(QStringLiteral("ls ") + shellQuote(opt) + QStringLiteral(" | grep php"))
                                    .out.contains(QLatin1String("php"));
                    },
                    QStringLiteral("`ls ") + opt + QStringLiteral(" | grep php` returned php result"),
                    QStringLiteral("php_opt"), opt),
            },
        },
        EnvironmentCheckGroup{
            QStringLiteral("valet"),
            [] { return Valet::shared().installed(); },
            {
                errorCheck([php] { return !isFile(php); }, QStringLiteral("`") + php + QStringLiteral("` exists"),
                           QStringLiteral("php_binary"), std::nullopt, php),
                errorCheck(
                    [php] {
                        return Platform::reportsMissingLibrary(run(shellQuote(php) + QStringLiteral(" -v")).err);
                    },
                    QStringLiteral("no `dyld` issue (`Library not loaded`) detected"), QStringLiteral("dyld_library"),
                    opt),
                errorCheck([] { return !valetExecutable(); }, QStringLiteral("`valet` binary exists"),
                           QStringLiteral("valet_executable"), std::nullopt, valet),
                errorCheck([brew] { return !sudoersNames(QStringLiteral("/private/etc/sudoers.d/brew"), brew); },
                           QStringLiteral("`/private/etc/sudoers.d/brew` contains brew"),
                           QStringLiteral("sudoers_brew")),
                errorCheck([valet] { return !sudoersNames(QStringLiteral("/private/etc/sudoers.d/valet"), valet); },
                           QStringLiteral("`/private/etc/sudoers.d/valet` contains valet"),
                           QStringLiteral("sudoers_valet")),
                errorCheck(
                    [] { return !ActiveFileSystem::shared().directoryExists(QStringLiteral("~/.config/valet")); },
                    QStringLiteral("`.config/valet` not empty (Valet installed)"),
                    QStringLiteral("valet_not_installed")),
                errorCheck(
                    [] {
                        Paths::detectComposerBinary();
                        // The file as it is now: a configuration kept from an earlier attempt does not count.
                        return !Valet::shared().loadConfiguration();
                    },
                    QStringLiteral("`config.json` was valid"), QStringLiteral("valet_json_invalid")),
                errorCheck(
                    [] {
                        BrewDiagnostics::loadInstalledTaps();
                        return BrewDiagnostics::cannotLoadService(QStringLiteral("dnsmasq"));
                    },
                    QStringLiteral("`sudo ") + brew + QStringLiteral(" services info` JSON loaded"),
                    QStringLiteral("services_json_error")),
                errorCheck(
                    [] {
                        const auto output = run(QStringLiteral("which node")).out;
                        return App::architecture() == QLatin1String("x86_64")
                            && isFile(QStringLiteral("/usr/local/bin/which"))
                            && output.contains(QLatin1String("env: node: No such file or directory"));
                    },
                    QStringLiteral("`env: node` issue does not apply"), QStringLiteral("which_alias_issue")),
                errorCheck(
                    [] {
                        return Workspace::shared().runningApplicationIdentifiers().contains(
                            QStringLiteral("de.beyondco.herd"));
                    },
                    QStringLiteral("Herd is not running"), QStringLiteral("herd_running")),
                errorCheck(hasComposerPlatformIssues, QStringLiteral("no global composer issues"),
                           QStringLiteral("global_composer_platform_issues")),
                errorCheck(
                    [] {
                        const auto version = Valet::readVersion(valetVersionOutput());
                        if (!version)
                            return true;
                        Valet::shared().setVersion(version);
                        return false;
                    },
                    QStringLiteral("`valet --version` was loaded"), QStringLiteral("valet_version_unknown")),
                errorCheck(
                    [] {
                        const auto version = Valet::shared().version();
                        return !version || version->major() < 2 || version->major() > 4;
                    },
                    QStringLiteral("valet version is supported"), QStringLiteral("valet_version_not_supported")),
            },
        },
    };
}

bool Startup::checkEnvironment()
{
    Log::info(QStringLiteral("The user is running Kestrin with the architecture: ") + App::architecture());
    for (const auto &group : std::as_const(groups)) {
        if (!group.condition()) {
            Log::info(QStringLiteral("Skipping ") + group.name + QStringLiteral(" checks!"));
            continue;
        }
        Log::info(QStringLiteral("Now running %1 %2 checks!").arg(group.checks.size()).arg(group.name));
        for (const auto &check : group.checks) {
            QElapsedTimer timer;
            timer.start();
            const bool failed = check.command();
            const QString elapsed = formatElapsed(double(timer.nsecsElapsed()) / 1e9);
            if (!failed) {
                Log::info(QStringLiteral("[PASS] ") + check.name + QStringLiteral(" (") + elapsed
                          + QStringLiteral(" ms)"));
                continue;
            }
            Log::info(QStringLiteral("[FAIL] ") + check.name + QStringLiteral(" (") + elapsed + QStringLiteral(" ms)"));
            Async::onMainAndWait([&] { presentAlert(check); });
            return false;
        }
    }
    // The delegate's fields are read on the GUI thread, so they are assigned there.
    Async::post([] {
        auto *delegate = AppDelegate::current();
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
    return valetVersionOutput().contains(QLatin1String("Composer detected issues in your platform"));
}

std::optional<QString> Startup::valetExecutable()
{
    if (isFile(Paths::valet()))
        return Paths::valet();
    // Quoted into command lines, where a "~" would no longer name the home folder.
    const QString composerValet = Paths::homePath() + QStringLiteral("/.composer/vendor/bin/valet");
    if (isFile(composerValet))
        return composerValet;
    return std::nullopt;
}

QString Startup::formatElapsed(double seconds)
{
    const double milliseconds = std::round(seconds * 1'000'000) / 1000;
    QString text = QString::number(milliseconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
