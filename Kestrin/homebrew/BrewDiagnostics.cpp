/*
 * Answers questions about the local Homebrew set-up from command output and symlinks, and repairs
 * what it finds broken in PHP links and PHP-FPM configuration. The tap list and two derived facts
 * are shared between threads behind one mutex. loadInstalledTaps() has to run before the first
 * installedViaCask(), because that answer is worked out once from the stored taps and then kept.
 * The alias check likewise compares the tap's answer with versions that PhpEnvironments must
 * already have loaded.
 */
#include "homebrew/BrewDiagnostics.h"

#include "QZAlert/QZAlert.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "homebrew/HomebrewPackage.h"
#include "homebrew/HomebrewService.h"
#include "php/ExpectedConfigurationFile.h"
#include "php/InternalSwitcher.h"
#include "php/PhpEnvironments.h"
#include "valet/Valet.h"

#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace {

// Guards the three variables below. It is not recursive and is not held while a command or a file
// system call runs, so slow work blocks no reader.
QMutex stateMutex;
QStringList taps;
// Both facts are empty until first asked for; afterwards the stored answer stands until reset().
std::optional<bool> viaCask;
std::optional<bool> nginxFull;

// The version the PHP tap's `php` formula stands for: its first alias without "php@".
std::optional<QString> tapAliasVersion(const QString &output)
{
    try {
        const auto packages = JsonCoding::decodeArray(JsonCoding::parse(output.toUtf8()), QStringLiteral("packages"),
                                                      HomebrewPackage::fromJson);
        // Only the first package counts. No package or no alias gives no version, just as
        // unreadable JSON does.
        if (packages.isEmpty() || packages.first().aliases.isEmpty())
            return std::nullopt;
        return QString(packages.first().aliases.first()).remove(QStringLiteral("php@"));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

QStringList BrewDiagnostics::installedTaps()
{
    QMutexLocker lock(&stateMutex);
    return taps;
}

void BrewDiagnostics::loadInstalledTaps()
{
    const auto output = ActiveShell::shared().pipe(Paths::brew() + QStringLiteral(" tap")).out;
    // The output ends with a newline, and skipping empty parts keeps that from becoming a tap with
    // an empty name.
    const auto lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lock is taken only after the command has ended, so readers get the previous list
    // meanwhile instead of waiting.
    QMutexLocker lock(&stateMutex);
    taps = lines;
}

bool BrewDiagnostics::cannotLoadService(const QString &name)
{
    const auto output = ActiveShell::shared()
                            .pipe(QStringLiteral("sudo ") + Paths::brew() + QStringLiteral(" services info ")
                                  + shellQuote(name) + QStringLiteral(" --json"))
                            .out;
    // The decoded services are thrown away: whether the output decodes at all is the answer.
    try {
        JsonCoding::decodeArray(JsonCoding::parse(output.toUtf8()), QStringLiteral("services"),
                                HomebrewService::fromJson);
        return false;
    } catch (const DecodingError &) {
        return true;
    }
}

bool BrewDiagnostics::installedViaCask()
{
    {
        // The lock has to end with this block, since installedTaps() below takes the same mutex
        // and would otherwise wait for itself.
        QMutexLocker lock(&stateMutex);
        if (viaCask)
            return *viaCask;
    }
    // Both signs are needed: the tap alone does not show that the program was installed from it.
    const bool found = installedTaps().contains(QStringLiteral("maelstrand/cask"))
        && ActiveFileSystem::shared().directoryExists(Paths::caskroomPath());
    QMutexLocker lock(&stateMutex);
    // Two threads may both have worked out the answer. The first one stored wins, so every caller
    // gets the same value.
    if (!viaCask)
        viaCask = found;
    return *viaCask;
}

bool BrewDiagnostics::usesNginxFullFormula()
{
    {
        QMutexLocker lock(&stateMutex);
        if (nginxFull)
            return *nginxFull;
    }
    bool found = false;
    try {
        // The slashes on both sides make this match a whole folder name: a target under
        // "Cellar/nginx-full/" counts, one under "Cellar/nginx/" does not.
        found = ActiveFileSystem::shared()
                    .getDestinationOfSymlink(Paths::binPath() + QStringLiteral("/nginx"))
                    .contains(QLatin1String("/nginx-full/"));
    } catch (const KestrinError &) {
        // No nginx link: the plain formula's name is used.
    }
    QMutexLocker lock(&stateMutex);
    if (!nginxFull)
        nginxFull = found;
    return *nginxFull;
}

void BrewDiagnostics::logBootInformation()
{
    Log::info(installedViaCask() ? QStringLiteral("[BREW] The app has been installed via Homebrew Cask.")
                                 : QStringLiteral("[BREW] The app has been installed directly (optimal)."));
    Log::info(usesNginxFullFormula() ? QStringLiteral("[BREW] The app will be using the `nginx-full` formula.")
                                     : QStringLiteral("[BREW] The app will be using the `nginx` formula."));
}

void BrewDiagnostics::verifyAndRepairSymlinks()
{
    static const QRegularExpression versioned(QStringLiteral(R"(^php@[0-9]+\.[0-9]+$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (!versioned.isValid())
        qFatal("Kestrin/BrewDiagnostics: the pattern of versioned PHP links does not compile");

    auto &files = ActiveFileSystem::shared();
    const auto opt = Paths::optPath();
    QStringList entries;
    try {
        entries = files.getShallowContentsOfDirectory(opt);
    } catch (const KestrinError &) {
        // Without a readable opt folder there are no links to check, so this ends quietly.
        return;
    }

    for (const auto &entry : entries) {
        if (!versioned.match(entry).hasMatch())
            continue;
        const auto version = QString(entry).remove(QStringLiteral("php@"));
        const auto path = opt + QLatin1Char('/') + entry;
        QString destination;
        try {
            destination = files.getDestinationOfSymlink(path);
        } catch (const KestrinError &) {
            Log::warning(QStringLiteral("Could not read symlink at: ") + path
                         + QStringLiteral("! Symlink check skipped."));
            // A link that cannot be read is kept, since nothing shows that it is wrong; the
            // remaining entries are still checked.
            continue;
        }
        if (destination.contains(QStringLiteral("Cellar/php/") + version)
            || destination.contains(QStringLiteral("Cellar/php@") + version))
            continue;

        Log::error(QStringLiteral("Symlink for ") + entry + QStringLiteral(" is incorrect. Removing..."));
        // A failed removal is only logged, so one stubborn link does not keep the later ones from
        // being repaired.
        try {
            files.remove(path);
            Log::info(QStringLiteral("Incorrect symlink for ") + entry
                      + QStringLiteral(" has been successfully removed."));
        } catch (const KestrinError &) {
            Log::error(QStringLiteral("Symlink for ") + entry
                       + QStringLiteral(" was incorrect but could not be removed!"));
        }
    }
}

bool BrewDiagnostics::hasAliasConflict()
{
    return hasAliasConflict(aliasConflictOutput());
}

QString BrewDiagnostics::aliasConflictOutput()
{
    return ActiveShell::shared().pipe(QStringLiteral("brew info orvandel/php/php --json")).out;
}

bool BrewDiagnostics::hasAliasConflict(const QString &output)
{
    // These cases are sorted out before parsing: a hint to add the tap, an error text or no output
    // at all means there is no tap formula to compare, hence no conflict.
    if (output.contains(QLatin1String("brew tap orvandel/php")) || output.contains(QLatin1String("Error"))
        || output.isEmpty()) {
        Log::info(QStringLiteral("The user does not appear to have tapped: orvandel/php"));
        return false;
    }
    Log::info(QStringLiteral("The user DOES have the following tapped: orvandel/php"));
    Log::info(QStringLiteral("Checking for `php` formula conflicts..."));

    const auto tapVersion = tapAliasVersion(output);
    if (!tapVersion) {
        Log::warning(QStringLiteral("The `php` formula of orvandel/php could not be read."));
        return false;
    }
    // With 8.4 from the tap and 8.3 from Homebrew's own formula, the result is true only if 8.4
    // and 8.3 are both installed. If either is absent, the differing aliases do no harm and the
    // result is false.
    const auto coreVersion = PhpEnvironments::brewPhpAlias();
    if (*tapVersion == coreVersion) {
        Log::info(QStringLiteral("All seems to be OK. No conflicts, both are PHP ") + *tapVersion
                  + QStringLiteral("."));
        return false;
    }

    Log::warning(QStringLiteral(
        "The `php` formula alias seems to be the different between the tap and core. This could be a problem!"));
    Log::info(QStringLiteral("Determining whether both of these versions are installed..."));
    const auto available = PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions());
    if (available.contains(*tapVersion) && available.contains(coreVersion)) {
        Log::warning(QStringLiteral("Both conflicting aliases seem to be installed, warning the user!"));
        return true;
    }
    Log::info(QStringLiteral("Conflicting aliases are not both installed, seems fine!"));
    return false;
}

void BrewDiagnostics::showAliasConflictAlert()
{
    QZAlert()
        .withInformation(localized(QStringLiteral("alert.php_alias_conflict.title")),
                         localized(QStringLiteral("alert.php_alias_conflict.info")), QString())
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}

void BrewDiagnostics::checkForPhpFpmIssues()
{
    Log::info(QStringLiteral("Checking for PHP-FPM issues with Valet..."));
    const auto install = PhpEnvironments::shared().currentInstall();
    // An installation can be linked without its version being known; that is treated like having
    // none.
    if (!install || !install->version()) {
        Log::info(QStringLiteral("Will skip check for issues if no PHP version is linked."));
        return;
    }
    if (!Valet::shared().installed())
        return;
    const InternalSwitcher switcher;
    // The short text, such as "8.3", is compared with each entry below to recognise the linked
    // version.
    const QString primary = install->version()->shortText();
    for (const auto &text : switcher.versionsToStart(primary)) {
        // The linked version and the sites' isolated ones enter here, from PHP's and Valet's answers.
        const auto version = PhpVersion::from(text);
        if (!version) {
            Log::error(QStringLiteral("Not a PHP version: ") + text);
            // One unreadable version is skipped, so that the others still get their check.
            continue;
        }
        // Both repairs are stored in variables before they are tested. Joining the calls with ||
        // would skip the second whenever the first had changed something.
        const bool movedAside = ExpectedConfigurationFile::disableDefaultWwwConf(*version);
        // One repaired file in the list is enough to call for a restart.
        const bool fixed =
            ExpectedConfigurationFile::checkAndFix(ExpectedConfigurationFile::list(*version), *version).contains(true);
        if (!movedAside && !fixed)
            continue;
        // The version's PHP-FPM service restarts with the repaired files.
        Log::info(QStringLiteral("One or more fixes were applied for PHP ") + text + QStringLiteral("!"));
        // Stopping comes first, so that PHP-FPM starts anew and reads the changed files. The last
        // argument of the start is true only for the linked version.
        switcher.unlinkAndStop(*version);
        switcher.linkAndStart(*version, text == primary);
    }
}

void BrewDiagnostics::reset()
{
    QMutexLocker lock(&stateMutex);
    taps.clear();
    viaCask.reset();
    nginxFull.reset();
}
