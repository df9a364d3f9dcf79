#pragma once

#include <QString>

#include <functional>

// One test of the local set-up that the start-up runs, with the alert that explains its failure.
struct EnvironmentCheck
{
    // True means the check failed. Blocks: runs on a worker.
    std::function<bool()> command;
    // Used in the log lines.
    QString name;
    QString titleText;
    QString subtitleText;
    QString descriptionText;
    // The alert's only button when the check requires a restart.
    QString buttonText;
    // The alert's button ends the program.
    bool requiresAppRestart = false;
};
