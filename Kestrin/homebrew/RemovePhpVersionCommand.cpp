/*
 * Removes one PHP version in a fixed order: fix the permissions, run Homebrew's removal, reload
 * the installations and sites, then link the version held by the PHP guard. A failed permission
 * fix is turned into a BrewCommandError, so callers handle it like a failed Homebrew run.
 */
#include "homebrew/RemovePhpVersionCommand.h"

#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "homebrew/BrewPermissionFixer.h"
#include "homebrew/HomebrewPermissionError.h"
#include "valet/Valet.h"

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

} // namespace

RemovePhpVersionCommand::RemovePhpVersionCommand(FormulaName formula, QString version, PhpGuard phpGuard)
    : m_formula(std::move(formula)), m_version(std::move(version)), m_phpGuard(std::move(phpGuard))
{}

QString RemovePhpVersionCommand::versionOf(const QString &formula)
{
    return QString(formula).remove(QStringLiteral("php@")).remove(QStringLiteral("orvandel/php/"));
}

QString RemovePhpVersionCommand::getCommandTitle() const
{
    return text("phpman.steps.removing").arg(QStringLiteral("PHP ") + m_version + QStringLiteral("..."));
}

void RemovePhpVersionCommand::perform(const BrewCommandProgressHandler &onProgress)
{
    const QString title = getCommandTitle();
    report(onProgress, 0.2, title, text("phpman.steps.wait"));
    const QString command =
        exportsTrue({QStringLiteral("HOMEBREW_NO_INSTALL_UPGRADE"), QStringLiteral("HOMEBREW_NO_INSTALL_CLEANUP")})
        + Paths::brew() + QStringLiteral(" remove ") + quotedFormula(m_formula)
        + QStringLiteral(" --force --ignore-dependencies");

    try {
        BrewPermissionFixer().fixPermissions();
    } catch (const HomebrewPermissionError &error) {
        // The localized description of the permission alert takes the place of Homebrew's output
        // in the error.
        throw BrewCommandError(failureText(), {localized(error.alertKey() + QStringLiteral(".description"))});
    }

    runCollecting(command, removalTimeout, failureText());

    report(onProgress, 0.95, title, text("phpman.steps.reloading"));
    // Comes before the sites are reloaded, since their isolation is judged against the installed
    // versions.
    reloadInstallations();
    // A site isolated to the removed version no longer counts as isolated to an installed one.
    if (Valet::shared().installed())
        Valet::shared().reloadSites();
    switchBackTo(m_phpGuard.currentVersion());
    report(onProgress, 1.0, title, text("phpman.steps.success"));
}
