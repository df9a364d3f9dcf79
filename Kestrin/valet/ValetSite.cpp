/*
 * Works out what the domain list shows about one site and whether the PHP that serves it fits the
 * project. The constructor runs its steps in a fixed order, because later ones read fields set by
 * earlier ones. composer.json gives the required version and the dependencies, then .valetrc or
 * .valetphprc may replace the version, and compatibility weighs the result against the isolated or
 * linked PHP. The driver comes from the dependencies or, failing that, from the project's files.
 */
#include "valet/ValetSite.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "php/PhpEnvironments.h"
#include "php/PhpVersionNumberCollection.h"
#include "valet/ComposerJson.h"
#include "valet/Favorites.h"
#include "valet/NginxConfigurationFile.h"
#include "valet/ProjectType.h"
#include "valet/RcFile.h"
#include "valet/Valet.h"

#include <QRegularExpression>

namespace {

// Only a whole leading home folder is abbreviated: /Users/kes2 is not inside /Users/kes.
QString relativeToHome(const QString &path)
{
    const auto home = Paths::homePath();
    // An empty home would otherwise match each path that starts with "/" and put a "~" in front of
    // it.
    if (home.isEmpty())
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The remainder keeps its slash: with the home /Users/kes, /Users/kes/Sites/shop becomes
    // ~/Sites/shop.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// Shown in place of an unknown version; evaluateCompatibility() also takes a preferredPhpVersion
// with this text to mean that there is no requirement to check.
QString missingVersion()
{
    return QStringLiteral("???");
}

// None when no PHP is linked or its version could not be read: there is nothing to judge by.
std::optional<VersionNumber> linkedVersion()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    return install ? install->version() : std::nullopt;
}

} // namespace

ValetSite::ValetSite(QString name, QString tld, QString absolutePath, std::optional<QString> aliasPath,
                     bool makeDeterminations)
    : name(std::move(name)), absolutePath(std::move(absolutePath)), tld(std::move(tld)), aliasPath(std::move(aliasPath))
{
    // `this->` is needed here: the parameter of the same name was already moved from in the
    // initializer list.
    absolutePathRelative = relativeToHome(this->absolutePath);
    // Stops before the favourites, the site's files and the PHP installations are consulted.
    if (!makeDeterminations)
        return;
    favorited = Favorites::shared().items().contains(favoriteSignature());
    determineSecured();
    determineIsolated();
    determineComposerPhpVersion();
    determineValetPhpFileInfo();
    evaluateCompatibility();
    determineDriver();
    if (!driver)
        driver = detectProjectTypeByFiles(this->absolutePath);
}

QString ValetSite::favoriteSignature() const
{
    // Name "shop", tld "test" and folder /srv/shop give "site:domain:shop.test|path:/srv/shop", so
    // a site that moves to another folder no longer matches its stored favourite.
    return QStringLiteral("site:domain:") + name + QLatin1Char('.') + tld + QStringLiteral("|path:") + absolutePath;
}

void ValetSite::determineIsolated()
{
    const auto path = QStringLiteral("~/.config/valet/Nginx/") + name + QLatin1Char('.') + tld;
    std::optional<QString> version;
    if (ActiveFileSystem::shared().fileExists(path)) {
        if (const auto file = NginxConfigurationFile::from(path))
            version = file->isolatedVersion();
    }
    // Both are cleared before the version is judged, so a site whose isolation was removed does
    // not keep the old one. Afterwards at most one of the two is set.
    isolatedPhpVersion = nullptr;
    unavailableIsolatedVersion = std::nullopt;
    if (!version)
        return;
    // A version that is not among the cached installations yields a null pointer, which is how an
    // isolation to a PHP that is not installed is noticed.
    isolatedPhpVersion = PhpEnvironments::shared().cachedPhpInstallations().value(*version);
    if (!isolatedPhpVersion) {
        Log::error(QStringLiteral("The PHP version ") + *version + QStringLiteral(" is isolated for the site ") + name
                   + QStringLiteral(" but that PHP version is unavailable."));
        unavailableIsolatedVersion = version;
    }
}

void ValetSite::determineSecured()
{
    secured = Valet::hasCertificate(name, tld);
}

void ValetSite::determineDriver()
{
    driverDeterminedByComposer = true;
    // The specific table is searched to its end before the common one, so a specific package wins
    // over a common one when a project requires both. Within a table the first match in table
    // order wins.
    for (const auto *table : {&specificProjectDependencies(), &commonProjectDependencies()}) {
        for (const auto &[package, framework] : *table) {
            if (notableComposerDependencies.contains(package)) {
                driver = framework;
                return;
            }
        }
    }
}

void ValetSite::determineComposerPhpVersion()
{
    auto &files = ActiveFileSystem::shared();
    const auto path = absolutePath + QStringLiteral("/composer.json");
    if (!files.fileExists(path))
        return;
    try {
        // A failure while reading or decoding skips the assignments below, so the version fields
        // and the dependencies keep their earlier values.
        const auto composer = ComposerJson::fromJson(files.getStringFromFile(path).toUtf8());
        std::tie(preferredPhpVersion, preferredPhpVersionSource) = composer.getPhpVersion();
        notableComposerDependencies = composer.getNotableDependencies();
    } catch (const std::exception &) {
        Log::error(QStringLiteral("Something went wrong reading the Composer JSON file."));
    }
}

