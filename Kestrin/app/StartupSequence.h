#pragma once

// The steps of a start-up after its environment checks (Startup) passed: loads the Homebrew, PHP
// and Valet state and warns about what it finds, counts the launch, lets the PHP guard compare
// the linked version, clears the busy flag and logs that the program is ready.
class StartupSequence
{
public:
    StartupSequence() = delete;

    // Blocks: call it from a worker (tests call it directly).
    static void run();
    // Raises the launch counter; the first launch shows the onboarding, later ones check for
    // updates.
    static void registerLaunch();
};
