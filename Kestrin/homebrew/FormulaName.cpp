/*
 * Turns text into a FormulaName only when HomebrewFormula::isValidName() accepts it.
 */
#include "homebrew/FormulaName.h"

#include "homebrew/HomebrewFormula.h"

std::optional<FormulaName> FormulaName::from(const QString &text)
{
    if (!HomebrewFormula::isValidName(text))
        return std::nullopt;
    return FormulaName(text);
}
