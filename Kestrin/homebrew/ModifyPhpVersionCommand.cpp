/*
 * Builds and runs the Homebrew lines that change PHP versions. The flow first looks for an upgrade
 * that moves a formula to another major.minor version. If there is one, only that upgrade runs and
 * the remaining formulae go to `m_notActedOn`; otherwise the upgrade line runs, then the install
 * line. Both paths then reload the versions, reinstall unhealthy ones and finish by relinking the
 * version that the PHP guard holds. With both lists empty, only the tap check, the repair and the
 * closing steps have work to do.
 */
#include "homebrew/ModifyPhpVersionCommand.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "foundation/VersionNumber.h"
#include "homebrew/BrewDiagnostics.h"
#include "php/PhpEnvironments.h"

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// Parses an optional version text. A missing text and one that does not parse both give nullopt,
// so callers test a single condition and no VersionParseError leaves this file.
std::optional<VersionNumber> versionIn(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        return VersionNumber::make(*text);
    } catch (const VersionParseError &) {
        return std::nullopt;
    }
}

// `brew <verb>` of the formulae, one quoted word each, with neither installed dependents
// upgraded nor old versions cleaned up.
QString withoutUpgradeOrCleanup(const QString &verb, const QList<BrewPhpFormula> &formulae)
{
    QStringList names;
    for (const auto &formula : formulae)
        names.append(BrewCommand::quotedFormula(formula.name));
    return BrewCommand::exportsTrue(
               {QStringLiteral("HOMEBREW_NO_INSTALL_UPGRADE"), QStringLiteral("HOMEBREW_NO_INSTALL_CLEANUP")})
        + Paths::brew() + QLatin1Char(' ') + verb + QLatin1Char(' ') + names.join(QLatin1Char(' '));
}

} // namespace

ModifyPhpVersionCommand::ModifyPhpVersionCommand(QString title, QList<BrewPhpFormula> installing,
                                                 QList<BrewPhpFormula> upgrading, PhpGuard phpGuard)
    : m_title(std::move(title)),
      m_installing(std::move(installing)),
      m_upgrading(std::move(upgrading)),
      m_phpGuard(std::move(phpGuard))
{}

std::optional<BrewPhpFormula> ModifyPhpVersionCommand::mainFormulaUpgrade() const
{
    for (const auto &formula : m_upgrading) {
        // A move from 8.3.12 to 8.4.1 compares 8.3 with 8.4 and is returned; 8.3.12 to 8.3.14
        // compares equal and stays an ordinary upgrade. A formula with a missing or unreadable
        // version is passed over here, and so is also left to the ordinary upgrade.
        const auto installed = versionIn(formula.installedVersion);
        const auto upgrade = versionIn(formula.upgradeVersion);
        if (installed && upgrade && installed->shortText() != upgrade->shortText())
            return formula;
    }
    return std::nullopt;
}

void ModifyPhpVersionCommand::perform(const BrewCommandProgressHandler &onProgress)
{
    // Emptied first, so that running the same command again does not report formulae left over
    // from the earlier run.
    m_notActedOn.clear();
    report(onProgress, 0.2, text("phpman.steps.wait"), text("phpman.steps.preparing"));
    const auto mainUpgrade = mainFormulaUpgrade();

    checkPhpTaps(onProgress);

    if (mainUpgrade) {
        upgradeMainPhpFormula(*mainUpgrade, onProgress);
        // Follows the upgrade because plain `php` now stands for another minor version than
        // before.
        PhpEnvironments::shared().determinePhpAlias();
        // Only the plain formula moved; everything else waits for the next action.
        for (const auto &formula : m_upgrading) {
            // Compared by value, so each entry equal to the upgraded formula is left out of the
            // list, not just the first.
            if (!(formula == *mainUpgrade))
                m_notActedOn.append(formula);
        }
        // The installs were skipped as well, so they are reported along with the skipped upgrades.
        m_notActedOn.append(m_installing);
        if (!m_notActedOn.isEmpty()) {
            QStringList names;
            for (const auto &formula : m_notActedOn)
                names.append(formula.name.text());
            Log::warning(QStringLiteral("Only `php` was upgraded to its new version; not acted on: ")
                         + names.join(QStringLiteral(", ")));
        }
    } else {
        // Each call does nothing for an empty list, so a repair passes through here without
        // starting Homebrew.
        upgradePackages(onProgress);
        installPackages(onProgress);
    }

    // The repair reads the cached installations, so they are reloaded after the changes above;
    // otherwise it would judge the state from before them.
    PhpEnvironments::shared().reloadPhpVersions();
    repairBrokenPackages(onProgress);
    completed(onProgress);
}

