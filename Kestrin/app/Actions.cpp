/*
 * Runs the web stack's maintenance by building Homebrew and shell command lines, and opens
 * configuration paths in the workspace. Restarts and stops go through brewService, which turns the
 * exit status into a bool; the batch operations collect the names that failed instead of stopping
 * at the first. The Valet repair switches PHP, then restarts the services and merges both lists of
 * failures. The phpinfo page passes through a script, php-cgi and an output file that is read back
 * before its URL is returned, and a failure on that path is thrown rather than returned.
 */
#include "app/Actions.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/VersionNumber.h"
#include "homebrew/BrewPermissionFixer.h"
#include "php/InternalSwitcher.h"
#include "php/PhpEnvironments.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Hands the name back unchanged or throws, so it can wrap a name in the middle of an expression
// that builds a command or a path.
QString checkedName(const QString &name)
{
    if (!Actions::isHomebrewName(name))
        throw KestrinError(QStringLiteral("Refused the formula name \"%1\": a Homebrew name holds only letters, digits "
                                          "and \"@\", \".\", \"+\", \"-\", \"_\", \"/\", and does not start with \"-\".")
                               .arg(name));
    return name;
}

// The service formula of a major.minor version; anything else is refused.
HomebrewFormula phpFormula(const QString &version)
{
    if (!VersionNumber::isMajorMinorText(version))
        throw KestrinError(QStringLiteral("Refused the PHP version \"%1\": it must be major.minor digits.").arg(version));
    return HomebrewFormula(PhpEnvironments::formulaFor(version), true);
}

// The Cellar folder of each service the web stack runs: nginx, dnsmasq, then every available
// PHP version's.
QList<BrewPermissionFixer::DueOwnershipFormula> serviceCellarFolders()
{
    QList<HomebrewFormula> formulae{HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()};
    // A version that phpFormula refuses ends the whole listing with an exception, so the
    // permission fixer does not get a partial list.
    for (const auto &version : PhpEnvironments::shared().availablePhpVersions())
        formulae.append(phpFormula(version));

    QList<BrewPermissionFixer::DueOwnershipFormula> folders;
    for (const auto &formula : formulae) {
        const QString name = checkedName(formula.name());
        // The name serves as the entry's label and as the last part of its folder: with a Cellar
        // at /opt/homebrew/Cellar, "nginx" gives /opt/homebrew/Cellar/nginx.
        folders.append({name, Paths::cellarPath() + QLatin1Char('/') + name});
    }
    return folders;
}

} // namespace

bool Actions::isHomebrewName(const QString &name)
{
    return HomebrewFormula::isValidName(name);
}

bool Actions::brewService(const QString &action, const HomebrewFormula &formula)
{
    // Only the formula name is checked and quoted. The action goes in as it stands, so callers
    // pass a plain word such as "restart" or "stop".
    const QString arguments = QStringLiteral("services ") + action + QLatin1Char(' ') + shellQuote(checkedName(formula.name()));
    const auto output = brew(arguments, formula.elevated());
    if (!output.succeeded())
        Log::error(QStringLiteral("`brew %1` failed (exit status %2): %3").arg(arguments).arg(output.exitCode).arg(output.err.trimmed()));
    return output.succeeded();
}

bool Actions::restartPhpFpm()
{
    return brewService(QStringLiteral("restart"), HomebrewFormula::php());
}

// A malformed version throws in phpFormula before brewService is entered, so false means that the
// command itself did not succeed.
bool Actions::restartPhpFpm(const QString &version)
{
    return brewService(QStringLiteral("restart"), phpFormula(version));
}

bool Actions::restartNginx()
{
    return brewService(QStringLiteral("restart"), HomebrewFormula::nginx());
}

bool Actions::restartDnsMasq()
{
    return brewService(QStringLiteral("restart"), HomebrewFormula::dnsmasq());
}

QStringList Actions::restartValetServices()
{
    QStringList failed;
    for (const auto &formula : {HomebrewFormula::dnsmasq(), HomebrewFormula::php(), HomebrewFormula::nginx()})
        if (!brewService(QStringLiteral("restart"), formula))
            failed.append(formula.name());
    return failed;
}

