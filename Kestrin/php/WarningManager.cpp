/*
 * Runs a fixed list of checks and publishes the warnings whose check found a problem.
 * checkEnvironment() lets one evaluation in at a time, has evaluate() run the commands on the
 * calling thread, and the result goes through publish(), which swaps the list in on the GUI thread
 * and signals it. A second mutex guards the list itself, so that warnings() can copy it during a
 * long evaluation. The file check leaves its findings in PhpConfigChecker, where the warning's
 * text reads them later.
 */
#include "php/WarningManager.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringExtension.h"
#include "php/PhpConfigChecker.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {

bool runsUnderRosetta()
{
    // sysctl prints 1 for a translated process and 0 for a native one; where the name is unknown
    // the output holds no 1, so the check answers false.
    return ActiveShell::shared().pipe(QStringLiteral("sysctl -n sysctl.proc_translated")).out.trimmed()
        == QLatin1String("1");
}

// The helper scripts can then neither be found on the PATH nor linked into /usr/local/bin.
bool helpersAreUnreachable()
{
    if (ActiveShell::shared().PATH().contains(Paths::homePath() + QStringLiteral("/.config/kestrin/bin")))
        return false;
    return !ActiveFileSystem::shared().isWriteableFile(QStringLiteral("/usr/local/bin/"));
}

bool configurationFilesAreMissing()
{
    auto &checker = PhpConfigChecker::shared();
    // Has to run before missing() is read, here and when the warning's text is made.
    checker.check();
    return !checker.missing().isEmpty();
}

QList<Warning> builtInWarnings()
{
    return {
        Warning(
            runsUnderRosetta, QStringLiteral("Running Kestrin with Rosetta on M1"),
            QStringLiteral("warnings.arm_compatibility.title"),
            [] { return QStringList{QStringLiteral("warnings.arm_compatibility.description")}; },
            Constants::appleSiliconWikiUrl().toString()),
        Warning(
            helpersAreUnreachable, QStringLiteral("Helpers cannot be symlinked and not in PATH"),
            QStringLiteral("warnings.helper_permissions.title"),
            [] {
                return QStringList{QStringLiteral("warnings.helper_permissions.description"),
                                   QStringLiteral("warnings.helper_permissions.unavailable"),
                                   QStringLiteral("warnings.helper_permissions.symlink")};
            },
            Constants::helperBinariesWikiUrl().toString()),
        Warning(
            configurationFilesAreMissing, QStringLiteral("Your PHP installation is missing configuration files"),
            QStringLiteral("warnings.files_missing.title"),
            [] {
                // Worked out when the warning is shown, so it lists what the checker holds by
                // then. The separator stands between the names only, so it puts no bullet before
                // the first.
                return QStringList{localized(QStringLiteral("warnings.files_missing.description"))
                                       .arg(PhpConfigChecker::shared().missing().join(QStringLiteral("\n• ")))};
            },
            std::nullopt),
    };
}

} // namespace

WarningManager::WarningManager() : m_evaluations(builtInWarnings())
{
    // Made on whichever thread asks first; its signals belong to the GUI thread.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

WarningManager &WarningManager::shared()
{
    // Never released: background evaluations may still reach it while the program ends.
    static WarningManager *manager = new WarningManager;
    return *manager;
}

QList<Warning> WarningManager::warnings() const
{
    QMutexLocker lock(&m_mutex);
    return m_warnings;
}

void WarningManager::publish(const QList<Warning> &warnings)
{
    // Queued, not awaited: the GUI thread may be waiting for the pool to finish.
    auto assign = [this, warnings] {
        {
            // Unlocked before the signal, because a directly connected slot may call warnings(),
            // which takes the same mutex.
            QMutexLocker lock(&m_mutex);
            m_warnings = warnings;
        }
        emit warningsChanged();
    };
    if (Async::isMainThread())
        assign();
    else
        Async::post(assign);
}

void WarningManager::checkEnvironment()
{
    // One evaluation at a time, so each publishes a list of its own.
    QMutexLocker turn(&m_evaluationMutex);
    // Being set is enough, even to an empty value. The built-in warnings are then all published
    // without running their commands.
    if (qEnvironmentVariableIsSet("EXTREME_DOCTOR_MODE")) {
        publish(m_evaluations);
        return;
    }
    evaluate();
    auto finished = [this] { emit evaluationFinished(); };
    if (Async::isMainThread())
        finished();
    else
        Async::post(finished);
}

void WarningManager::evaluate()
{
    // Gathered in a list of its own, so readers keep the previous warnings until the last command
    // has run.
    QList<Warning> found;
    for (const auto &warning : m_evaluations) {
        if (warning.command()) {
            Log::info(QStringLiteral("[DOCTOR] ") + warning.name + QStringLiteral(" (!)"));
            found.append(warning);
        }
    }
    publish(found);
}

void WarningManager::checkEnvironmentInBackground()
{
    Async::detach([] { WarningManager::shared().checkEnvironment(); });
}
