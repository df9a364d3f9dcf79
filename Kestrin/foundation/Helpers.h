#pragma once

#include "foundation/Privileges.h"
#include "foundation/ShellOutput.h"

#include <QString>

// The one quoting of values put into shell command lines: a word made only of letters, digits
// and "@%+=:,./_-" is left bare; any other (the empty one too) goes in single quotes, with an
// embedded single quote written as '\''.
QString shellQuote(const QString &value);

// Runs a Homebrew command through the shared shell, with "sudo " first for the administrator, and returns
// what it printed and its exit status, which callers look at. `arguments` is shell text: callers
// quote every value in it with shellQuote.
[[nodiscard]] ShellOutput brew(const QString &arguments, Privileges privileges);

// Replaces, in place, every line of `file` that is exactly `search` with `replacement`. Both
// texts are literal: nothing in them acts as a pattern. A symbolic link is followed where the
// Homebrew GNU sed is installed. The outcome is not reported.
void sed(const QString &file, const QString &search, const QString &replacement);
