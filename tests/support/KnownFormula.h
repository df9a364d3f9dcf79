#pragma once

#include "homebrew/FormulaName.h"

// A formula name the test writes itself, known to be one of Homebrew's.
inline FormulaName knownFormula(const char *name)
{
    return FormulaName::from(QString::fromLatin1(name)).value();
}
