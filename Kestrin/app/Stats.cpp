/*
 * Keeps two usage counters and a seen flag in the settings and decides from them when to ask for
 * support. The start-up raises the launch counter before evaluateSponsorPrompt reads it. That
 * method leaves at the first reason to stay silent and otherwise queues presentSponsorPrompt,
 * which checks the flag again and sets it before the alert opens.
 */
#include "app/Stats.h"

#include "QZAlert/QZAlert.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Constants.h"
#include "foundation/Log.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "platform/Workspace.h"

namespace {

const QString launchesKey = QStringLiteral("times_launched");
const QString switchesKey = QStringLiteral("times_switched_versions");
const QString seenKey = QStringLiteral("did_see_sponsor_encouragement");

// A key that was not stored yet reads as 0, so the first raise writes 1.
void raise(const QString &key)
{
    Preferences::shared().setValue(key, Preferences::shared().value(key).toInt() + 1);
}

} // namespace

int Stats::timesLaunched()
{
    return Preferences::shared().value(launchesKey).toInt();
}

int Stats::timesSwitched()
{
    return Preferences::shared().value(switchesKey).toInt();
}

bool Stats::didSeeSponsorEncouragement()
{
    return Preferences::shared().value(seenKey).toBool();
}

void Stats::incrementSuccessfulLaunchCount()
{
    raise(launchesKey);
}

void Stats::incrementSuccessfulSwitchCount()
{
    raise(switchesKey);
}

void Stats::evaluateSponsorPrompt(const QString &bundleIdentifier)
{
    if (ActiveShell::shared().isScripted()) {
        Log::info(QStringLiteral("A fake shell is in use, skipping sponsor alert."));
        return;
    }
    // Matches anywhere in the identifier, not just at its end: one containing ".developer" counts
    // as a beta build too.
    if (bundleIdentifier.contains(QLatin1String(".dev")) || bundleIdentifier.contains(QLatin1String(".eap"))) {
        Log::info(QStringLiteral("Sponsor messages never apply to beta builds."));
        return;
    }
    if (didSeeSponsorEncouragement()) {
        Log::info(QStringLiteral("Awesome, the user has already seen the sponsor message."));
        return;
    }
    const int launches = timesLaunched();
    const int switches = timesSwitched();
    // Either counter is enough by itself. With 6 launches and 39 switches nothing is shown; a 7th
    // launch or a 40th switch queues the prompt.
    if (launches > 6 || switches > 39) {
        Async::post(presentSponsorPrompt);
        return;
    }
    Log::info(QStringLiteral("It is too soon to see the sponsor message (launched %1 times, switched %2 times).")
                  .arg(launches)
                  .arg(switches));
}

void Stats::presentSponsorPrompt()
{
    // Switches that ended while a prompt was queued or on screen queued one each: one is shown.
    if (didSeeSponsorEncouragement())
        return;
    // Seen from the moment it is shown, so that no later switch queues another.
    Preferences::shared().setValue(seenKey, true);
    QZAlert alert;
    alert
        .withInformation(localized(QStringLiteral("startup.sponsor_encouragement.title")),
                         localized(QStringLiteral("startup.sponsor_encouragement.subtitle")),
                         localized(QStringLiteral("startup.sponsor_encouragement.desc")))
        .withPrimary(localized(QStringLiteral("startup.sponsor_encouragement.accept")),
                     [](QZAlertVC &vc) { vc.close(QZAlertVC::FirstButton); })
        .withSecondary(localized(QStringLiteral("startup.sponsor_encouragement.skip")),
                       [](QZAlertVC &vc) { vc.close(QZAlertVC::SecondButton); })
        .withTertiary(QString(), [](QZAlertVC &vc) {
            // The alert then ends with ThirdButton, so the check after runModal does not open a
            // second page.
            vc.close(QZAlertVC::ThirdButton);
            Workspace::shared().open(Constants::sponsorPageUrl());
        });
    // The modal call returns once a button has closed the alert, so this page opens with the alert
    // already gone. The second button opens nothing.
    if (alert.runModal() == QZAlertVC::FirstButton) {
        Log::info(QStringLiteral("The user is an absolute badass for choosing this option. Thank you."));
        Workspace::shared().open(Constants::sponsorNowPageUrl());
    }
}
