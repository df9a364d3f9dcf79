/*
 * Works out which PHP versions Homebrew holds and caches them for the rest of the program.
 * determinePhpAlias() comes first: it sets the alias that formulaFor() compares with and the
 * package description from which reloadPhpVersions() recognises the plain `php` keg. Both gather
 * their results in locals on the calling thread and hand them to publish(), which assigns them
 * under m_mutex on the GUI thread. The getters lock the same mutex and return copies. The alias
 * lives outside the instance, under a mutex of its own, since static functions read it.
 */
#include "php/PhpEnvironments.h"

#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/JsonCoding.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/VersionNumber.h"
#include "php/PhpHelper.h"
#include "valet/Valet.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

// Guards `alias` alone. determinePhpAlias() takes it inside publish(), with m_mutex already held,
// so the order is m_mutex first; taking m_mutex while holding this one could deadlock.
QMutex aliasMutex;
QString alias;

void setAlias(const QString &version)
{
    QMutexLocker lock(&aliasMutex);
    alias = version;
}

// The version the package's first alias names (php@8.3 gives 8.3). Homebrew's answer is outside
// input that goes into paths and command lines, so only major.minor digits count.
std::optional<PhpVersion> aliasVersion(const HomebrewPackage &package)
{
    if (package.aliases.isEmpty())
        return std::nullopt;
    return PhpVersion::from(QString(package.aliases.first()).remove(QStringLiteral("php@")));
}

// The first package of Homebrew's answer. An unreadable answer and an empty list are both logged
// and give none, so that determinePhpAlias() can still go by the keg's own php-config.
std::optional<HomebrewPackage> readPhpPackage()
{
    const QString output = ActiveShell::shared().pipe(Paths::brew() + QStringLiteral(" info php --json")).out;
    try {
        const auto packages = JsonCoding::decodeArray(JsonCoding::parse(output.toUtf8()), QStringLiteral("packages"),
                                                      HomebrewPackage::fromJson);
        if (!packages.isEmpty())
            return packages.first();
        Log::error(QStringLiteral("Homebrew does not describe the `php` formula."));
    } catch (const DecodingError &error) {
        Log::error(QStringLiteral("Homebrew's description of the `php` formula could not be read: ") + error.message());
    }
    return std::nullopt;
}

} // namespace

// Nothing is read here: the linked PHP is read once the start-up checks have passed.
PhpEnvironments::PhpEnvironments()
{
    // Made on whichever thread asks first; its signals belong to the GUI thread.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

PhpEnvironments::~PhpEnvironments() = default;

void PhpEnvironments::resetShared()
{
    SharedInstance::resetShared();
    // Dropping the instance does not touch the alias, which would otherwise carry over into the
    // next one.
    setAlias(QString());
}

QString PhpEnvironments::brewPhpAlias()
{
    QMutexLocker lock(&aliasMutex);
    return alias;
}

QString PhpEnvironments::formulaFor(const PhpVersion &version)
{
    return version.text() == brewPhpAlias() ? QStringLiteral("php") : QStringLiteral("php@") + version.text();
}

FormulaName PhpEnvironments::formulaNameFor(const PhpVersion &version)
{
    return FormulaName::from(formulaFor(version)).value();
}

// Waits for the GUI thread, so `assign` may capture the caller's locals by reference and the new
// value is in place on return. `assign` runs with m_mutex held and must not call a getter that
// locks it.
void PhpEnvironments::publish(const std::function<void()> &assign, void (PhpEnvironments::*changed)())
{
    Async::onMainAndWait([&] {
        {
            // The lock ends with this block, before the signal: a directly connected slot may call
            // a getter, and QMutex is not recursive, so emitting under the lock would deadlock.
            QMutexLocker lock(&m_mutex);
            assign();
        }
        if (changed)
            // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a captured this is never null
            emit(this->*changed)();
    });
}

void PhpEnvironments::setBusy(bool busy)
{
    // The flag is atomic and isBusy() reads it without the lock; publish() is used for the signal,
    // which must follow the assignment on the GUI thread.
    publish([&] { m_isBusy = busy; }, &PhpEnvironments::isBusyChanged);
}

QList<PhpVersion> PhpEnvironments::availablePhpVersions() const
{
    QMutexLocker lock(&m_mutex);
    return m_availablePhpVersions;
}

QList<PhpVersion> PhpEnvironments::incompatiblePhpVersions() const
{
    QMutexLocker lock(&m_mutex);
    return m_incompatiblePhpVersions;
}

PhpEnvironments::Installations PhpEnvironments::cachedPhpInstallations() const
{
    QMutexLocker lock(&m_mutex);
    return m_cachedPhpInstallations;
}

std::shared_ptr<ActivePhpInstallation> PhpEnvironments::currentInstall() const
{
    QMutexLocker lock(&m_mutex);
    // The shared pointer keeps this installation alive for the reader even when another one is
    // published meanwhile.
    return m_currentInstall;
}

void PhpEnvironments::setCurrentInstall(std::shared_ptr<ActivePhpInstallation> install)
{
    publish(
        [&] {
            m_currentInstall = std::move(install);
            // Raised under the same lock as the pointer, so the two change together. Publishing
            // none counts too.
            ++m_currentInstallCount;
        },
        &PhpEnvironments::currentInstallChanged);
}

quint64 PhpEnvironments::currentInstallCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentInstallCount;
}

