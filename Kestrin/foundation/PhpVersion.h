#pragma once

#include <QString>

#include <optional>

// A PHP version that has been checked once, where its text entered: exactly major.minor digits,
// the only form allowed into paths and command lines. Functions that build those take this type
// and need no check of their own.
class PhpVersion
{
public:
    // Nothing for a text that is not major.minor digits.
    static std::optional<PhpVersion> from(const QString &text);

    const QString &text() const { return m_text; }

    bool operator==(const PhpVersion &other) const = default;

private:
    explicit PhpVersion(QString text) : m_text(std::move(text)) {}

    QString m_text;
};
