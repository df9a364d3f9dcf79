/*
 * Installs and removes PHP extension formulae, each as a command that reports its progress from
 * 0.2 through 0.95 to 1.0. Installing runs one Homebrew line for the whole list, then restarts
 * PHP-FPM before reloading. Removing has to look up the extension's ini line before Homebrew runs
 * and clean it up afterwards, ahead of the reload and the restart, so that neither works with a
 * leftover entry. Both share the same Homebrew settings.
 */
#include "homebrew/InstallPhpExtensionCommand.h"
#include "homebrew/RemovePhpExtensionCommand.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewServices.h"
#include "php/PhpEnvironments.h"
#include "php/PhpExtension.h"

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Keeps an install or removal to the formulae it names: Homebrew neither upgrades installed
// dependents nor cleans up old versions along the way.
const QStringList noUpgradeNoCleanup{QStringLiteral("HOMEBREW_NO_INSTALL_UPGRADE"),
                                     QStringLiteral("HOMEBREW_NO_INSTALL_CLEANUP")};

} // namespace

InstallPhpExtensionCommand::InstallPhpExtensionCommand(QList<BrewPhpExtension> installing)
    : m_installing(std::move(installing))
{}

QString InstallPhpExtensionCommand::getExtensionNames() const
{
    QStringList names;
    for (const auto &extension : m_installing)
        names.append(extension.name);
    return names.join(QStringLiteral(", "));
}

QString InstallPhpExtensionCommand::getCommandTitle() const
{
    return text("phpman.steps.installing").arg(getExtensionNames());
}

void InstallPhpExtensionCommand::perform(const BrewCommandProgressHandler &onProgress)
{
    report(onProgress, 0.2, text("phpman.steps.wait"), text("phpman.steps.preparing"));
    checkPhpTaps(onProgress);
    installPackages(onProgress);
    completed(onProgress);
}

void InstallPhpExtensionCommand::installPackages(const BrewCommandProgressHandler &onProgress)
{
    // An empty list runs nothing; the command still goes on to reload and report success.
    if (m_installing.isEmpty())
        return;
    QStringList formulae;
    for (const auto &extension : m_installing)
        formulae.append(quotedFormula(extension.formulaName()));
    run(exportsTrue(noUpgradeNoCleanup) + Paths::brew() + QStringLiteral(" install ") + formulae.join(QLatin1Char(' '))
            + QStringLiteral(" --force"),
        onProgress);
}

void InstallPhpExtensionCommand::completed(const BrewCommandProgressHandler &onProgress)
{
    report(onProgress, 0.95, getCommandTitle(), text("phpman.steps.reloading"));
    // Only the first entry's version is restarted, so the list is expected to hold extensions of a
    // single PHP version. The check keeps first() from being called on an empty list, which Qt
    // does not allow.
    if (!m_installing.isEmpty())
        BrewServices::restartPhpFpm(m_installing.first().phpVersion);
    reloadInstallations();
    rebuildMenuLater();
    report(onProgress, 1.0, text("phpman.steps.completed"), text("phpman.steps.success"));
}

RemovePhpExtensionCommand::RemovePhpExtensionCommand(BrewPhpExtension phpExtension)
    : m_phpExtension(std::move(phpExtension))
{}

QString RemovePhpExtensionCommand::getCommandTitle() const
{
    return text("phpman.steps.removing").arg(m_phpExtension.name);
}

void RemovePhpExtensionCommand::perform(const BrewCommandProgressHandler &onProgress)
{
    const auto &extension = m_phpExtension;
    const QString title = getCommandTitle();
    report(onProgress, 0.2, title,
           text("phpman.steps.removing").arg(QLatin1Char('`') + extension.name + QStringLiteral("`...")));

    // The line is found before Homebrew removes anything.
    std::shared_ptr<PhpExtension> line;
    // value() gives a null pointer for a version that is not in the cache. The loop is then
    // skipped, `line` stays null and the removal goes on without an ini cleanup.
    if (const auto install = PhpEnvironments::shared().cachedPhpInstallations().value(extension.phpVersion.text())) {
        for (const auto &candidate : install->extensions()) {
            if (candidate->name() == extension.name) {
                // Copying the shared pointer keeps the line alive on its own, whatever later
                // happens to the installation it came from. The first line with a matching name
                // wins.
                line = candidate;
                break;
            }
        }
    }

    // --ignore-dependencies lets Homebrew remove the formula even where another installed one
    // depends on it.
    runCollecting(exportsTrue(noUpgradeNoCleanup) + Paths::brew() + QStringLiteral(" remove ")
                      + quotedFormula(extension.formulaName()) + QStringLiteral(" --force --ignore-dependencies"),
                  removalTimeout, text("phpman.steps.failure"));

    report(onProgress, 0.95, title, text("phpman.steps.reloading"));
    // Done before the reload and the PHP-FPM restart below, so that both meet the ini files in
    // their final state.
    if (line)
        cleanUpIniEntry(*line);
    PhpEnvironments::shared().reloadPhpVersions();
    BrewServices::restartPhpFpm(extension.phpVersion);
    refreshLinkedInstallation();
    report(onProgress, 1.0, title, text("phpman.steps.success"));
}

void RemovePhpExtensionCommand::cleanUpIniEntry(PhpExtension &line)
{
    const QString file = line.file();
    // For an extension named xdebug, a path ending in 20-xdebug.ini matches and the whole file
    // goes. A line in php.ini or in a file of another name does not match, because deleting that
    // file could take unrelated settings with it.
    if (file.endsWith(QStringLiteral("20-") + line.name() + QStringLiteral(".ini"))) {
        Log::info(
            QStringLiteral("The extension was found in a default extension .ini location. Purging that .ini file."));
        // A file that cannot be removed is logged and does not end the command, since the formula
        // itself is already gone by then. The line is not switched off instead.
        try {
            ActiveFileSystem::shared().remove(file);
        } catch (const KestrinError &) {
            Log::error(QStringLiteral("The file `") + file + QStringLiteral("` could not be removed."));
        }
        return;
    }
    Log::info(QStringLiteral("The extension was not found in a default location. Disabling the extension only."));
    // toggle() flips the state, so calling it on a line that is already off would turn the
    // extension back on.
    if (line.enabled())
        line.toggle();
}
