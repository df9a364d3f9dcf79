#pragma once

#include <QString>

#include <memory>

// Runs one shell script with administrator rights, after the system has asked the user for an
// administrator password: pkexec on Linux, osascript's "with administrator privileges" on macOS.
// The script is shell text whose every value is already quoted. A test puts a double in place.
class AdminRunner
{
public:
    virtual ~AdminRunner() = default;

    // Blocks until the script has ended (the password prompt included). True only when it ran
    // to its end with status 0; a refused or cancelled prompt, a missing runner or a failing
    // command give false.
    virtual bool run(const QString &script) = 0;

    // The AppleScript that runs `script` as root, with the script written as an AppleScript
    // string: backslashes and double quotes escaped.
    static QString appleScriptSource(const QString &script);

    static AdminRunner &shared();
    static void set(std::shared_ptr<AdminRunner> runner);
    // Drops the current runner; the next use creates the system's again.
    static void reset();
};
