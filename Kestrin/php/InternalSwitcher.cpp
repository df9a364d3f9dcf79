#include "php/InternalSwitcher.h"

#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/ActiveShell.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "php/ExpectedConfigurationFile.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"
#include "valet/Valet.h"
#include "valet/ValetSite.h"

#include <QMutex>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Versions go into command lines: only major.minor digits do.
std::optional<PhpVersion> checked(const QString &version)
{
    auto checkedVersion = PhpVersion::from(version);
    if (!checkedVersion)
        Log::error(QStringLiteral("Not a PHP version, no command is run for it: ") + version);
    return checkedVersion;
}

bool valetIsolatesSites()
{
    return Valet::shared().features().contains(Valet::FeatureFlag::isolatedSites);
}

// Runs a Homebrew command of the switch and logs it when it fails; tells whether it succeeded.
bool switchStep(const QString &arguments, Privileges privileges)
{
    const auto output = brew(arguments, privileges);
    if (!output.succeeded())
        Log::warning(QStringLiteral("`brew %1` failed (exit status %2): %3")
                         .arg(arguments)
                         .arg(output.exitCode)
                         .arg(output.err.trimmed()));
    return output.succeeded();
}

} // namespace

bool InternalSwitcher::performSwitch(const QString &version)
{
    const auto checkedVersion = checked(version);
    if (!checkedVersion)
        return false;
    {
        QMutexLocker lock(&m_failedMutex);
        m_failedServices.clear();
        m_failedSocketLink.reset();
    }
    Log::info(QStringLiteral("Switching to ") + version + QStringLiteral(", unlinking all versions..."));
    const QSet<QString> start = versionsToStart(version);

    // Every version at once; each reports itself when its unlink and stop are done.
    QMutex finishedMutex;
    QStringList finished;
    QList<std::function<void()>> unlinks;
    for (const auto &each : PhpEnvironments::shared().availablePhpVersions()) {
        unlinks.append([&, each] {
            unlinkAndStop(each);
            QMutexLocker lock(&finishedMutex);
            finished.append(each.text());
        });
    }
    Async::together(unlinks);
    Log::info(QStringLiteral("These versions have been unlinked: ") + describedList(finished));

    Log::info(QStringLiteral("Linking the new version ") + version + QStringLiteral("!"));
    const bool valet = Valet::shared().installed();
    // Only the unlinks come before the link; a service starts from its keg, not from the links,
    // and nginx finds the PHP socket when a request comes, not when it restarts: the link, every
    // start and nginx's restart run at the same time, once each version's files are in order.
    QList<std::function<void()>> starts;
    for (const auto &text : start) {
        // A site's isolated version enters here, from Valet's answer.
        const auto each = checked(text);
        if (!each)
            continue;
        if (valet) {
            Log::info(QStringLiteral("Ensuring that the Valet configuration is valid..."));
            ExpectedConfigurationFile::disableDefaultWwwConf(*each);
            ExpectedConfigurationFile::checkAndFix(ExpectedConfigurationFile::list(*each), *each);
        }
        const bool primary = *each == *checkedVersion;
        starts.append([this, each = *each, primary] {
            Log::info(QStringLiteral("Will start PHP ") + each.text() + QStringLiteral("... (primary: ")
                      + (primary ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
            linkAndStart(each, primary);
        });
    }
    if (valet) {
        starts.append([this] {
            Log::info(QStringLiteral("Restarting nginx, just to be sure!"));
            if (!switchStep(QStringLiteral("services restart nginx"), Privileges::administrator))
                serviceFailed(QStringLiteral("nginx"));
        });
    }
    Async::together(starts);
    Log::info(QStringLiteral("The new version(s) have been linked!"));

    // The linked PHP follows the link.
    auto linked = PhpEnvironments::linkedInstallation();

    // The linked PHP tells whether the link worked.
    auto &environments = PhpEnvironments::shared();
    environments.setCurrentInstall(std::move(linked));
    const bool tookEffect = environments.validateSwitch(version);
    if (!tookEffect)
        Log::warning(QStringLiteral("The switch to PHP ") + version + QStringLiteral(" did not take effect."));
    return tookEffect;
}

QSet<QString> InternalSwitcher::versionsToStart(const QString &primary) const
{
    QSet<QString> versions{primary};
    if (!valetIsolatesSites())
        return versions;
    const QStringList installed = PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions());
    // A site read before its version was removed still names it; that service cannot start.
    QSet<QString> missing;
    for (const auto &site : Valet::shared().sites()) {
        if (!site->isolatedPhpVersion)
            continue;
        const QString version = site->isolatedPhpVersion->versionNumber().shortText();
        if (installed.contains(version))
            versions.insert(version);
        else if (!missing.contains(version)) {
            missing.insert(version);
            Log::warning(
                QStringLiteral("PHP ") + version
                + QStringLiteral(" is not installed: its service is not started for the sites isolated to it."));
        }
    }
    return versions;
}

void InternalSwitcher::unlinkAndStop(const PhpVersion &version) const
{
    const QString formula = PhpEnvironments::formulaFor(version);
    const bool valet = Valet::shared().installed();
    // The service stops from its keg: it does not wait for the unlink. A version that was not
    // linked or whose service was not running fails here harmlessly.
    QList<std::function<void()>> steps{
        [formula] { switchStep(QStringLiteral("unlink ") + shellQuote(formula), Privileges::user); }};
    if (valet)
        steps.append([formula] {
            switchStep(QStringLiteral("services stop ") + shellQuote(formula), Privileges::administrator);
        });
    Async::together(steps);
    if (valet)
        Log::info(QStringLiteral("Unlinked and stopped services for ") + formula);
    else
        Log::info(QStringLiteral("Unlinked ") + formula);
}

void InternalSwitcher::linkAndStart(const PhpVersion &version, bool primary) const
{
    const QString formula = PhpEnvironments::formulaFor(version);
    QList<std::function<void()>> steps;
    if (primary) {
        Log::info(formula + QStringLiteral(" is the primary formula, linking..."));
        // Whether the link took effect is judged by the linked PHP afterwards.
        steps.append([formula] {
            switchStep(QStringLiteral("link ") + shellQuote(formula) + QStringLiteral(" --overwrite --force"),
                       Privileges::user);
        });
    } else {
        Log::info(formula + QStringLiteral(" is an isolated PHP version, not linking!"));
    }
    if (Valet::shared().installed()) {
        // The service starts from its keg and the socket link may point at a socket still to
        // come: neither waits for the link.
        steps.append([this, formula] {
            if (!switchStep(QStringLiteral("services start ") + shellQuote(formula), Privileges::administrator))
                serviceFailed(formula);
        });
        if (primary && valetIsolatesSites()) {
            steps.append([this, version] {
                const QString socket = QStringLiteral("valet") + QString(version.text()).remove(QLatin1Char('.'))
                    + QStringLiteral(".sock");
                const QString folder = Paths::homePath() + QStringLiteral("/.config/valet/");
                const QString link = folder + QStringLiteral("valet.sock");
                // Valet's web server follows this link: where it stays on the old socket, the
                // sites keep the old version whatever is linked.
                const auto output = ActiveShell::shared().pipe(QStringLiteral("ln -sF ") + shellQuote(folder + socket)
                                                               + QLatin1Char(' ') + shellQuote(link));
                if (!output.succeeded()) {
                    const QString reason = output.err.trimmed().isEmpty()
                        ? QStringLiteral("exit status %1").arg(output.exitCode)
                        : output.err.trimmed();
                    Log::warning(QStringLiteral("Could not point ") + link + QStringLiteral(" at ") + socket
                                 + QStringLiteral(": ") + reason);
                    QMutexLocker lock(&m_failedMutex);
                    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a captured this is never null
                    m_failedSocketLink = SocketLinkFailure{link, socket, reason};
                    return;
                }
                Log::info(QStringLiteral("Symlinked new socket version (") + socket
                          + QStringLiteral(" \u2192 valet.sock)."));
            });
        }
    }
    Async::together(steps);
}

QStringList InternalSwitcher::failedServices() const
{
    QMutexLocker lock(&m_failedMutex);
    return m_failedServices;
}

std::optional<SocketLinkFailure> InternalSwitcher::failedSocketLink() const
{
    QMutexLocker lock(&m_failedMutex);
    return m_failedSocketLink;
}

void InternalSwitcher::serviceFailed(const QString &formula) const
{
    QMutexLocker lock(&m_failedMutex);
    if (!m_failedServices.contains(formula))
        m_failedServices.append(formula);
}