void ModifyPhpVersionCommand::upgradeMainPhpFormula(const BrewPhpFormula &formula,
                                                    const BrewCommandProgressHandler &onProgress)
{
    const auto installed = versionIn(formula.installedVersion);
    if (!installed)
        return;
    // The plain formula moves on; the minor version installed now stays as its own formula. Its
    // name is made of the parsed version's digits, always a valid one.
    const QString previous = quotedFormula(FormulaName::from(QStringLiteral("php@") + installed->shortText()).value());
    run(exportsTrue({QStringLiteral("HOMEBREW_NO_INSTALL_CLEANUP")}) + Paths::brew() + QStringLiteral(" upgrade php;\n")
            + Paths::brew() + QStringLiteral(" install ") + previous + QStringLiteral(";"),
        onProgress);
}

void ModifyPhpVersionCommand::upgradePackages(const BrewCommandProgressHandler &onProgress)
{
    if (!m_upgrading.isEmpty())
        run(withoutUpgradeOrCleanup(QStringLiteral("upgrade"), m_upgrading), onProgress);
}

void ModifyPhpVersionCommand::installPackages(const BrewCommandProgressHandler &onProgress)
{
    // Unlike the upgrade line, this one ends in --force.
    if (!m_installing.isEmpty())
        run(withoutUpgradeOrCleanup(QStringLiteral("install"), m_installing) + QStringLiteral(" --force"), onProgress);
}

void ModifyPhpVersionCommand::repairBrokenPackages(const BrewCommandProgressHandler &onProgress)
{
    QStringList names;
    const auto installations = PhpEnvironments::shared().cachedPhpInstallations();
    for (auto it = installations.cbegin(); it != installations.cend(); ++it) {
        // The map may hold null entries, which are skipped. Healthy versions are skipped too, so
        // the list stays empty and nothing is reinstalled when all is well.
        if (it.value() && !it.value()->isHealthy())
            names.append(quotedFormula(PhpEnvironments::formulaNameFor(it.value()->phpVersion())));
    }
    if (names.isEmpty())
        return;
    // Exports one variable more than the other lines do: Homebrew's check of installed dependents
    // is off as well while the broken versions are reinstalled.
    run(QStringLiteral("    export HOMEBREW_NO_INSTALL_UPGRADE=true;     export HOMEBREW_NO_INSTALL_CLEANUP=true;     "
                       "export HOMEBREW_NO_INSTALLED_DEPENDENTS_CHECK=true;     ")
            + Paths::brew() + QStringLiteral(" reinstall ") + names.join(QLatin1Char(' ')) + QStringLiteral(" --force"),
        onProgress);
}

void ModifyPhpVersionCommand::completed(const BrewCommandProgressHandler &onProgress)
{
    report(onProgress, 0.95, m_title, text("phpman.steps.reloading"));
    // The symlinks are repaired before the reload, so that the installations are read with the
    // repaired links in place. Switching back comes after both, and the menu is rebuilt last to
    // show the outcome.
    BrewDiagnostics::verifyAndRepairSymlinks();
    reloadInstallations();
    switchBackTo(m_phpGuard.currentVersion());
    rebuildMenuLater();
    report(onProgress, 1.0, text("phpman.steps.completed"), text("phpman.steps.success"));
}
