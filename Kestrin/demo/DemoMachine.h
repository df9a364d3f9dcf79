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
// the user's; the home's project folders are real folders there as well.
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
