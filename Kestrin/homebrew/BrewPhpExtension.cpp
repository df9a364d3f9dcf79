/*
 * Answers questions about one tap extension by combining its formula file, its install receipt and
 * the cached PHP installations. The static readers take the receipt and the depends_on lines from
 * disk. The dependents table is then built from extensions already read, so looking up a dependent
 * touches no file.
 */
#include "homebrew/BrewPhpExtension.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/KestrinError.h"
#include "foundation/Paths.h"
#include "php/PhpEnvironments.h"

#include <QRegularExpression>

FormulaName BrewPhpExtension::formulaName() const
{
    return FormulaName::from(name + QLatin1Char('@') + phpVersion.text()).value();
}

bool BrewPhpExtension::hasInstallReceipt(const QString &formula)
{
    return ActiveFileSystem::shared().fileExists(Paths::optPath() + QLatin1Char('/') + formula
                                                 + QStringLiteral("/INSTALL_RECEIPT.json"));
}

QStringList BrewPhpExtension::extractDependencies(const QString &path)
{
    QString content;
    try {
        content = ActiveFileSystem::shared().getStringFromFile(path);
    } catch (const KestrinError &) {
        return {};
    }
    // The dot does not cross a line break, so a match never runs on into the next line.
    static const QRegularExpression dependsOn(QStringLiteral(R"re(depends_on "(.*)")re"));
    QStringList dependencies;
    for (auto matches = dependsOn.globalMatch(content); matches.hasNext();)
        dependencies.append(matches.next().captured(1));
    return dependencies;
}

std::optional<BrewPhpExtension> BrewPhpExtension::firstDependent(const QList<BrewPhpExtension> &extensions) const
{
    return firstDependent(firstDependents(extensions));
}

std::optional<BrewPhpExtension> BrewPhpExtension::firstDependent(const Dependents &dependents) const
{
    const auto found = dependents.constFind(QStringLiteral("orvandel/extensions/") + formulaName().text());
    return found == dependents.constEnd() ? std::nullopt : std::optional(*found);
}

BrewPhpExtension::Dependents BrewPhpExtension::firstDependents(const QList<BrewPhpExtension> &extensions)
{
    Dependents dependents;
    for (const auto &extension : extensions) {
        if (!extension.isInstalled)
            continue;
        for (const auto &dependency : extension.dependencies) {
            // insert() would replace an earlier entry; this test keeps the first installed
            // dependent in list order.
            if (!dependents.contains(dependency))
                dependents.insert(dependency, extension);
        }
    }
    return dependents;
}

bool BrewPhpExtension::hasAlternativeInstall() const
{
    const auto install = PhpEnvironments::shared().cachedPhpInstallations().value(phpVersion.text());
    if (!install)
        return false;
    for (const auto &line : install->extensions()) {
        // The first extension line of this name settles it: true only if the tap's own formula is
        // not installed.
        if (line->name() == name)
            return !isInstalled;
    }
    return false;
}

size_t qHash(const BrewPhpExtension &extension, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, extension.name);
    seed = combine(seed, extension.phpVersion.text());
    seed = combine(seed, extension.isInstalled);
    seed = combine(seed, extension.path);
    seed = combine(seed, extension.dependencies.size());
    for (const auto &dependency : extension.dependencies)
        seed = combine(seed, dependency);
    return seed;
}
