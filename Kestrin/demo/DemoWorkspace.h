#pragma once

#include "platform/Workspace.h"

#include <memory>

// The desktop while the demo runs. A file or folder opens where the real disk has it (the demo's
// home, which the made-up disk keeps in step); one that only the made-up machine holds (Homebrew's
// prefix) gets a notice that says so, never a file manager on a missing path. No other program is
// started from it: an update can never replace the real program.
class DemoWorkspace : public Workspace
{
public:
    explicit DemoWorkspace(std::shared_ptr<Workspace> system);

    QStringList runningApplicationIdentifiers() override;
    void open(const QUrl &url) override;
    void reveal(const QString &path) override;
    void openTerminal(const QString &path) override;
    void openWithApplication(const QString &name, const QStringList &candidates, const QString &path) override;
    bool hasApplication(const QString &name, const QStringList &candidates) override;
    bool launch(const QString &program, const QStringList &arguments) override;

private:
    // Whether the path is on the real disk; when it is not, the notice is shown.
    static bool onDisk(const QString &path);

    std::shared_ptr<Workspace> m_system;
};
