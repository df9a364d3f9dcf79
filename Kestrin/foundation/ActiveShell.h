#pragma once

#include "foundation/ShellProtocol.h"

#include <memory>

// Holds the program-wide shell. A test or a fake-environment set-up puts a double in place.
class ActiveShell
{
public:
    static ShellProtocol &shared();
    static void set(std::shared_ptr<ShellProtocol> shell);
    // Drops the current shell; the next use creates the real one again.
    static void reset();

    template <typename T> static T *sharedAs() { return dynamic_cast<T *>(&shared()); }
};