void ValetSite::determineValetPhpFileInfo()
{
    const QList<QPair<QString, PhpVersionSource>> rcFiles{
        {QStringLiteral(".valetrc"), PhpVersionSource::valetrc},
        {QStringLiteral(".valetphprc"), PhpVersionSource::valetphprc},
    };
    // The list order is the precedence. The first file handled without an exception ends the
    // search, even when it names no version; .valetphprc is read only when .valetrc is absent or
    // handling it throws.
    for (const auto &[fileName, source] : rcFiles) {
        const auto path = absolutePath + QLatin1Char('/') + fileName;
        if (!ActiveFileSystem::shared().fileExists(path))
            continue;
        try {
            handleValetFile(path, source);
            return;
        } catch (const std::exception &) {
            Log::error(QStringLiteral("Something went wrong parsing the '") + fileName + QStringLiteral("' file"));
        }
    }
}

// Replaces the requirement taken from composer.json, but only once a version has been found in the
// file; each early return leaves the earlier one standing. An unreadable .valetphprc throws
// through to the caller, which logs it.
void ValetSite::handleValetFile(const QString &path, PhpVersionSource source)
{
    auto &files = ActiveFileSystem::shared();
    QString text;
    switch (source) {
    case PhpVersionSource::valetrc: {
        QString content;
        try {
            content = files.getStringFromFile(path);
        } catch (const std::exception &) {
            // An unreadable .valetrc names no version, and still stands in for .valetphprc.
            return;
        }
        const auto entries = parseRcFile(path, content).entries;
        if (!entries.contains(QStringLiteral("PHP")))
            return;
        text = entries.value(QStringLiteral("PHP"));
        break;
    }
    case PhpVersionSource::valetphprc:
        text = files.getStringFromFile(path);
        break;
    default:
        return;
    }
    const auto match = VersionNumber::versionRun().match(text);
    if (!match.hasMatch())
        return;
    // Only the part captured as the version is stored, not the text around it.
    preferredPhpVersion = match.captured(QStringLiteral("version"));
    preferredPhpVersionSource = source;
}

void ValetSite::evaluateCompatibility()
{
    if (preferredPhpVersion == missingVersion())
        return;
    const auto linked = linkedVersion();
    // Comes before the isolation checks, so without a readable linked version an isolated site is
    // marked incompatible too. It also guards the use of `linked` further down.
    if (!linked) {
        isCompatibleWithPreferredPhpVersion = false;
        return;
    }
    if (unavailableIsolatedVersion) {
        // Nothing serves the site, so nothing satisfies its requirement.
        isCompatibleWithPreferredPhpVersion = false;
        return;
    }
    // An isolated site is judged by the short version of its own install, any other by the long
    // version of the linked PHP.
    const auto serving = isolatedPhpVersion ? isolatedPhpVersion->versionNumber().shortText() : linked->longText();
    const auto versions = PhpVersionNumberCollection::make({serving});
    bool compatible = false;
    // One matching alternative is enough. "^7.4 || ^8.0" splits into "^7.4 ", an empty piece and "
    // ^8.0"; the empty piece is skipped and the others are trimmed before matching.
    for (const auto &piece : preferredPhpVersion.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (!versions.matching(piece.trimmed(), false).isEmpty()) {
            compatible = true;
            break;
        }
    }
    isCompatibleWithPreferredPhpVersion = compatible;
}

QString ValetSite::getListableName() const
{
    return name;
}

bool ValetSite::getListableSecured() const
{
    return secured;
}

QString ValetSite::getListablePhpVersion() const
{
    if (isolatedPhpVersion)
        return isolatedPhpVersion->versionNumber().shortText();
    if (unavailableIsolatedVersion)
        return missingVersion();
    if (const auto linked = linkedVersion())
        return linked->shortText();
    return missingVersion();
}

QString ValetSite::getListableKind() const
{
    return aliasPath ? QStringLiteral("linked") : QStringLiteral("parked");
}

QString ValetSite::getListableType() const
{
    // In an ascending sort this comes after a name such as "Laravel", which moves sites without a
    // driver towards the end.
    return driver.value_or(QStringLiteral("ZZZ"));
}

std::optional<QUrl> ValetSite::getListableUrl() const
{
    // The domain Valet serves now, which may have changed since the scan.
    const auto configuration = Valet::shared().config();
    if (!configuration)
        return std::nullopt;
    const QUrl url(QLatin1String(secured ? "https://" : "http://") + name + QLatin1Char('.') + configuration->tld,
                   QUrl::StrictMode);
    // A name that cannot stand in an address leaves the row without a URL, because StrictMode does
    // not repair it.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool ValetSite::getListableFavorited() const
{
    return favorited;
}
