#pragma once

#include "valet/DomainScanner.h"

#include <memory>

// Holds the program-wide domain scanner: the one over the real disk, unless marketing mode put
// the demonstration scanner in its place.
class ValetScanner
{
public:
    static std::shared_ptr<DomainScanner> active();
    static void setActive(std::shared_ptr<DomainScanner> scanner);
    // Back to the scanner over the real disk (tests).
    static void reset();
};
