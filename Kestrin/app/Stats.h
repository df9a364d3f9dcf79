#pragma once

#include "app/App.h"

#include <QString>

// The usage counters in the settings, and the one-time prompt asking the user to support the
// project, which they decide on. The prompt gates nothing.
class Stats
{
public:
    Stats() = delete;

    static int timesLaunched();
    static int timesSwitched();
    static bool didSeeSponsorEncouragement();

    // Raised once per start-up.
    static void incrementSuccessfulLaunchCount();
    // Raised after a switch that took effect and was not silent.
    static void incrementSuccessfulSwitchCount();

    // GUI thread. Shows the prompt, in a step of its own, from the 7th launch or the 40th switch
    // on, unless a scripted shell is in use, the build is a development or early-access one, or
    // the prompt has been seen.
    static void evaluateSponsorPrompt(const QString &bundleIdentifier = App::bundleIdentifier());
    // GUI thread. Marks the prompt seen as it shows it, whatever the user then chooses; shows
    // nothing once it has been seen.
    static void presentSponsorPrompt();
};