// Does not go through publish(), which would emit even when nothing was assigned. A read begun at
// count 4 is dropped, without a signal, when a switch has raised the count to 5 in the meantime.
bool PhpEnvironments::setCurrentInstallUnlessReplaced(quint64 count, std::shared_ptr<ActivePhpInstallation> install)
{
    bool published = false;
    Async::onMainAndWait([&] {
        {
            // Comparison, assignment and increment share one lock; released in between, another
            // publication could slip in after the comparison and be overwritten.
            QMutexLocker lock(&m_mutex);
            // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): a captured this is never null
            if (m_currentInstallCount != count)
                return;
            m_currentInstall = std::move(install);
            ++m_currentInstallCount;
        }
        published = true;
        emit currentInstallChanged();
    });
    return published;
}

std::optional<HomebrewPackage> PhpEnvironments::homebrewPackage() const
{
    QMutexLocker lock(&m_mutex);
    return m_homebrewPackage;
}

std::shared_ptr<ActivePhpInstallation> PhpEnvironments::linkedInstallation()
{
    if (!ActiveFileSystem::shared().fileExists(Paths::phpConfig()))
        return nullptr;
    return std::make_shared<ActivePhpInstallation>();
}

// The keg's own answer wins over Homebrew's: when the formula's alias says 8.4 but php-config
// reports 8.3.12, the alias becomes 8.3.
void PhpEnvironments::determinePhpAlias()
{
    // Homebrew's description and the installed php-config are read at once: neither needs the other.
    const QString phpConfig = Paths::optPath() + QStringLiteral("/php/bin/php-config");
    std::optional<HomebrewPackage> package;
    // Stays empty when the keg has no php-config, which is no error; only output that is no
    // version leads to the warning below.
    std::optional<QString> installedOutput;
    // Each task writes a variable of its own, so no lock is needed, and both are looked at only
    // after the two have ended.
    Async::together({
        [&package] { package = readPhpPackage(); },
        [&installedOutput, &phpConfig] {
            if (ActiveFileSystem::shared().fileExists(phpConfig))
                installedOutput =
                    ActiveCommand::shared()
                        .execute(phpConfig, {QStringLiteral("--version")}, CommandProtocol::Newlines::keep)
                        .trimmed();
        },
    });
    const auto aliased = package ? aliasVersion(*package) : std::nullopt;
    std::optional<QString> version = aliased ? std::optional(aliased->text()) : std::nullopt;
    if (version)
        Log::info(QStringLiteral("[BREW] On your system, the `php` formula means version ") + *version
                  + QStringLiteral("."));
    else if (package)
        Log::error(QStringLiteral("Homebrew names no major.minor alias for the `php` formula."));

    if (installedOutput) {
        try {
            // Throws before `version` is assigned, so Homebrew's answer stands when the keg's
            // cannot be parsed.
            const QString installed = VersionNumber::make(*installedOutput).shortText();
            if (version && installed != *version)
                Log::info(QStringLiteral("[BREW] An older version of `php` is actually installed (") + installed
                          + QStringLiteral(")."));
            version = installed;
        } catch (const VersionParseError &) {
            Log::warning(QStringLiteral(
                "Could not determine the actual version of the php binary; assuming Homebrew is correct."));
        }
    }

    publish([&] {
        if (package)
            m_homebrewPackage = package;
        if (version)
            setAlias(*version);
    });
}

