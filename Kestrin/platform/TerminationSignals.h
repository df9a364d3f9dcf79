#pragma once

#include <functional>

// SIGINT (Ctrl+C in a terminal) and SIGTERM (kill, the session ending) end the program the way
// its Quit item does, on the GUI thread, so that everything a normal quit tidies up (the demo's
// temporary settings, the log) is tidied up. A second signal while that runs ends the program
// at once.
class TerminationSignals
{
public:
    TerminationSignals() = delete;

    // Call once, on the GUI thread, after the application object exists.
    static void routeTo(std::function<void()> quit);
};
