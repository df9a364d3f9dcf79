#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <compare>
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

    // The texts of `versions`, in their order, for the places that show or compare text.
    template <typename Versions> static QStringList texts(const Versions &versions)
    {
        QStringList texts;
        for (const PhpVersion &version : versions)
            texts.append(version.text());
        return texts;
    }

    bool operator==(const PhpVersion &other) const = default;
    // By number, component by component (8.10 after 8.9); texts of the same numbers by text.
    std::strong_ordering operator<=>(const PhpVersion &other) const;

private:
    explicit PhpVersion(QString text) : m_text(std::move(text)) {}

    QString m_text;
};

inline size_t qHash(const PhpVersion &version, size_t seed = 0)
{
    return qHash(version.text(), seed);
}
