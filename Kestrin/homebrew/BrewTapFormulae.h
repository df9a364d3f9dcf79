#pragma once

#include "homebrew/BrewPhpExtension.h"

#include <QMap>

// Reads the formula folder of a tap into its PHP extensions.
class BrewTapFormulae
{
public:
    BrewTapFormulae() = delete;

    // The tap's folder under Homebrew's taps folder that the extension manager lists.
    static QString extensionsTap() { return QStringLiteral("orvandel/homebrew-extensions"); }

    // `tap` is the folder under Homebrew's taps folder ("orvandel/homebrew-extensions"). Every
    // formula file named name@major.minor.rb, whose name is a Homebrew name, is one extension;
    // others are left out. Keyed by PHP version, each list sorted by name; empty when the folder
    // cannot be listed.
    static QMap<QString, QList<BrewPhpExtension>> from(const QString &tap);
};
