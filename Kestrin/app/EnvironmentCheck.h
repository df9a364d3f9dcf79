#pragma once

#include <QString>

#include <functional>

// One test of the local set-up that the start-up runs, with the alert that explains its failure.
struct EnvironmentCheck
{
    // The check's judgement at its turn: true means the check failed. It stores what the check
    // stores (Valet's version, say), so it runs only when every earlier check has passed.
    using Verdict = std::function<bool()>;

    // When the command may run.
    enum class Turn {
        // Ahead, together with the other checks' commands: it only reads, and what it reads does
        // not depend on an earlier check having run or passed.
        ahead,
        // At the check's turn, after every earlier check has passed.
        own,
    };

    // Looks at the set-up and answers the verdict. Blocks: runs on a worker.
    std::function<Verdict()> command;
    // Used in the log lines.
    QString name;
    QString titleText;
    QString subtitleText;
    QString descriptionText;
    // The alert's only button when the check requires a restart.
    QString buttonText;
    // The alert's button ends the program.
    bool requiresAppRestart = false;
    Turn turn = Turn::own;
};
