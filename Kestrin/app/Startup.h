#pragma once

#include "app/EnvironmentCheckGroup.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// The environment checks of one start-up attempt: Homebrew and PHP always, Valet's set-up when
// Valet is installed. The first failure is explained in an alert and ends the run.
class Startup
{
public:
    // Ends the program with an exit status; a test passes one that only records it.
    using ExitProcess = std::function<void(int status)>;

    // Builds the table, with the texts localized and the paths taken now.
    explicit Startup(ExitProcess exitProcess = {});
    virtual ~Startup() = default;

    QList<EnvironmentCheckGroup> groups;

    // True when every check of every group that ran has passed. Blocks: call it from a worker;
    // the alert of a failed check is shown on the GUI thread and waited for.
    virtual bool checkEnvironment();
    // GUI thread only; returns when the alert has been closed.
    void presentAlert(const EnvironmentCheck &check);
    // Whether the user ended the program from a check's alert: nothing more is shown then.
    bool quitChosen() const { return m_quitChosen; }

    // Whether `valet --version` complains that Composer detected issues in the platform.
    // Blocks: call it from a worker.
    static bool hasComposerPlatformIssues();
    // Homebrew's valet, else the one Composer installed globally; none when neither is a file.
    static std::optional<QString> valetExecutable();

    // Milliseconds with at most three decimals, at least one: 0.0004 s gives "0.4", 2 s "2000.0".
    static QString formatElapsed(double seconds);

private:
    ExitProcess m_exitProcess;
    std::atomic<bool> m_quitChosen = false;
};
