/*
 * Holds what is known of the local Valet installation and hands out copies of it under m_mutex.
 * New versions, configurations, features, lists and busy states go through publish, which moves to
 * the GUI thread, assigns under the lock and emits after it; the answer of installed() is instead
 * stored directly, once. Order matters to callers: reloadSites lists no sites until
 * loadConfiguration has succeeded, and validateVersion stops early until setVersion has supplied a
 * version. Sites and proxies come from whichever domain scanner is active.
 */
#include "valet/Valet.h"

#include "foundation/ScopeGuard.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "valet/FakeDomainScanner.h"
#include "valet/ValetAlerts.h"
#include "valet/ValetProxy.h"
#include "valet/ValetScanner.h"
#include "valet/ValetSite.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

const QString Valet::minimumVersion = QStringLiteral("2.16.2");

Valet::Configuration Valet::Configuration::fromJson(const QJsonValue &value)
{
    const auto object = JsonCoding::asObject(value, QStringLiteral("configuration"));
    // Filled by position, so the values must keep the order of the struct's fields. The last two
    // are both optional strings: swapping them would still compile and would exchange loopback and
    // default site.
    return Configuration{
        JsonCoding::requireString(object, QStringLiteral("tld")),
        JsonCoding::requireStringList(object, QStringLiteral("paths")),
        JsonCoding::optionalString(object, QStringLiteral("loopback")),
        JsonCoding::optionalString(object, QStringLiteral("default")),
    };
}

Valet::Valet()
{
    // Its signals belong to the GUI thread, also when a worker is the first to ask for it.
    if (auto *app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    // Only the variable's presence counts, so an empty value switches this mode on too. The fake
    // scanner is set while Valet is being made, before any reloadSites can ask for the active one.
    if (qEnvironmentVariableIsSet("KESTRIN_MARKETING_MODE")) {
        Log::info(QStringLiteral("Using a fake list of sites for Marketing Mode!"));
        ValetScanner::setActive(std::make_shared<FakeDomainScanner>());
    }
}

Valet::~Valet() = default;

void Valet::publish(const std::function<void()> &assign, std::initializer_list<Signal> changed)
{
    // Waiting lets callers pass lambdas that capture their locals by reference, as those outlive
    // the call. Never call this with m_mutex held: the GUI thread would wait for the lock while
    // the caller waits for the GUI thread.
    Async::onMainAndWait([&] {
        {
            QMutexLocker lock(&m_mutex);
            assign();
        }
        // The lock is released by now, so a slot run directly from here may call the getters,
        // which take the same non-recursive mutex. All values of one call are assigned before the
        // first signal goes out.
        for (const auto signal : changed)
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a captured this is never null
            emit(this->*signal)();
    });
}

bool Valet::installed()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_installed)
            return *m_installed;
    }
    // The files are checked without the lock, so slow file access does not block the getters. Two
    // threads may both get here; the second look at m_installed lets the first stored answer win,
    // and both return that one.
    auto &files = ActiveFileSystem::shared();
    const bool found = files.fileExists(Paths::valet()) && files.anyExists(QStringLiteral("~/.config/valet"));
    QMutexLocker lock(&m_mutex);
    if (!m_installed)
        m_installed = found;
    return *m_installed;
}

std::optional<VersionNumber> Valet::version() const
{
    QMutexLocker lock(&m_mutex);
    return m_version;
}

void Valet::setVersion(const std::optional<VersionNumber> &version)
{
    publish([&] { m_version = version; }, {&Valet::versionChanged});
}

