/*
 * Repairs the Valet set-up after a confirmation and reports how it went. The menu action checks
 * that the alias version is available, asks the user, then puts the repair on the same queue as
 * the version switches. The queued work gathers its problems as text and hands them to the GUI
 * thread, where the closing alert is shown. The version linked at the start travels along by
 * value, so that the alert can offer to go back to it.
 */
#include "app/MainMenu.h"

#include "QZAlert/QZAlert.h"
#include "app/ValetRepair.h"
#include "foundation/Constants.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "php/PhpEnvironments.h"
#include "platform/Workspace.h"

void MainMenu::fixMyValet(MenuItem *)
{
    auto &environments = PhpEnvironments::shared();
    // Read before the repair changes what is linked. It stays empty when nothing is linked or the
    // version could not be read, and the closing alert then offers no way back.
    std::optional<QString> previous;
    if (const auto install = environments.currentInstall(); install && install->version())
        previous = install->version()->shortText();

    const QString alias = PhpEnvironments::brewPhpAlias();
    // Without the alias version the action ends here, before anything is asked or queued.
    if (!PhpVersion::texts(environments.availablePhpVersions()).contains(alias)) {
        QZAlert()
            .withInformation(localized(QStringLiteral("alert.php_formula_missing.title")),
                             localized(QStringLiteral("alert.php_formula_missing.info")), QString())
            .withPrimary(localized(QStringLiteral("generic.ok")),
                         [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
            .show();
        return;
    }

    const bool confirmed =
        QZAlert()
            .withInformation(localized(QStringLiteral("alert.fix_my_valet.title")),
                             localized(QStringLiteral("alert.fix_my_valet.info")).arg(alias), QString())
            .withPrimary(localized(QStringLiteral("alert.fix_my_valet.ok")),
                         [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
            .withSecondary(localized(QStringLiteral("alert.fix_my_valet.cancel")),
                           [](QZAlertVC &alert) { alert.close(QZAlertVC::SecondButton); })
            .didSelectPrimary();
    if (!confirmed) {
        Log::info(QStringLiteral("The user has chosen to abort Fix My Valet"));
        return;
    }

    // The repair takes its turn like a switch, without the busy flag or a notification.
    m_switches.enqueue(
        [this, previous, alias] {
            // The done alert says what did not succeed.
            QStringList problems;
            // A std::exception becomes one more problem line, so the closing alert appears whether
            // the repair returns or throws one.
            try {
                const auto outcome = ValetRepair::fixMyValet();
                // The three checks are independent of each other: one repair can add up to three
                // lines.
                if (!outcome.linked)
                    problems.append(localized(QStringLiteral("alert.fix_my_valet_failed.not_linked")).arg(alias));
                if (!outcome.failedServices.isEmpty())
                    problems.append(localized(QStringLiteral("alert.fix_my_valet_failed.services"))
                                        .arg(outcome.failedServices.join(QStringLiteral(", "))));
                if (const auto &link = outcome.failedSocketLink)
                    problems.append(localized(QStringLiteral("alert.fix_my_valet_failed.socket"))
                                        .arg(link->link, link->socket, link->reason));
            } catch (const std::exception &error) {
                Log::error(QString::fromUtf8(error.what()));
                problems.append(QString::fromUtf8(error.what()));
            }
            // The posted step holds copies, because it can run after this work and its locals are
            // gone.
            onGuiThreadWhileAlive(
                [previous, alias, problems](MainMenu &menu) { menu.presentFixMyValetDone(previous, alias, problems); });
        },
        SwitchQueue::Kind::other);
}

void MainMenu::presentFixMyValetDone(const std::optional<QString> &previous, const QString &alias,
                                     const QStringList &problems)
{
    QZAlert alert;
    if (problems.isEmpty())
        alert.withInformation(localized(QStringLiteral("alert.fix_my_valet_done.title")),
                              localized(QStringLiteral("alert.fix_my_valet_done.subtitle")),
                              localized(QStringLiteral("alert.fix_my_valet_done.desc")));
    else
        alert.withInformation(localized(QStringLiteral("alert.fix_my_valet_failed.title")),
                              problems.join(QLatin1Char('\n')),
                              localized(QStringLiteral("alert.fix_my_valet_failed.desc")));
    // With 8.3 linked before and an alias of 8.4, the buttons offer to switch back to 8.3 or to
    // stay on 8.4. With 8.4 linked before, or no known version, there is nothing to go back to and
    // OK is enough.
    if (!previous || *previous == alias) {
        alert.withPrimary(localized(QStringLiteral("generic.ok")),
                          [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); });
    } else {
        const QString &version = *previous;
        alert
            .withPrimary(localized(QStringLiteral("alert.fix_my_valet_done.switch_back")).arg(version),
                         [this, version](QZAlertVC &vc) {
                             // The alert closes first; the switch then only joins the queue, so
                             // this handler does not wait for it.
                             vc.close(QZAlertVC::FirstButton);
                             switchToPhpVersion(version);
                         })
            .withSecondary(localized(QStringLiteral("alert.fix_my_valet_done.stay")).arg(alias),
                           [](QZAlertVC &vc) { vc.close(QZAlertVC::SecondButton); })
            .withTertiary(QString(), [](QZAlertVC &) { Workspace::shared().open(Constants::faqPageUrl()); });
    }
    alert.show();
}
