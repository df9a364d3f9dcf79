/*
 * Carries PHP version switches from request to report. The entry points differ in whether they
 * check availability, wait or stay silent, and they meet in queueSwitch, which marks the
 * environment busy and queues runSwitch. That performs the switch, records failures in m_switches
 * and calls the delegate on the main thread, first to settle the busy flag, then to report. The
 * report reads the marks back from m_switches, so it has to happen within the same turn. The
 * remaining methods reload the sites and look for PHP-FPM and Composer trouble.
 */
#include "app/MainMenu.h"

#include "QZAlert/QZAlert.h"
#include "app/App.h"
#include "app/LocalNotification.h"
#include "app/PhpMenuItem.h"
#include "app/Startup.h"
#include "app/Stats.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "managers/ComposerWindow.h"
#include "php/InternalSwitcher.h"
#include "php/PhpEnvironments.h"
#include "valet/Valet.h"
#include "valet/ValetAlerts.h"

#include <QLabel>
#include <QPointer>

// The busy flag and the delegate are set before the work is queued: the flag covers the time spent
// waiting for a turn, and runSwitch looks up the delegate to report to.
void MainMenu::queueSwitch(const QString &version, SwitchQueue::Silence silence, Waiting waiting)
{
    auto &environments = PhpEnvironments::shared();
    environments.setBusy(true);
    environments.setDelegate(this);
    // The controller lives as long as the program.
    auto work = [this, version] { runSwitch(version); };
    if (waiting == Waiting::untilSwitched)
        m_switches.enqueueAndWait(work, SwitchQueue::Kind::phpSwitch, silence);
    else
        m_switches.enqueue(work, SwitchQueue::Kind::phpSwitch, silence);
}

// A null sender, or one that is not a PhpMenuItem, makes the cast yield null, and nothing is
// queued.
void MainMenu::switchToPhpVersion(MenuItem *sender)
{
    if (auto *item = qobject_cast<PhpMenuItem *>(sender))
        switchToPhpVersion(item->version);
}

void MainMenu::switchToPhpVersion(const QString &version)
{
    queueSwitch(version, SwitchQueue::Silence::notifies, Waiting::no);
}

// With 8.1 and 8.3 available, a request for 7.4 ends in the alert: nothing is queued and the busy
// flag is not touched.
void MainMenu::switchToAnyPhpVersion(const QString &version, SwitchQueue::Silence silence)
{
    if (!PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions()).contains(version)) {
        onGuiThreadWhileAlive([version](MainMenu &) { presentSwitchUnavailableAlert(version); });
        return;
    }
    queueSwitch(version, silence, Waiting::no);
}

void MainMenu::presentSwitchUnavailableAlert(const QString &version)
{
    QZAlert alert;
    alert
        .withInformation(localized(QStringLiteral("alert.php_switch_unavailable.title")),
                         localized(QStringLiteral("alert.php_switch_unavailable.subtitle")).arg(version), QString())
        .withPrimary(localized(QStringLiteral("alert.php_switch_unavailable.ok")),
                     [](QZAlertVC &window) { window.close(QZAlertVC::FirstButton); });
    // The version may come from outside the program: it is shown, never rendered.
    alert.windowController().labelSubtitle->setTextFormat(Qt::PlainText);
    alert.show();
}

void MainMenu::switchToAnyPhpVersionOnMainActor(const QString &version)
{
    shared().switchToAnyPhpVersion(version, SwitchQueue::Silence::notifies);
}

void MainMenu::switchToPhpVersionAndWait(const QString &version)
{
    queueSwitch(version, SwitchQueue::Silence::notifies, Waiting::untilSwitched);
}

// A refused version returns at once with a log line and no alert, so the caller cannot tell from
// the return alone that a switch took place. During the wait the main thread must go on running
// posted steps, because runSwitch itself waits for it.
void MainMenu::switchToAnyPhpVersionAndWait(const QString &version, SwitchQueue::Silence silence)
{
    if (!PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions()).contains(version)) {
        Log::warning(QStringLiteral("This PHP version is currently unavailable, not switching!"));
        return;
    }
    queueSwitch(version, silence, Waiting::untilSwitched);
}