std::optional<VersionNumber> Valet::readVersion(const QString &output)
{
    const auto name = QStringLiteral("Laravel Valet");
    if (!output.contains(name))
        return std::nullopt;
    // at(1) exists because the name was found above. "Laravel Valet 4.7.1" splits into an empty
    // piece and " 4.7.1", and the version is looked for in the second, so a number printed before
    // the name is not taken for it.
    const auto match = VersionNumber::versionRun().match(output.trimmed().split(name).at(1).trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return VersionNumber::parse(match.captured(QStringLiteral("version")));
}

std::optional<Valet::Configuration> Valet::config() const
{
    QMutexLocker lock(&m_mutex);
    return m_config;
}

QList<std::shared_ptr<ValetSite>> Valet::sites() const
{
    QMutexLocker lock(&m_mutex);
    return m_sites;
}

QList<std::shared_ptr<ValetProxy>> Valet::proxies() const
{
    QMutexLocker lock(&m_mutex);
    return m_proxies;
}

bool Valet::isBusy() const
{
    QMutexLocker lock(&m_mutex);
    return m_isBusy;
}

QList<Valet::FeatureFlag> Valet::features() const
{
    QMutexLocker lock(&m_mutex);
    return m_features;
}

bool Valet::hasCertificate(const QString &domain, const QString &tld)
{
    return ActiveFileSystem::shared().fileExists(QStringLiteral("~/.config/valet/Certificates/") + domain
                                                 + QLatin1Char('.') + tld + QStringLiteral(".key"));
}

bool Valet::loadConfiguration()
{
    try {
        const auto text = ActiveFileSystem::shared().getStringFromFile(QStringLiteral("~/.config/valet/config.json"));
        const auto configuration = Configuration::fromJson(JsonCoding::parse(text.toUtf8()));
        // Reached only when reading and decoding both succeeded, which is how a broken file leaves
        // the previous configuration in place.
        publish([&] { m_config = configuration; }, {&Valet::configChanged});
        return true;
    } catch (const KestrinError &error) {
        Log::error(error.message());
        return false;
    }
}

void Valet::determineFeatures()
{
    const auto current = version();
    if (!current) {
        Log::error(QStringLiteral("Cannot determine features, as the version was not determined."));
        return;
    }
    switch (current->major()) {
    case 3:
    case 4:
        Log::info(QStringLiteral("You are running Valet v%1. Support for site isolation is available.")
                      .arg(current->major()));
        // Set rather than appended, so that validating again lists each feature once.
        publish([this] { m_features = {FeatureFlag::isolatedSites}; }, {&Valet::featuresChanged});
        break;
    case 2:
        Log::info(QStringLiteral("You are running Valet v2. Support for site isolation is disabled."));
        break;
    default:
        Log::error(QStringLiteral("This version of Valet is not supported."));
        break;
    }
}

void Valet::validateVersion(bool phpIsLinked)
{
    // One copy serves the whole check, so the version compared, logged and shown is the same even
    // if setVersion runs meanwhile.
    const auto current = version();
    if (!current) {
        Log::error(QStringLiteral("Cannot validate Valet version if no Valet version was determined."));
        return;
    }
    if (!phpIsLinked) {
        Log::info(QStringLiteral("Cannot validate Valet version if no PHP version is linked."));
        return;
    }
    determineFeatures();
    const auto text = current->text();
    // Only strictly older versions are reported: 2.16.1 leads to the alert, while 2.16.2 itself
    // passes.
    if (versionCompare(text, minimumVersion) == std::strong_ordering::less) {
        Log::warning(QStringLiteral("Valet version ") + text + QStringLiteral(" is too old! (recommended: ")
                     + minimumVersion + QStringLiteral(")"));
        // Posted because alerts belong to the GUI thread and this may run on a worker. The version
        // is captured by value, as `current` may be gone when the alert is built.
        Async::post([version = *current] { presentMinimumValetVersionAlert(version); });
    } else {
        Log::info(QStringLiteral("Valet version ") + text + QStringLiteral(" is recent enough, OK (recommended: ")
                  + minimumVersion + QStringLiteral(")"));
    }
}

void Valet::reloadSites()
{
    // Published before the scan starts, so that observers see the busy state while it runs; the
    // guard below withdraws it on every way out, after the new lists are published.
    publish([this] { m_isBusy = true; }, {&Valet::isBusyChanged});
    // A scan that throws does not leave Valet busy for ever.
    ScopeGuard notBusy([this] { publish([this] { m_isBusy = false; }, {&Valet::isBusyChanged}); });
    const auto scanner = ValetScanner::active();
    // Without a configuration there are no parked folders and no default site to list.
    const auto configuration = config();
    QList<std::shared_ptr<ValetSite>> sites;
    if (configuration)
        sites = scanner->resolveSitesFrom(configuration->paths);
    // Stable, so that sites with the same path, such as two links to one folder, keep the order in
    // which they were scanned.
    std::stable_sort(sites.begin(), sites.end(),
                     [](const auto &a, const auto &b) { return a->absolutePath < b->absolutePath; });
    const auto proxies = scanner->resolveProxies(
        FileSystemProtocol::expandTilde(QStringLiteral("~/.config/valet/Nginx"), Paths::homePath()));
    if (configuration && configuration->defaultSite) {
        if (auto site = scanner->resolveSite(*configuration->defaultSite)) {
            // Path and name must both match. A parked link with another name for the same folder
            // is a different site, so the default is still added; it goes in after the sort and
            // therefore leads the list whatever its path.
            const bool listed = std::any_of(sites.begin(), sites.end(), [&](const auto &other) {
                return other->absolutePath == site->absolutePath && other->name == site->name;
            });
            if (!listed)
                sites.prepend(site);
        }
    }
    // Both lists change under one lock, so a slot reacting to sitesChanged already finds the
    // proxies of the same scan.
    publish(
        [&] {
            m_sites = sites;
            m_proxies = proxies;
        },
        {&Valet::sitesChanged, &Valet::proxiesChanged});
    Log::info(QStringLiteral("%1 sites & %2 proxies have been scanned.").arg(sites.size()).arg(proxies.size()));
}

bool Valet::phpFpmConfigurationValid(const std::optional<VersionNumber> &linkedPhpVersion)
{
    if (!linkedPhpVersion) {
        Log::info(QStringLiteral("Cannot check PHP-FPM status: no version of PHP is active"));
        return true;
    }
    const auto version = linkedPhpVersion->shortText();
    if (version == QLatin1String("5.6")) {
        // PHP 5.6 keeps its pools in php-fpm.conf itself.
        const auto file = Paths::etcPath() + QStringLiteral("/php/5.6/php-fpm.conf");
        // The main file exists with or without Valet's pool, so its text is searched for Valet's
        // socket instead of testing for a file.
        return ActiveShell::shared()
            .pipe(QStringLiteral("cat ") + shellQuote(file))
            .out.contains(QLatin1String("valet.sock"));
    }
    // Other versions have a pool file of their own, so its existence is enough: for 8.3 it is
    // php/8.3/php-fpm.d/valet-fpm.conf below the etc folder.
    return ActiveFileSystem::shared().fileExists(Paths::etcPath() + QStringLiteral("/php/") + version
                                                 + QStringLiteral("/php-fpm.d/valet-fpm.conf"));
}

void Valet::replaceSite(const std::shared_ptr<ValetSite> &current, std::shared_ptr<ValetSite> updated)
{
    publish(
        [&] {
            // Looked up on the GUI thread under the lock, since a reload may have replaced the
            // list after the caller picked its site. Pointers are compared, not contents: a site
            // from a newer scan does not match, so stale data cannot overwrite it.
            const auto index = m_sites.indexOf(current);
            if (index >= 0)
                m_sites[index] = std::move(updated);
        },
        {&Valet::sitesChanged});
}

void Valet::replaceProxy(const std::shared_ptr<ValetProxy> &current, std::shared_ptr<ValetProxy> updated)
{
    publish(
        [&] {
            // Matched by pointer as in replaceSite, so a proxy that a rescan has already replaced
            // is left alone.
            const auto index = m_proxies.indexOf(current);
            if (index >= 0)
                m_proxies[index] = std::move(updated);
        },
        {&Valet::proxiesChanged});
}