QStringList Actions::stopValetServices()
{
    QStringList failed;
    for (const auto &formula : {HomebrewFormula::php(), HomebrewFormula::nginx(), HomebrewFormula::dnsmasq()})
        if (!brewService(QStringLiteral("stop"), formula))
            failed.append(formula.name());
    return failed;
}

Actions::FixOutcome Actions::fixMyValet()
{
    InternalSwitcher switcher;
    FixOutcome outcome;
    // The switch comes before the restarts because the PHP service restarted below is that of the
    // linked version; in the other order the restart would act on the version linked before the
    // repair.
    outcome.linked = switcher.performSwitch(PhpEnvironments::brewPhpAlias());
    outcome.failedServices = switcher.failedServices();
    // The restarts run even when the switch did not link the version. A service that failed in
    // both steps is listed once: nginx from the switch, then php and nginx from the restarts,
    // gives nginx, php.
    for (const auto &name : restartValetServices())
        if (!outcome.failedServices.contains(name))
            outcome.failedServices.append(name);
    return outcome;
}

void Actions::fixHomebrewPermissions()
{
    // The folder list is built before takeOwnership is entered, so a refused name or version
    // throws before anything is stopped or changes owner.
    BrewPermissionFixer::takeOwnership(serviceCellarFolders());
}

QUrl Actions::phpInfo()
{
    // A folder of its own, made afresh with only the user's access, so that no one else can
    // put a script or a page of theirs in place of ours.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kestrin-phpinfo-XXXXXX"));
    // Until the end of the method the folder removes itself, so each throw below also deletes the
    // script and a half-written page.
    if (!folder.isValid())
        throw KestrinError(QStringLiteral("No folder for the phpinfo page could be made: ") + folder.errorString());
    const QString script = folder.filePath(QStringLiteral("kestrin_phpinfo.php"));
    const QString page = folder.filePath(QStringLiteral("kestrin_phpinfo.html"));

    auto &files = ActiveFileSystem::shared();
    try {
        files.writeAtomicallyToFile(script, QStringLiteral("<?php phpinfo();"));
    } catch (const KestrinError &error) {
        throw KestrinError(QStringLiteral("The phpinfo script could not be written: ") + error.message());
    }

    // The option -q keeps php-cgi's HTTP headers out of the page, where they would show as text
    // above the HTML. The redirect sends the output to the file, so the result of the pipe serves
    // only for its status and error text.
    const QString line = Paths::binPath() + QStringLiteral("/php-cgi -q ") + shellQuote(script) + QStringLiteral(" > ")
                         + shellQuote(page);
    const auto output = ActiveShell::shared().pipe(line);
    if (!output.succeeded())
        throw KestrinError(QStringLiteral("php-cgi could not render the phpinfo page (exit status %1): %2")
                               .arg(output.exitCode)
                               .arg(output.err.trimmed()));
    QString rendered;
    try {
        rendered = files.getStringFromFile(page);
    } catch (const KestrinError &error) {
        throw KestrinError(QStringLiteral("The phpinfo page could not be read: ") + error.message());
    }
    // The shell creates the redirect's target even when php-cgi prints nothing, so a zero exit
    // status and a readable file do not yet prove that there is a page.
    if (rendered.trimmed().isEmpty())
        throw KestrinError(QStringLiteral("php-cgi rendered an empty phpinfo page."));

    // The browser opens the page after this returns, so it stays.
    folder.setAutoRemove(false);
    return QUrl::fromLocalFile(page);
}

void Actions::openGenericPhpConfigFolder()
{
    Workspace::shared().reveal(Paths::etcPath() + QStringLiteral("/php/"));
}

void Actions::openPhpConfigFolder(const QString &version)
{
    // The version becomes a folder name as given, so callers pass the major.minor form: "8.3"
    // leads to /php/8.3/php.ini below the etc folder.
    Workspace::shared().reveal(Paths::etcPath() + QStringLiteral("/php/") + version + QStringLiteral("/php.ini"));
}