// Narrows the listing down to supported versions, adds the plain keg, then reads one installation
// per available version. The members are replaced only at the end, so getters give the previous
// lists while the tools run.
QSet<PhpVersion> PhpEnvironments::reloadPhpVersions()
{
    const QString listing =
        ActiveShell::shared().pipe(QStringLiteral("ls ") + Paths::optPath() + QStringLiteral(" | grep php@")).out;
    // Helper scripts are asked for here, ahead of Valet's filter, so a detected version that Valet
    // does not support gets one too.
    const QSet<PhpVersion> detected = extractPhpVersions(listing.split(QLatin1Char('\n')), true, true);

    auto &valet = Valet::shared();
    const auto valetVersion = valet.version();
    // With no Valet version known, the detectable versions count as supported, and nothing
    // detected ends up in `unsupported`.
    const QSet<QString> supported = valetVersion ? Constants::valetPhpVersionSupport().value(valetVersion->major())
                                                 : Constants::detectablePhpVersions();
    QSet<PhpVersion> available;
    QSet<PhpVersion> unsupported;
    for (const auto &version : detected) {
        const bool isSupported = supported.contains(version.text());
        // Valet's limits bind only when it is installed: a version outside them then goes to
        // `unsupported` alone, but without Valet it goes into both sets.
        if (isSupported || !valet.installed())
            available.insert(version);
        if (!isSupported)
            unsupported.insert(version);
    }

    // The plain `php` keg counts even when the listing does not name it, past Valet's filter:
    // the version Homebrew's `php` means is always offered.
    const auto package = homebrewPackage();
    const auto aliased = package ? aliasVersion(*package) : std::nullopt;
    // Filled only when the alias is added below, so a non-null pointer also means that `aliased`
    // holds a value; the loop further down relies on this.
    std::shared_ptr<PhpInstallation> aliasInstallation;
    if (aliased && !available.contains(*aliased)
        && ActiveFileSystem::shared().fileExists(Paths::optPath() + QStringLiteral("/php/bin/php"))) {
        auto installation = std::make_shared<PhpInstallation>(*aliased);
        if (!installation->isMissingBinary()) {
            available.insert(*aliased);
            aliasInstallation = std::move(installation);
        }
    }

    const QList<PhpVersion> availableVersions = newestFirst(available);
    const QList<PhpVersion> incompatibleVersions = newestFirst(unsupported);
    Log::info(QStringLiteral("The PHP versions that were detected are: ")
              + describedList(PhpVersion::texts(availableVersions)));
    Log::info(QStringLiteral("The PHP versions that were unsupported are: ")
              + describedList(PhpVersion::texts(incompatibleVersions)));

    // The versions are read at the same time.
    Installations installations;
    // QMap does not allow concurrent writes, so the parallel reads take turns inserting.
    QMutex installationsMutex;
    QList<std::function<void()>> reads;
    for (const auto &version : availableVersions) {
        // This one was already read above, and reading it again would run its tools twice. The
        // insert needs no lock because no read has started yet.
        if (aliasInstallation && version == *aliased) {
            installations.insert(version.text(), aliasInstallation);
            continue;
        }
        // `version` is copied because the loop has moved on when the task runs; the rest can be
        // references, as together() ends before they go out of scope.
        reads.append([&, version] {
            // The slow reading happens before the lock is taken, so tasks wait for each other only
            // to insert.
            auto installation = std::make_shared<PhpInstallation>(version);
            QMutexLocker lock(&installationsMutex);
            installations.insert(version.text(), installation);
        });
    }
    Async::together(reads);

    publish([&] {
        m_availablePhpVersions = availableVersions;
        m_incompatiblePhpVersions = incompatibleVersions;
        m_cachedPhpInstallations = installations;
    });
    return available;
}

QSet<PhpVersion> PhpEnvironments::extractPhpVersions(const QStringList &lines, bool checkBinaries, bool generateHelpers)
{
    QSet<PhpVersion> versions;
    for (const auto &line : lines) {
        if (!line.startsWith(QLatin1String("php@")))
            continue;
        const QString text = line.split(QStringLiteral("php@")).value(1);
        // The listing is Homebrew's answer: its version is checked here, once, and only a
        // detectable one is kept.
        const auto version = PhpVersion::from(text);
        // A repeated version stops here too, before the disk is asked about its binary.
        if (!version || versions.contains(*version) || !Constants::detectablePhpVersions().contains(text))
            continue;
        if (checkBinaries
            && !ActiveFileSystem::shared().fileExists(Paths::optPath() + QStringLiteral("/php@") + text
                                                      + QStringLiteral("/bin/php")))
            continue;
        versions.insert(*version);
    }
    if (generateHelpers)
        PhpHelper::generate(versions);
    return versions;
}

QList<PhpVersion> PhpEnvironments::newestFirst(const QSet<PhpVersion> &versions)
{
    QList<PhpVersion> ordered(versions.begin(), versions.end());
    std::sort(ordered.begin(), ordered.end(), std::greater<>());
    return ordered;
}

// Looks at the published installation, not at the disk: the caller has to publish the newly linked
// PHP first, or the old version is compared.
bool PhpEnvironments::validateSwitch(const QString &version) const
{
    const auto install = currentInstall();
    if (!install) {
        Log::info(QStringLiteral("It appears as if no PHP installation is currently active."));
        return false;
    }
    // The comparison is by major.minor text: an installed 8.3.12 passes for "8.3" but not for
    // "8.3.12". A version that could not be read fails.
    if (!install->version() || install->version()->shortText() != version)
        return false;
    Log::info(QStringLiteral("Switching to version ") + version
              + QStringLiteral(" seems to have succeeded. Validation passed."));
    Log::info(QStringLiteral("Keeping track that this is the new version!"));
    // PhpGuard compares with this value; without it, the program's own switch would look like a
    // change from outside and raise the mismatch alert.
    Preferences::shared().setValue(QStringLiteral("last_global_php_version"), version);
    return true;
}
