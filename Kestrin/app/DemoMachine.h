#pragma once

#include <QStringList>
#include <QTemporaryDir>

// The made-up machine the program can run on instead of the real one: Homebrew with PHP 8.1,
// 8.2 and 8.3 (8.3 linked) and Valet 4 with a few sites, shipped with the program. While it is
// in place the settings live in a temporary file, never in the user's.
class DemoMachine
{
public:
    // Whether the program was started with "--demo".
    static bool requested(const QStringList &arguments);

    // Installs the machine's shell, file system and command runner, and points the settings
    // store at a fresh file. Call it before anything reads the machine or the settings.
    DemoMachine();

    QString settingsFile() const;

private:
    QTemporaryDir m_settingsFolder;
};
