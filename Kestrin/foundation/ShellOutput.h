#pragma once

#include <QString>

// What a shell run printed, and how it ended. A run that crashed, failed to start or was
// stopped never reports status 0.
struct ShellOutput
{
    QString out;
    QString err;
    int exitCode = 0;

    bool succeeded() const { return exitCode == 0; }
};
