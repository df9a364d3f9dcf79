#pragma once

#include <QDateTime>

#include <optional>

// The current moment for everything that compares with a date, so that a test can fix it.
class Clock
{
public:
    Clock() = delete;

    // The fixed moment when a test set one, else the system's.
    static QDateTime now();
    // Tests only: fixes the moment until reset().
    static void set(const QDateTime &moment);
    static void reset();
};
