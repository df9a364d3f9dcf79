#include "php/InternalSwitcher.h"

#include "foundation/Async.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/ActiveShell.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "foundation/VersionNumber.h"
#include "php/ExpectedConfigurationFile.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"
#include "valet/Valet.h"
#include "valet/ValetSite.h"

#include <QMutex>

#include <functional>
#include <memory>

namespace {

// Versions go into command lines: only major.minor digits do.
bool acceptable(const QString &version)
{
    if (VersionNumber::isMajorMinorText(version))
        return true;
    Log::error(QStringLiteral("Not a PHP version, no command is run for it: ") + version);
    return false;
}

bool valetIsolatesSites() { return Valet::shared().features().contains(Valet::FeatureFlag::isolatedSites); }

} // namespace

bool InternalSwitcher::performSwitch(const QString &version)
{
    if (!acceptable(version))
        return false;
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
            finished.append(each);
        });
    }
    Async::together(unlinks);
    Log::info(QStringLiteral("These versions have been unlinked: ") + describedList(finished));

    Log::info(QStringLiteral("Linking the new version ") + version + QStringLiteral("!"));
    const bool valet = Valet::shared().installed();
    // Only the unlinks come before the link; a service starts from its keg, not from the links,
    // so the link and every start run at the same time, once each version's files are in order.
    QList<std::function<void()>> starts;
    for (const auto &each : start) {
        if (valet) {
            Log::info(QStringLiteral("Ensuring that the Valet configuration is valid..."));
            ExpectedConfigurationFile::disableDefaultWwwConf(each);
            ExpectedConfigurationFile::checkAndFix(ExpectedConfigurationFile::list(each), each);
        }
        const bool primary = each == version;
        starts.append([this, each, primary] {
            Log::info(QStringLiteral("Will start PHP ") + each + QStringLiteral("... (primary: ")
                      + (primary ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
            linkAndStart(each, primary);
        });
    }
    Async::together(starts);

    // nginx follows the started services; the linked PHP, read meanwhile, only follows the link.
    std::shared_ptr<ActivePhpInstallation> linked;
    QList<std::function<void()>> last{[&linked] { linked = PhpEnvironments::linkedInstallation(); }};
    if (valet) {
        last.append([] {
            Log::info(QStringLiteral("Restarting nginx, just to be sure!"));
            brew(QStringLiteral("services restart nginx"), true);
        });
    }
    Async::together(last);
    Log::info(QStringLiteral("The new version(s) have been linked!"));

    // The commands' outcomes were not looked at, so the linked PHP tells whether it worked.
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
    for (const auto &site : Valet::shared().sites()) {
        if (site->isolatedPhpVersion)
            versions.insert(site->isolatedPhpVersion->versionNumber().shortText());
    }
    return versions;
}

void InternalSwitcher::unlinkAndStop(const QString &version) const
{
    if (!acceptable(version))
        return;
    const QString formula = PhpEnvironments::formulaFor(version);
    const bool valet = Valet::shared().installed();
    // The service stops from its keg: it does not wait for the unlink.
    QList<std::function<void()>> steps{[formula] { brew(QStringLiteral("unlink ") + shellQuote(formula), false); }};
    if (valet)
        steps.append([formula] { brew(QStringLiteral("services stop ") + shellQuote(formula), true); });
    Async::together(steps);
    if (valet)
        Log::info(QStringLiteral("Unlinked and stopped services for ") + formula);
    else
        Log::info(QStringLiteral("Unlinked ") + formula);
}

void InternalSwitcher::linkAndStart(const QString &version, bool primary) const
{
    if (!acceptable(version))
        return;
    const QString formula = PhpEnvironments::formulaFor(version);
    QList<std::function<void()>> steps;
    if (primary) {
        Log::info(formula + QStringLiteral(" is the primary formula, linking..."));
        steps.append([formula] { brew(QStringLiteral("link ") + shellQuote(formula) + QStringLiteral(" --overwrite --force"), false); });
    } else {
        Log::info(formula + QStringLiteral(" is an isolated PHP version, not linking!"));
    }
    if (Valet::shared().installed()) {
        // The service starts from its keg and the socket link may point at a socket still to
        // come: neither waits for the link.
        steps.append([formula] { brew(QStringLiteral("services start ") + shellQuote(formula), true); });
        if (primary && valetIsolatesSites()) {
            steps.append([version] {
                const QString socket = QStringLiteral("valet") + QString(version).remove(QLatin1Char('.')) + QStringLiteral(".sock");
                const QString folder = Paths::homePath() + QStringLiteral("/.config/valet/");
                ActiveShell::shared().quiet(QStringLiteral("ln -sF ") + shellQuote(folder + socket) + QLatin1Char(' ')
                                            + shellQuote(folder + QStringLiteral("valet.sock")));
                Log::info(QStringLiteral("Symlinked new socket version (") + socket + QStringLiteral(" \u2192 valet.sock)."));
            });
        }
    }
    Async::together(steps);
}
