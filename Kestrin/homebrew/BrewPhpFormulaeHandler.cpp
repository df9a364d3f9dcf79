#include "homebrew/HandlesBrewPhpFormulae.h"

#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/JsonCoding.h"
#include "foundation/Paths.h"
#include "homebrew/Brew.h"
#include "homebrew/OutdatedFormulae.h"
#include "php/PhpEnvironments.h"

#include <algorithm>

namespace {

// What Homebrew can upgrade among the formulae whose names start with "php"; none when it
// could not be asked or its answer does not read.
std::optional<QList<OutdatedFormula>> outdatedPhpFormulae()
{
    const QString line = Paths::brew() + QStringLiteral(" update >/dev/null && ") + Paths::brew()
        + QStringLiteral(" outdated --json --formulae");
    const auto output = ActiveShell::shared().pipe(line).out;
    try {
        QList<OutdatedFormula> php;
        for (const auto &formula : OutdatedFormulae::fromJson(JsonCoding::parse(output.toUtf8())).formulae) {
            if (formula.name.startsWith(QLatin1String("php")))
                php.append(formula);
        }
        return php;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

} // namespace

void HandlesBrewPhpFormulae::refreshPhpVersions(bool loadOutdated)
{
    const auto rows = loadPhpVersions(loadOutdated);
    // The alias is read here, on the caller's worker, before the rows are queued, so that two
    // refreshes publish in the order they were asked for (the later one wins).
    PhpEnvironments::shared().determinePhpAlias();
    Async::post([rows] { Brew::shared().formulae().setPhpVersions(rows); });
}

QList<BrewPhpFormula> BrewPhpFormulaeHandler::loadPhpVersions(bool loadOutdated)
{
    const auto outdated = loadOutdated ? outdatedPhpFormulae() : std::nullopt;
    const auto installations = PhpEnvironments::shared().cachedPhpInstallations();
    const auto experimental = Constants::experimentalPhpVersions();

    QList<BrewPhpFormula> rows;
    const auto table = Brew::phpFormulae();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        BrewPhpFormula row{it.value(), QStringLiteral("PHP ") + it.key(), std::nullopt, std::nullopt,
                           experimental.contains(it.key())};
        if (const auto install = installations.value(it.key())) {
            row.installedVersion = install->versionNumber().text();
            if (outdated) {
                // Matched on the installed keg's formula, so the row of a tap formula takes the
                // entry Homebrew names by the short formula.
                const QString formula = install->formula();
                const auto entry = std::find_if(outdated->cbegin(), outdated->cend(),
                                                [&](const OutdatedFormula &o) { return o.name == formula; });
                if (entry != outdated->cend())
                    row.upgradeVersion = entry->current_version;
            }
        }
        rows.append(row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const BrewPhpFormula &a, const BrewPhpFormula &b) { return a.displayName > b.displayName; });
    return rows;
}

QList<BrewPhpFormula> FakeBrewFormulaeHandler::loadPhpVersions(bool)
{
    const auto row = [](const char *name, const char *version, const char *installed, const char *upgrade,
                        bool prerelease) {
        const auto text = [](const char *value) {
            return value ? std::optional<QString>(QString::fromLatin1(value)) : std::nullopt;
        };
        return BrewPhpFormula{FormulaName::from(QString::fromLatin1(name)).value(),
                              QStringLiteral("PHP ") + QString::fromLatin1(version), text(installed), text(upgrade),
                              prerelease};
    };
    return {
        row("php@9.9", "9.9", nullptr, "9.9.0", true),   row("php@8.4", "8.4", nullptr, "8.4.0", true),
        row("php", "8.3", nullptr, "8.3.0", true),       row("php@8.2", "8.2", "8.2.3", "8.2.4", false),
        row("php@8.1", "8.1", "8.1.17", nullptr, false), row("php@8.0", "8.0", nullptr, nullptr, false),
        row("php@7.4", "7.4", nullptr, nullptr, false),  row("php@7.3", "7.3", nullptr, nullptr, false),
        row("php@7.2", "7.2", nullptr, nullptr, false),  row("php@7.1", "7.1", nullptr, nullptr, false),
    };
}