void MainMenu::runSwitch(const QString &version)
{
    updatePhpVersionInStatusBar();

    // Starts as false, so that a switch that throws is reported like one that had no effect.
    bool tookEffect = false;
    try {
        // Replaces the linked installation and tells whether the version is linked now.
        InternalSwitcher switcher;
        tookEffect = switcher.performSwitch(version);
        // The switcher is gone once the try block ends; the report later in this turn reads both
        // results from the queue.
        m_switches.setFailedServices(switcher.failedServices());
        m_switches.setFailedSocketLink(switcher.failedSocketLink());
    } catch (const std::exception &error) {
        Log::error(QStringLiteral("The switch to PHP ") + version + QStringLiteral(" failed: ")
                   + QString::fromUtf8(error.what()));
    }
    App::handlePhpConfigWatcher(false);

    // Comes before the delegate's calls, the first of which reads pending() to decide about the
    // busy flag.
    m_switches.finishSwitch();
    if (auto *delegate = PhpEnvironments::shared().delegate()) {
        Async::onMainAndWait([delegate] { delegate->switcherDidFinishSwitching(); });
        // Falls between the two delegate calls: the busy flag is settled before the reload starts,
        // and the report waits until the reload call has returned.
        if (Valet::shared().installed())
            reloadDomainListData();
        // Waiting keeps this turn open until the report has read the marks in m_switches, and
        // keeps the captured references valid.
        Async::onMainAndWait([&] { delegate->switcherDidCompleteSwitch(version, tookEffect); });
    }
}

// Take two switches requested in a row: the first ends with one still pending and the flag stays
// set, the second ends with none pending and clears it.
void MainMenu::switcherDidFinishSwitching()
{
    // A switch still waiting for its turn keeps the flag set.
    if (m_switches.pending() == 0)
        PhpEnvironments::shared().setBusy(false);
}

// Picks one kind of report. A switch without effect leads to an alert, with Valet also to the
// offer of a repair; a failed socket link gets an alert of its own; the rest are announced as
// done. The first two return early, so they reach neither the platform check nor the switch count.
void MainMenu::switcherDidCompleteSwitch(const QString &version, bool tookEffect)
{
    updatePhpVersionInStatusBar();
    const bool valet = Valet::shared().installed();
    if (!tookEffect) {
        if (valet)
            suggestFixMyValet(version);
        else
            reportSwitchWithoutEffect(version);
        return;
    }
    if (const auto failedLink = m_switches.failedSocketLink()) {
        reportSocketLinkFailure(version, *failedLink);
        return;
    }
    if (Preferences::isEnabled(PreferenceName::autoComposerGlobalUpdateAfterSwitch)) {
        // Composer's global update first; the notification follows however it ends.
        // The turn's marks are gone by the time the update ends: they travel with it.
        const auto silence = m_switches.isSilent() ? SwitchQueue::Silence::silent : SwitchQueue::Silence::notifies;
        const QStringList failedServices = m_switches.failedServices();
        // The update can outlast this menu; a QPointer turns null when its object is destroyed,
        // and the callback then does nothing.
        QPointer<MainMenu> self(this);
        const bool started = std::make_shared<ComposerWindow>()->updateGlobalDependencies(
            false, [self, version, silence, failedServices](bool) {
                if (self)
                    self->notifyAboutVersionChange(version, silence, failedServices);
            });
        // An update that did not start still leaves a finished switch to announce, so that happens
        // here.
        if (!started)
            notifyAboutVersionChange(version, silence, failedServices);
    } else {
        notifyAboutVersionChange(version);
    }
    if (valet)
        Async::detach(checkForPlatformIssues);
    // Silent switches do not count towards the statistics or the sponsor prompt, though the
    // platform check above has run for them too.
    if (m_switches.isSilent())
        return;
    Stats::incrementSuccessfulSwitchCount();
    Stats::evaluateSponsorPrompt();
}

// Reads the marks of the current turn, so it suits callers inside that turn. Code that runs later
// passes its own copies to the overload below.
void MainMenu::notifyAboutVersionChange(const QString &version)
{
    notifyAboutVersionChange(version,
                             m_switches.isSilent() ? SwitchQueue::Silence::silent : SwitchQueue::Silence::notifies,
                             m_switches.failedServices());
}

void MainMenu::notifyAboutVersionChange(const QString &version, SwitchQueue::Silence silence,
                                        const QStringList &failedServices)
{
    // Silence skips the PHP-FPM check below along with the notification.
    if (silence == SwitchQueue::Silence::silent)
        return;
    // A linked version whose services did not start does not serve sites: the text says so.
    const QString body = failedServices.isEmpty()
        ? localized(QStringLiteral("notification.version_changed_desc")).arg(version)
        : localized(QStringLiteral("notification.version_changed_services_failed_desc"))
              .arg(version, failedServices.join(QStringLiteral(", ")));
    LocalNotification::send(localized(QStringLiteral("notification.version_changed_title")).arg(version), body,
                            PreferenceName::notifyAboutVersionChange);
    if (!PhpEnvironments::shared().currentInstall())
        Log::error(QStringLiteral("Cannot notify about version change if PHP is unlinked"));
    else if (Valet::shared().installed())
        checkPhpFpmStatus();
    else
        Log::info(QStringLiteral("Skipping check for broken PHP-FPM version, Valet is not installed"));
}

