#pragma once

#include "foundation/CommandProtocol.h"

#include <memory>

// Holds the program-wide command runner. A test or a fake-environment set-up puts a double in place.
class ActiveCommand
{
public:
    static CommandProtocol &shared();
    static void set(std::shared_ptr<CommandProtocol> command);
    static void reset();
};
