/*
 * Runs the PHP version manager: it turns formulae into display rows and has workers do the loads
 * and the Homebrew commands while busy flags are up. Work goes through Async::run as a worker
 * function followed by one that updates status, shows alerts and emits signals. The signals carry
 * no rows; rows() builds them from m_formulae on each call. Install, update and repair share
 * runCommand(), while uninstall() has its own path because it must also check that the last
 * progress report arrived.
 */
#include "managers/PhpVersionManagerView.h"

#include "foundation/Async.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "homebrew/Brew.h"
#include "homebrew/ModifyPhpVersionCommand.h"
#include "homebrew/RemovePhpVersionCommand.h"
#include "php/PhpEnvironments.h"

#include <QPointer>

#include <atomic>
#include <optional>

namespace {

QString text(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// What a command left behind when it ended, for the GUI thread.
struct Outcome
{
    // Set only when the command threw; notActedOn is then left empty, since it is read only after
    // a run without an error.
    std::optional<BrewCommandError> error;
    QList<BrewPhpFormula> notActedOn;
};

} // namespace

PhpVersionManagerView::PhpVersionManagerView(BrewFormulaeObservable &formulae,
                                             std::shared_ptr<HandlesBrewPhpFormulae> handler, QObject *parent)
    : QObject(parent),
      m_formulae(formulae),
      m_status(true, text("phpman.busy.title"), text("phpman.busy.description.outdated")),
      m_handler(std::move(handler))
{
    // The guard is constructed when the factory is called, so each command gets its own, made as
    // the operation starts.
    makeModifyCommand = [](const QString &title, const QList<BrewPhpFormula> &installing,
                           const QList<BrewPhpFormula> &upgrading) {
        return std::make_shared<ModifyPhpVersionCommand>(title, installing, upgrading, PhpGuard());
    };
    makeRemoveCommand = [](const FormulaName &formula, const QString &version) {
        return std::make_shared<RemovePhpVersionCommand>(formula, version, PhpGuard());
    };
}

void PhpVersionManagerView::start()
{
    // The handler's runtime type picks the path: the fake one skips the delay, the version check
    // and the alerts, and refreshes only once.
    if (!dynamic_cast<FakeBrewFormulaeHandler *>(m_handler.get())) {
        initialLoad();
        return;
    }
    // Capturing the shared pointer by value keeps the handler alive for the worker even if the
    // view is destroyed meanwhile.
    Async::run(
        this, [handler = m_handler] { handler->refreshPhpVersions(false); },
        [this] {
            m_status.setBusy(false);
            emit loadFinished();
        });
}

bool PhpVersionManagerView::hasUpdates() const
{
    return !m_formulae.upgradeable().isEmpty();
}

QList<PhpVersionManagerView::Row> PhpVersionManagerView::rows() const
{
    QList<Row> rows;
    const auto formulae = m_formulae.phpVersions();
    for (int i = 0; i < formulae.size(); ++i)
        rows.append(rowFor(formulae.at(i), i));
    return rows;
}

PhpVersionManagerView::Row PhpVersionManagerView::rowFor(const BrewPhpFormula &formula, int position)
{
    Row row;
    row.name = formula.name.text();
    row.displayName = formula.displayName;
    row.prerelease = formula.prerelease;
    // The first row, position 0, stays plain and position 1 is shaded.
    row.shaded = position % 2 == 1;
    // The upgrade is tested first because a formula can have both versions set; the other order
    // would show it as merely installed.
    if (formula.upgradeVersion) {
        row.icon = QStringLiteral("arrow.up.square.fill");
        row.tint = QStringLiteral("StatusColorBlue");
    } else if (formula.installedVersion) {
        row.icon = QStringLiteral("checkmark.square.fill");
        row.tint = QStringLiteral("StatusColorGreen");
    } else {
        row.icon = QStringLiteral("square.dashed");
    }

    // A moved alias takes precedence over the version texts and also disables the install button
    // below, whatever versions are set.
    const bool aliasMovedOn = formula.hasUpgradedFormulaAlias();
    if (aliasMovedOn)
        row.versionLine = text("phpman.version.automatic_upgrade").arg(formula.shortVersion().value_or(QString()));
    else if (formula.installedVersion && formula.upgradeVersion)
        row.versionLine = text("phpman.version.has_update").arg(*formula.installedVersion, *formula.upgradeVersion);
    else if (formula.installedVersion)
        row.versionLine = text("phpman.version.installed").arg(*formula.installedVersion);
    else
        row.versionLine = text("phpman.version.available_for_installation");

    row.broken = formula.isHealthy() == false;
    row.showsRepair = row.broken;
    // Install is the exact opposite of uninstall, so a row offers one of the two and never both.
    row.showsUninstall = formula.installedVersion.has_value();
    row.showsInstall = !row.showsUninstall;
    row.installEnabled = !aliasMovedOn;
    return row;
}

void PhpVersionManagerView::initialLoad()
{
    // The version is read at once, on the calling thread; the delay below only holds back the
    // warnings and the refresh.
    const auto version = Brew::shared().version();
    if (!version) {
        // Without Homebrew's version nothing below can work; the refresh button stays usable.
        Log::warning(QStringLiteral("The PHP version manager cannot load: Homebrew's version is unknown."));
        // No worker is started on this path, so the busy flag must come down here and loadFinished
        // must still be emitted for those waiting on it.
        m_status.setBusy(false);
        presentAlert(ManagerAlert::notice(QStringLiteral("phpman.warnings.no_homebrew_version.title"),
                                          text("phpman.warnings.no_homebrew_version.desc")));
        emit loadFinished();
        return;
    }
    // The wait happens on a worker, which leaves the GUI thread free; the steps after it run in
    // the second function.
    Async::run(
        this, [delay = initialDelay] { Async::sleep(delay); },
        [this, version = *version] {
            // Major version 4 passes quietly, while 3 or 5 brings the alert. It is only a warning:
            // the load goes on either way.
            if (version.major() != 4) {
                const QString shown = version.text();
                Async::post(this, [this, shown] { presentUnsupportedAlert(shown); });
            }
            // A date that cannot be parsed skips the warning. Once the date has passed, the
            // warning appears for every major version, as the version is only put into its text.
            const auto cutOff = dateFromString(QStringLiteral("2024-11-01"));
            if (cutOff && *cutOff < Clock::now()) {
                // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a captured this is never null
                presentAlert(ManagerAlert::notice(QStringLiteral("phpman.warnings.outdated.title"),
                                                  text("phpman.warnings.outdated.desc").arg(version.text()),
                                                  Alert::Style::Warning));
            }
            Async::run(
                this,
                // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker): a captured this is never null
                [handler = m_handler] {
                    // These run one after another on the same worker. The refresh that asks for
                    // upgrades comes last, so the list ends up with that information.
                    PhpEnvironments::shared().reloadPhpVersions();
                    handler->refreshPhpVersions(false);
                    handler->refreshPhpVersions(true);
                },
                [this] {
                    // The flag comes down only after both refreshes; the alerts above do not end
                    // the load.
                    m_status.setBusy(false);
                    emit loadFinished();
                });
        });
}

void PhpVersionManagerView::presentUnsupportedAlert(const QString &version)
{
    presentAlert(ManagerAlert::notice(QStringLiteral("phpman.warnings.unsupported.title"),
                                      text("phpman.warnings.unsupported.desc").arg(version), Alert::Style::Warning));
}

void PhpVersionManagerView::reload()
{
    Async::post(this, [this] {
        // Title and description are set again because progress reports from an earlier command may
        // have replaced them.
        m_status.setBusy(true);
        m_status.setTitle(text("phpman.busy.title"));
        m_status.setDescription(text("phpman.busy.description.outdated"));
    });
    Async::run(
        this, [handler = m_handler] { handler->refreshPhpVersions(true); },
        [this] {
            m_status.setBusy(false);
            emit loadFinished();
        });
}

void PhpVersionManagerView::setBusyStatus(bool busy)
{
    // This is the flag runCommand() checks before it starts. The loads set only m_status, so they
    // do not raise it.
    PhpEnvironments::shared().setBusy(busy);
    m_status.setBusy(busy);
}

void PhpVersionManagerView::updateAll(const QList<BrewPhpFormula> &formulae)
{
    runCommand(makeModifyCommand(text("phpman.operations.updating"), {}, formulae));
}

void PhpVersionManagerView::repairAll()
{
    // Both lists are empty: a repair names no formula to install or upgrade.
    runCommand(makeModifyCommand(text("phpman.operations.repairing"), {}, {}));
}

void PhpVersionManagerView::install(const BrewPhpFormula &formula)
{
    runCommand(makeModifyCommand(text("phpman.operations.installing").arg(formula.displayName), {formula}, {}));
}

BrewCommandProgressHandler PhpVersionManagerView::progressHandler(bool clearsBothFlags)
{
    // Reports come from the command's reading thread: the view is only reached on the GUI thread.
    return [context = QPointer<QObject>(this), this, clearsBothFlags](const BrewCommandProgress &progress) {
        // The QPointer becomes null once the view is destroyed, whereas the captured this would
        // dangle; it must stay the target of the post.
        Async::post(context, [this, progress, clearsBothFlags] {
            m_status.setTitle(progress.title);
            m_status.setDescription(progress.description);
            // Only a report of exactly 1.0 counts as the end; at 0.99 the window stays busy.
            const bool finished = progress.value == 1.0;
            m_status.setBusy(!finished);
            if (!finished)
                return;
            // The list is read again after the last report. uninstall() passes true to have both
            // flags lowered once that is done; runCommand() passes false and lowers them itself.
            Async::run(
                this, [handler = m_handler] { handler->refreshPhpVersions(false); },
                [this, clearsBothFlags] {
                    if (clearsBothFlags)
                        setBusyStatus(false);
                });
        });
    };
}

void PhpVersionManagerView::runCommand(const std::shared_ptr<ModifyPhpVersionCommand> &command)
{
    // A refused operation still emits operationFinished, so a listener waiting for the end is not
    // left hanging.
    if (PhpEnvironments::shared().isBusy()) {
        presentAlert(ManagerAlert::notice(QStringLiteral("phpman.action_prevented_busy.title"),
                                          text("phpman.action_prevented_busy.desc")));
        emit operationFinished();
        return;
    }
    Async::post(this, [this] { setBusyStatus(true); });
    Async::run(
        this,
        [command, handler = m_handler, progress = progressHandler(false), context = QPointer<QObject>(this), this]() {
            // The worker touches no view state: what it learns travels in the outcome to the
            // function below.
            Outcome outcome;
            try {
                command->execute(progress);
                handler->refreshPhpVersions(false);
                outcome.notActedOn = command->notActedOn();
            } catch (const BrewCommandError &error) {
                outcome.error = error;
                // The flags are down before the list is read again.
                Async::post(context, [this] { setBusyStatus(false); });
                // The list is read again after a failure too, since the command may have changed
                // some versions before it stopped.
                handler->refreshPhpVersions(false);
            }
            return outcome;
        },
        [this](Outcome outcome) {
            // The flags are not lowered in this branch because the worker's catch block has
            // already posted that.
            if (outcome.error) {
                presentAlert(ManagerAlert::installFailure(*outcome.error));
            } else {
                setBusyStatus(false);
                // A command can end without an error and still have left formulae alone; their
                // display names are joined with commas for the warning.
                if (!outcome.notActedOn.isEmpty()) {
                    QStringList names;
                    for (const auto &formula : outcome.notActedOn)
                        names.append(formula.displayName);
                    presentAlert(ManagerAlert::notice(
                        QStringLiteral("phpman.warnings.not_acted_on.title"),
                        text("phpman.warnings.not_acted_on.desc").arg(names.join(QStringLiteral(", "))),
                        Alert::Style::Warning));
                }
            }
            emit operationFinished();
        });
}

void PhpVersionManagerView::confirmUninstall(const BrewPhpFormula &formula)
{
    // Stays empty when no PHP is linked or its version is unknown. Optionals compare by content:
    // linked 8.3.1 against installed 8.3.1 is refused, against 8.2.9 the question is asked, and
    // two empty ones count as equal.
    std::optional<QString> linked;
    if (const auto install = PhpEnvironments::shared().currentInstall(); install && install->version())
        linked = install->version()->text();
    if (linked == formula.installedVersion) {
        presentAlert(ManagerAlert::notice(QStringLiteral("phpman.uninstall_prevented.title"),
                                          text("phpman.uninstall_prevented.desc")));
        return;
    }
    // The formula is captured by value because the user answers after this call may have returned,
    // when the reference may no longer be valid.
    presentAlert(ManagerAlert::removal(text("phpman.warnings.removal.title").arg(formula.displayName),
                                       text("phpman.warnings.removal.desc").arg(formula.displayName),
                                       text("phpman.warnings.removal.button"),
                                       [context = QPointer<QObject>(this), this, formula] {
                                           Async::post(context, [this, formula] { uninstall(formula); });
                                       }));
}

void PhpVersionManagerView::uninstall(const BrewPhpFormula &formula)
{
    auto command = makeRemoveCommand(formula.name, RemovePhpVersionCommand::versionOf(formula.name.text()));
    Async::post(this, [this] { setBusyStatus(true); });
    // Shared by the progress callback, which sets it off the GUI thread, and the final function,
    // which reads it. Both can outlive this call, hence the shared pointer, and the atomic makes
    // the access across threads well defined.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto progress = [inner = progressHandler(true), finished](const BrewCommandProgress &report) {
        if (report.value == 1.0)
            *finished = true;
        // The flag is set before the report is passed on, so it does not depend on the posted GUI
        // work having run.
        inner(report);
    };
    // Only text for the failure alert; it is not run here.
    const QString manual = QStringLiteral("brew uninstall ") + formula.name.text() + QStringLiteral(" --force");
    Async::run(
        this,
        [command, progress]() -> std::optional<QString> {
            // An empty result means just that the command returned without throwing; whether the
            // removal completed is what the finished flag tells.
            try {
                command->execute(progress);
                return std::nullopt;
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
        },
        [this, finished, manual](const std::optional<QString> &error) {
            // A removal that ended without its last report did not finish either: the flags
            // come down and the user is told how to finish it by hand.
            if (error || !*finished) {
                if (!error)
                    Log::warning(QStringLiteral("The removal ended without completing; nothing tells it succeeded."));
                setBusyStatus(false);
                presentAlert(ManagerAlert::notice(QStringLiteral("phpman.failures.uninstall.title"),
                                                  text("phpman.failures.uninstall.desc").arg(manual)));
            }
            // Emitted after success and failure alike. After a success the flags may still be up,
            // because the progress handler lowers them only when its own refresh has ended.
            emit operationFinished();
        });
}