// Goes through the domain list when its controller exists, so that the list refreshes itself, and
// straight to Valet otherwise. The flag is written on the main thread and read here only after the
// wait, so it needs no lock.
void MainMenu::reloadDomainListData()
{
    bool throughTheList = false;
    Async::onMainAndWait([&] {
        if (auto &controller = App::shared().domainListWindowController) {
            auto *list = controller->contentViewController();
            list->waitAndRun(&DomainListVC::reloadValetSites, [list] { list->refreshDomainsFromValet(); });
            throughTheList = true;
        }
    });
    if (throughTheList)
        return;
    auto &valet = Valet::shared();
    valet.loadConfiguration();
    // The configuration is read again even while Valet is busy; only the reload of the sites is
    // left out then.
    if (!valet.isBusy())
        valet.reloadSites();
}

// The version is read first and copied into the check, which therefore judges the version linked
// at this moment. Without an installation an empty optional is passed on.
void MainMenu::checkPhpFpmStatus()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    const auto version = install ? install->version() : std::nullopt;
    Async::run([version] { return Valet::shared().phpFpmConfigurationValid(version); },
               [](bool valid) {
                   if (!valid)
                       presentBrokenPhpFpmAlert();
               });
}

// Can come round again: the update button starts Composer's global update, and the callback at its
// end detaches this check once more, whether or not the update succeeded. The round ends once no
// issue is found.
void MainMenu::checkForPlatformIssues()
{
    if (!Startup::hasComposerPlatformIssues())
        return;
    Log::info(QStringLiteral("Composer platform issue(s) detected."));
    // The check runs detached, so the alert is posted instead of being shown from here.
    Async::post([] {
        QZAlert()
            .withInformation(localized(QStringLiteral("alert.global_composer_platform_issues.title")),
                             localized(QStringLiteral("alert.global_composer_platform_issues.subtitle")),
                             localized(QStringLiteral("alert.global_composer_platform_issues.desc")))
            .withPrimary(localized(QStringLiteral("alert.global_composer_platform_issues.buttons.update")),
                         [](QZAlertVC &alert) {
                             alert.close(QZAlertVC::FirstButton);
                             Log::info(QStringLiteral("The user has chosen to update global dependencies."));
                             std::make_shared<ComposerWindow>()->updateGlobalDependencies(true, [](bool succeeded) {
                                 Log::info(QStringLiteral("Dependencies updated successfully: ")
                                           + (succeeded ? QStringLiteral("true") : QStringLiteral("false")));
                                 Log::info(QStringLiteral("Re-checking for platform issue(s)..."));
                                 Async::detach(checkForPlatformIssues);
                             });
                         })
            .withTertiary(localized(QStringLiteral("alert.global_composer_platform_issues.buttons.quit")),
                          [](QZAlertVC &alert) {
                              alert.close(1);
                              App::quit();
                          })
            .show();
    });
}

// The answer is needed before going on, hence didSelectPrimary() instead of show(). Accepting does
// not repair at once: fixMyValet asks for its own confirmation and then queues the work as a
// separate turn.
void MainMenu::suggestFixMyValet(const QString &version)
{
    const bool repair = QZAlert()
                            .withInformation(localized(QStringLiteral("alert.php_switch_failed.title")).arg(version),
                                             localized(QStringLiteral("alert.php_switch_failed.info")).arg(version),
                                             localized(QStringLiteral("alert.php_switch_failed.desc")))
                            .withPrimary(localized(QStringLiteral("alert.php_switch_failed.confirm")),
                                         [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
                            .withSecondary(localized(QStringLiteral("alert.php_switch_failed.cancel")),
                                           [](QZAlertVC &alert) { alert.close(QZAlertVC::SecondButton); })
                            .didSelectPrimary();
    if (repair)
        fixMyValet();
}

// The counterpart of suggestFixMyValet when Valet is not installed: there is no repair to offer,
// so OK is the only button.
void MainMenu::reportSwitchWithoutEffect(const QString &version)
{
    QZAlert()
        .withInformation(localized(QStringLiteral("alert.php_switch_without_effect.title")).arg(version),
                         localized(QStringLiteral("alert.php_switch_without_effect.info")).arg(version), QString())
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}

void MainMenu::reportSocketLinkFailure(const QString &version, const SocketLinkFailure &failure)
{
    QZAlert alert;
    alert
        .withInformation(localized(QStringLiteral("alert.php_switch_socket_failed.title")).arg(version),
                         localized(QStringLiteral("alert.php_switch_socket_failed.info"))
                             .arg(version, failure.link, failure.socket, failure.reason),
                         localized(QStringLiteral("alert.php_switch_socket_failed.desc")))
        .withPrimary(localized(QStringLiteral("generic.ok")), [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    // The shell's words are shown, never rendered.
    alert.windowController().labelSubtitle->setTextFormat(Qt::PlainText);
    alert.show();
}
