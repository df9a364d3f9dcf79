#pragma once

#include "homebrew/BrewPhpFormula.h"

#include <QList>

// Loads the rows of the PHP version manager. Both operations block: call them from a worker.
class HandlesBrewPhpFormulae
{
public:
    virtual ~HandlesBrewPhpFormulae() = default;

    // Never fails; with `loadOutdated` Homebrew is asked what it can upgrade, which may take long.
    virtual QList<BrewPhpFormula> loadPhpVersions(bool loadOutdated) = 0;

    // Loads the rows and returns; on the GUI thread, later, the plain `php` formula is read
    // again and then the rows replace those of Brew::shared().formulae(). Observe that list
    // for the result.
    virtual void refreshPhpVersions(bool loadOutdated);
};

// Asks Homebrew and the installed PHP versions.
class BrewPhpFormulaeHandler : public HandlesBrewPhpFormulae
{
public:
    QList<BrewPhpFormula> loadPhpVersions(bool loadOutdated) override;
};

// A fixed list of ten rows, for the window shown without Homebrew; runs nothing.
class FakeBrewFormulaeHandler : public HandlesBrewPhpFormulae
{
public:
    QList<BrewPhpFormula> loadPhpVersions(bool loadOutdated) override;
};
