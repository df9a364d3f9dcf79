#pragma once

#include <QString>

#include <functional>

// How far a Homebrew command has come: `value` from 0.0 to 1.0, where exactly 1.0 is the last
// record and means success; `title` says what the command does, `description` the current step.
struct BrewCommandProgress
{
    double value = 0;
    QString title;
    QString description;

    bool operator==(const BrewCommandProgress &) const = default;
};

// Called on any thread (the command's worker or the shell's reading thread), without waiting;
// a window hops to the GUI thread itself.
using BrewCommandProgressHandler = std::function<void(const BrewCommandProgress &progress)>;
