#pragma once

#include "foundation/TestableConfiguration.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CommandProtocol;
class DemoFileSystem;
class ShellProtocol;
class Workspace;

// The made-up machine the program can run on instead of the real one: Homebrew with PHP 8.1,
// 8.2 and 8.3 (8.3 linked) and Valet 4 with a few sites, shipped with the program. While it is
// in place the settings live in a temporary folder, which is also the machine's home, never in
// the user's; the home is a real folder there as well, kept in step with the made-up disk, and
// Qt's and the desktop's own folders (XDG_CONFIG_HOME and its kin) point into it. Administrator
// scripts run on the made-up machine, the update check reaches its release server, and a folder
// only the made-up machine has is never opened on the real disk.
//
// The machine follows its own commands: on top of the scripted shell and command runner of its
// document sit Homebrew (`DemoHomebrew`) and Valet (`DemoValet`), whose commands change the
// state and the made-up disk as they change a real machine, and the lines whose answer depends
// on that state are answered from it. The others keep the document's scripted answer.
class DemoMachine
{
public:
    // Whether the program was started with "--demo".
    static bool requested(const QStringList &arguments);

    // The document of the machine shipped with the program.
    static TestableConfiguration bundledDocument();

    // Installs the machine's shell, file system, command runner, administrator runner and
    // workspace, and points the settings store and the XDG folders at its temporary folder. Call it before anything
    // reads the machine or the settings. A changed document (a site less, no Valet) gives a variant of the machine that
    // follows its commands the same way.
    DemoMachine();
    explicit DemoMachine(const TestableConfiguration &document);
    // Puts the real machine's runners and the environment back.
    ~DemoMachine();

    // The shell and command runner it installed, for a caller that puts a layer of its own on
    // top of them (the benchmark's delays).
    std::shared_ptr<ShellProtocol> shell() const;
    std::shared_ptr<CommandProtocol> command() const;

    QString settingsFile() const;
    // The temporary folder, which is also the machine's home.
    QString folder() const { return m_settingsFolder.path(); }
    // Called with each path of the made-up disk that changed, after the change, on the thread
    // that changed it: the program reacts as its watchers react on a real machine.
    void announceChangesTo(std::function<void(const QString &path)> handler);
    // Removes the temporary folder now, for a process that ends without destroying the machine.
    void removeFolder();

    // The formula of the keg linked now ("php", "php@8.2"); empty while none is.
    QString linkedFormula() const;
    // Whether Homebrew runs the service of this formula now.
    bool serviceRuns(const QString &formula) const;

    struct State;

    // Points XDG_CONFIG_HOME into the temporary folder too; done by the constructor where the
    // application object exists, else to be called once it does (once; later calls change nothing).
    void sealConfigurationFolder();

private:
    void sealEnvironment();
    // Points the variable at this folder of the temporary folder, keeping its value for the end.
    void pointInside(const char *name, const QString &relative);

    QTemporaryDir m_settingsFolder;
    QList<std::pair<const char *, std::optional<QByteArray>>> m_environment;
    std::shared_ptr<DemoFileSystem> m_files;
    std::shared_ptr<State> m_state;
    std::shared_ptr<ShellProtocol> m_shell;
    std::shared_ptr<CommandProtocol> m_command;
    std::shared_ptr<Workspace> m_systemWorkspace;
};
