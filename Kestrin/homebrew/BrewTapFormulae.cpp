#include "homebrew/BrewTapFormulae.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/KestrinError.h"
#include "foundation/Paths.h"

#include <QRegularExpression>

#include <algorithm>

QMap<QString, QList<BrewPhpExtension>> BrewTapFormulae::from(const QString &tap)
{
    const QString folder = Paths::tapPath() + QLatin1Char('/') + tap + QStringLiteral("/Formula");
    QStringList entries;
    try {
        entries = ActiveFileSystem::shared().getShallowContentsOfDirectory(folder);
    } catch (const KestrinError &) {
        return {};
    }

    // The whole file name is the formula's: its name goes to `brew install` as it stands, so the
    // pattern takes only Homebrew's characters and a file named otherwise is no extension.
    static const QRegularExpression formulaFile(QRegularExpression::anchoredPattern(
        QStringLiteral(R"((?<name>[A-Za-z0-9][A-Za-z0-9+_.-]*)@(?<version>\d+\.\d+)\.rb)")));

    QMap<QString, QList<BrewPhpExtension>> byVersion;
    for (const auto &entry : entries) {
        const auto match = formulaFile.match(entry);
        if (!match.hasMatch())
            continue;
        // The pattern's digits are ASCII ones, so every match is a major.minor version.
        const QString path = folder + QLatin1Char('/') + entry;
        BrewPhpExtension extension{.name = match.captured(u"name"),
                                   .phpVersion = PhpVersion::from(match.captured(u"version")).value(),
                                   .path = path,
                                   .dependencies = BrewPhpExtension::extractDependencies(path)};
        extension.isInstalled = BrewPhpExtension::hasInstallReceipt(extension.formulaName().text());
        auto &list = byVersion[extension.phpVersion.text()];
        list.insert(std::upper_bound(list.begin(), list.end(), extension), extension);
    }
    return byVersion;
}
