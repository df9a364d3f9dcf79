#pragma once

#include "demo/DemoLine.h"
#include "demo/DemoSed.h"

#include <QString>

// What `sed -i 's/^line$/other/g' file` does to a made-up machine's files: the whole-line
// replacements the program's sed helper asks for, done as the demo machine does them. Hand
// `run` to a RecordingShell's onRun.
namespace ScriptedSed {

inline void run(const QString &line)
{
    for (const auto &words : DemoLine::read(line).commands) {
        if (words.value(0) == QLatin1String("sed"))
            DemoSed::run(words);
    }
}

} // namespace ScriptedSed
