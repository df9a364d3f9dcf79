#pragma once

#include "foundation/TestableConfiguration.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class CommandProtocol;
class ShellProtocol;

// The made-up machine the program can run on instead of the real one: Homebrew with PHP 8.1,
// 8.2 and 8.3 (8.3 linked) and Valet 4 with a few sites, shipped with the program. While it is
// in place the settings live in a temporary folder, which is also the machine's home, never in
// the user's.
//
// The machine follows its own commands: on top of the scripted shell and command runner of its
// document sits the state that Homebrew's commands change (which keg is linked, which services
// run), and the few command lines whose answer depends on it are answered from that state:
// the linked `php` and `php-config` answer as the linked keg's, the services listing shows what
// was started and stopped, and `php-cgi` renders a phpinfo page of the linked version.
class DemoMachine
{
public:
    // Whether the program was started with "--demo".
    static bool requested(const QStringList &arguments);

    // The document of the machine shipped with the program.
    static TestableConfiguration bundledDocument();

    // Installs the machine's shell, file system and command runner, and points the settings
    // store at a fresh file. Call it before anything reads the machine or the settings. A
    // changed document (a site less, no Valet) gives a variant of the machine that follows its
    // commands the same way.
    DemoMachine();
    explicit DemoMachine(const TestableConfiguration &document);
    ~DemoMachine();

    // The shell and command runner it installed, for a caller that puts a layer of its own on
    // top of them (the benchmark's delays).
    std::shared_ptr<ShellProtocol> shell() const;
    std::shared_ptr<CommandProtocol> command() const;

    QString settingsFile() const;
    // Removes the temporary folder now, for a process that ends without destroying the machine.
    void removeFolder();

    // The formula of the keg linked now ("php", "php@8.2"); empty while none is.
    QString linkedFormula() const;
    // Whether Homebrew runs the service of this formula now.
    bool serviceRuns(const QString &formula) const;

    struct State;

private:
    QTemporaryDir m_settingsFolder;
    std::shared_ptr<State> m_state;
    std::shared_ptr<ShellProtocol> m_shell;
    std::shared_ptr<CommandProtocol> m_command;
};
