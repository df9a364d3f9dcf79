#pragma once

#include "foundation/BatchFakeShellOutput.h"
#include "foundation/ShellProtocol.h"

#include <QMap>

// Answers each command line from a table of scripted outputs and runs nothing. The table is
// set up before use and only read afterwards.
class TestableShell : public ShellProtocol
{
public:
    explicit TestableShell(QMap<QString, BatchFakeShellOutput> expectations);

    // Keyed by the exact command line.
    QMap<QString, BatchFakeShellOutput> expectations;

    // The exit status of an unscripted command line, as a shell answers one it cannot find.
    static constexpr int unscriptedExitCode = 127;

    QString PATH() const override;
    bool isScripted() const override { return true; }
    // Always waits for the scripted delays, also under tests.
    ShellOutput sync(const QString &command) override;
    ShellOutput pipe(const QString &command) override;
    void quiet(const QString &command) override;
    // Waits for the scripted delays only outside tests; never calls `handler`, never times out.
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override;

private:
    ShellOutput answer(const QString &command, bool ignoreDelay) const;
};
