/*
 * Builds the record of one Homebrew PHP keg by running the keg's own tools: php-config for the
 * version, php for its health and its ini files. The constructor does all of this and blocks until
 * the three reads have ended, so it belongs on a worker. The extensions then come from the ini
 * files, and formula() from the version that was found.
 */
#include "php/PhpInstallation.h"

#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"
#include "platform/Platform.h"

namespace {

// Digits too many for a number are no version either.
VersionNumber numberOf(const PhpVersion &version)
{
    if (const auto parsed = VersionNumber::parse(version.text()))
        return *parsed;
    throw VersionParseError();
}

} // namespace

// The number starts as the requested one, such as 8.3, and becomes 8.3.12 once php-config reports
// that. numberOf() throws before any tool has run.
PhpInstallation::PhpInstallation(const PhpVersion &version) : m_phpVersion(version), m_versionNumber(numberOf(version))
{
    const QString keg = Paths::optPath() + QStringLiteral("/php@") + version.text() + QStringLiteral("/bin/");
    // The three reads do not depend on each other; each fills its own members.
    Async::together({
        [&] { determineVersion(keg + QStringLiteral("php-config")); },
        [&] { determineHealth(keg + QStringLiteral("php")); },
        [&] { m_iniFiles = loadIniFiles(keg + QStringLiteral("php")); },
    });
    if (!m_isHealthy)
        Log::error(QStringLiteral("The PHP installation of ") + m_versionNumber.shortText()
                   + QStringLiteral(" is not healthy!"));

    QStringList enabled;
    for (const auto &extension : extensions()) {
        if (extension->enabled())
            enabled.append(extension->name());
    }
    Log::info(QStringLiteral("PHP ") + m_versionNumber.shortText()
              + QStringLiteral(" has the following extensions enabled: ") + describedList(enabled));
}

QString PhpInstallation::formula() const
{
    // The formula follows the version the keg's tools report; read as digits, it is always major.minor.
    return PhpEnvironments::formulaFor(PhpVersion::from(m_versionNumber.shortText()).value_or(m_phpVersion));
}

void PhpInstallation::determineVersion(const QString &phpConfig)
{
    if (!ActiveFileSystem::shared().fileExists(phpConfig)) {
        // reloadPhpVersions() reads this mark to decide whether the plain `php` keg may be
        // offered.
        m_isMissingBinary = true;
        return;
    }
    const QString output = ActiveCommand::shared()
                               .execute(phpConfig, {QStringLiteral("--version")}, CommandProtocol::Newlines::keep)
                               .trimmed();
    try {
        m_versionNumber = VersionNumber::make(output);
    } catch (const VersionParseError &) {
        // The keg is there but does not say which patch it holds: it keeps the version it was made for.
        Log::warning(QStringLiteral("Could not read the version that ") + phpConfig + QStringLiteral(" reports."));
    }
}

// Only a message about a missing library clears m_isHealthy; a keg without bin/php leaves it as it
// was.
void PhpInstallation::determineHealth(const QString &php)
{
    if (!ActiveFileSystem::shared().fileExists(php))
        return;
    // Standard error is included because the system's loader writes its complaint about a missing
    // library there, not to standard output.
    const QString output = ActiveCommand::shared()
                               .execute(php, {QStringLiteral("-v")}, CommandProtocol::Newlines::keep,
                                        CommandProtocol::StandardError::included)
                               .trimmed();
    if (Platform::reportsMissingLibrary(output))
        m_isHealthy = false;
}

PhpInstallation::IniFiles PhpInstallation::loadIniFiles(const QString &php)
{
    // `--ini` mixes paths with labels; grep -o prints just the absolute .ini paths, one per line,
    // which the split below needs.
    const QString listing =
        ActiveShell::shared().sync(php + QStringLiteral(" --ini | grep -E -o '(/[^ ]+\\.ini)'")).out;
    IniFiles files;
    for (const auto &path : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A path for which no file object can be made is skipped, so there may be fewer files than
        // paths.
        if (auto file = PhpConfigurationFile::from(path))
            files.append(std::move(file));
    }
    return files;
}

// Keeps the order of the files and, within each, the order its extensions() gives.
QList<std::shared_ptr<PhpExtension>> PhpInstallation::extensionsOf(const IniFiles &iniFiles)
{
    QList<std::shared_ptr<PhpExtension>> extensions;
    for (const auto &file : iniFiles)
        extensions.append(file->extensions());
    return extensions;
}
