#pragma once

#include "demo/DemoAnswer.h"

#include <QStringList>

#include <optional>

// The sed of a made-up machine, on the active file system: "sed -i ... 's/^<line>$/<line>/g'
// <file>", as the program builds it to switch one whole line, replaces every line equal to the
// first by the second.
struct DemoSed
{
    // The words of one sed command; none for another expression.
    static std::optional<DemoAnswer> run(const QStringList &words);
};
