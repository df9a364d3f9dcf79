#pragma once

#include <QString>

// With SLOW_SHELL_MODE set (any value, read on every call) shell runs start 3 seconds late, so
// that the program can be watched with slow commands.
namespace SlowShellMode {

bool isOn();
// The delay of a blocking run: no log line.
void delayBlockingRun();
// The delay of an awaited run: logs "[SLOW SHELL] " and the command line first.
void delayAwaitedRun(const QString &command);

} // namespace SlowShellMode
