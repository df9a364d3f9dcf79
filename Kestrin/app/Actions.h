#pragma once

// Maintenance operations on the web stack's Homebrew services. They keep no state and show
// nothing: callers tell the user. The service commands block; call them from a worker.
class Actions
{
public:
    Actions() = delete;

    // The output is dropped: a failure shows only in the next status reload.
    static void restartNginx();
};
