#pragma once

#include <QString>

#include <optional>

// A Homebrew formula name that has been checked once, where its text entered: Homebrew's
// characters only, never an option. Functions that put a formula on a command line take this
// type and need no check of their own.
class FormulaName
{
public:
    // Nothing for a text that HomebrewFormula::isValidName refuses.
    static std::optional<FormulaName> from(const QString &text);

    const QString &text() const { return m_text; }

    bool operator==(const FormulaName &other) const = default;

private:
    explicit FormulaName(QString text) : m_text(std::move(text)) {}

    QString m_text;
};
