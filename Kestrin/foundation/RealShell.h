#pragma once

#include "foundation/ShellProtocol.h"

#include <QMutex>
#include <QProcess>
#include <QStringList>

#include <memory>

// Runs every command line with the Homebrew bin folder first on the search path and the
// user's exports from the custom configuration before the command.
class RealShell : public ShellProtocol
{
public:
    // The shared shell: the platform's command shell and the login shell's PATH.
    RealShell();
    RealShell(QString launchPath, QString path, QString exports);

    QString launchPath() const;
    void setLaunchPath(const QString &launchPath);
    QString exports() const;
    // Export statements joined by "&&", put before every later command line.
    void setExports(const QString &exports);

    QString PATH() const override;
    ShellOutput sync(const QString &command) override;
    ShellOutput pipe(const QString &command) override;
    void quiet(const QString &command) override;
    ShellOutput attach(const QString &command, const ShellOutputHandler &handler, double timeout) override;

    // The configured, not yet started process for a command line.
    std::unique_ptr<QProcess> getShellProcess(const QString &command) const;

    // The search path of the user's login shell, as printed (with its final line break). A shell
    // that fails, prints nothing or does not answer within `timeout` seconds gives the platform's
    // default search path instead, with a warning.
    static QString readPathFromLoginShell();
    static QString readPathFromLoginShell(const QString &shell, double timeout);
    static constexpr double pathReadTimeout = 10;

private:
    ShellOutput runToEnd(const QString &command);
    void logShellOutput(const QProcess &process, const ShellOutput &output) const;

    mutable QMutex m_mutex;
    QString m_launchPath;
    QString m_path;
    QString m_exports;
};
