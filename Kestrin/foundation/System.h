#pragma once

#include <QString>

// Commands run directly with /bin/sh, outside the shared shell: no Homebrew search path, no
// custom exports, and a scripted shell does not intercept them.
class System
{
public:
    // Runs the command line and drops its output.
    static void systemQuiet(const QString &command);
    // Runs the command line and returns its standard output as printed.
    static QString system(const QString &command);
    // The login name of the user, trimmed; the program stops when it cannot be read.
    static QString currentUserName();
    // The user's login shell, trimmed.
    static QString userLoginShell();
};
