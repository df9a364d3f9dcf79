/*
 * Repairs the PHP-FPM and ini files that a PHP version needs to work with Valet. list() describes
 * the files for one version, and checkAndFix() asks each in turn to run fixIfMissing(), which
 * fills in a stub's placeholders and writes the result below the version's etc folder.
 * disableDefaultWwwConf() stands apart and moves the default pool out of the way. InternalSwitcher
 * calls it first and then the repair, both before the version's service is started. A KestrinError
 * on the way ends as a log line and a false answer.
 */
#include "php/ExpectedConfigurationFile.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/KestrinError.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "valet/Valet.h"

namespace {

const QString stubFolder = QStringLiteral("~/.composer/vendor/laravel/valet");

QString versionFolder(const PhpVersion &version)
{
    return Paths::etcPath() + QStringLiteral("/php/") + version.text();
}

// Valet's pool needs Valet 3 or later; without a known version there is nothing to decide by,
// so the pool is not written.
bool valetWritesItsOwnPool()
{
    const auto version = Valet::shared().version();
    return version && version->major() >= 3;
}

} // namespace

QList<ExpectedConfigurationFile> ExpectedConfigurationFile::list(const PhpVersion &phpVersion)
{
    const QMap<QString, QString> user{
        {QStringLiteral("VALET_USER"), Paths::shared().userName},
        {QStringLiteral("VALET_HOME_PATH"), Paths::homePath() + QStringLiteral("/.config/valet")},
    };
    auto pool = user;
    // Each version has its own socket name: 8.2 gives valet82.sock.
    // InternalSwitcher::linkAndStart() builds the same name for the target of Valet's socket link,
    // so the two must change together.
    pool.insert(QStringLiteral("valet.sock"),
                QStringLiteral("valet") + QString(phpVersion.text()).remove(QLatin1Char('.'))
                    + QStringLiteral(".sock"));
    const auto always = [] { return true; };
    return {
        {QStringLiteral("/php-fpm.d/valet-fpm.conf"), QStringLiteral("/cli/stubs/etc-phpfpm-valet.conf"), pool,
         valetWritesItsOwnPool},
        {QStringLiteral("/conf.d/error_log.ini"), QStringLiteral("/cli/stubs/etc-phpfpm-error_log.ini"), user, always},
        {QStringLiteral("/conf.d/php-memory-limits.ini"),
         QStringLiteral("/cli/stubs/php-memory-limits.ini"),
         {},
         always},
    };
}

bool ExpectedConfigurationFile::fixIfMissing(const PhpVersion &version) const
{
    const QString folder = versionFolder(version);
    auto &files = ActiveFileSystem::shared();
    const QString target = folder + destination;
    // A file that exists is left alone whatever it holds, so edits made to it survive.
    if (files.fileExists(target))
        return false;
    Log::info(QStringLiteral("Config file `") + destination
              + QStringLiteral("` does not exist, will attempt to automatically fix!"));
    if (!applies())
        return false;
    try {
        QString text = files.getStringFromFile(stubFolder + source);
        // Placeholders are replaced in the map's key order, each in the text the one before left,
        // so a replacement must not contain a later key.
        for (auto it = replacements.constBegin(); it != replacements.constEnd(); ++it)
            text.replace(it.key(), it.value());
        files.writeAtomicallyToFile(target, text);
        return true;
    } catch (const KestrinError &) {
        // Reached when the stub cannot be read as well as when the target cannot be written.
        Log::error(QStringLiteral("Automatically fixing ") + destination + QStringLiteral(" did not work."));
        return false;
    }
}

QList<bool> ExpectedConfigurationFile::checkAndFix(const QList<ExpectedConfigurationFile> &files,
                                                   const PhpVersion &version)
{
    QList<bool> results;
    // A false answer does not tell why: the file was there already, does not apply or could not be
    // made.
    for (const auto &file : files)
        results.append(file.fixIfMissing(version));
    return results;
}

bool ExpectedConfigurationFile::disableDefaultWwwConf(const PhpVersion &version)
{
    const QString folder = versionFolder(version);
    auto &files = ActiveFileSystem::shared();
    const QString www = folder + QStringLiteral("/php-fpm.d/www.conf");
    const QString moved = folder + QStringLiteral("/php-fpm.d/www.conf.disabled-by-kestrin");
    if (!files.fileExists(www))
        return false;
    Log::info(QStringLiteral("A default `www.conf` file was found in the php-fpm.d directory for PHP ") + version.text()
              + QStringLiteral("."));
    try {
        if (files.fileExists(moved)) {
            Log::info(QStringLiteral("A moved `www.conf.disabled-by-kestrin` file was found for PHP ") + version.text()
                      + QStringLiteral(", cleaning up so the newer `www.conf` can be moved again."));
            files.remove(moved);
        }
        files.move(www, moved);
    } catch (const KestrinError &error) {
        Log::error(error.message());
        return false;
    }
    Log::info(QStringLiteral("Success: A default `www.conf` file was disabled for PHP ") + version.text()
              + QStringLiteral("."));
    return true;
}
