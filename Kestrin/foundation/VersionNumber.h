#pragma once

#include "foundation/KestrinError.h"

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <optional>

class QRegularExpression;

// No version number could be read from a text.
class VersionParseError : public KestrinError
{
public:
    VersionParseError() : KestrinError(QStringLiteral("No version number could be read.")) {}
};

// A major, a minor and an optional patch number. There is deliberately no ordering: ordered
// comparisons go through `Constraint` or through `versionCompare` of the texts.
class VersionNumber
{
public:
    // The constraint forms; each one's raw value is its regular expression. The separators are
    // unescaped dots (any character), as the requirement syntax has always accepted.
    enum class MatchType {
        versionOnly,
        wildCardPatch,
        wildCardMinor,
        caretVersionRange,
        tildeVersionRange,
        greaterThanOrEqual,
        greaterThan,
        smallerThanOrEqual,
        smallerThan,
    };

    static QString rawValue(MatchType type);
    // Only one of the nine pattern texts, exactly, names a form.
    static std::optional<MatchType> matchType(const QString &rawValue);

    class Constraint;

    VersionNumber(qint64 major, qint64 minor, std::optional<qint64> patch = std::nullopt)
        : m_major(major), m_minor(minor), m_patch(patch)
    {}

    // Reads the whole text against one form; nothing when the form does not accept it.
    static std::optional<VersionNumber> parse(const QString &text, MatchType type = MatchType::versionOnly);
    // Reads the first version-like run inside longer tool output.
    static VersionNumber make(const QString &from);
    // The search `make` runs: the first run of digits, any character and digits, with one more
    // such pair when it follows; its group "version" holds the run. Compiled once.
    static const QRegularExpression &versionRun();
    // Whether a version text read from a folder, formula or file is exactly major.minor digits,
    // the only form allowed into paths and command lines.
    static bool isMajorMinorText(const QString &text);

    qint64 major() const { return m_major; }
    qint64 minor() const { return m_minor; }
    std::optional<qint64> patch() const { return m_patch; }

    // major.minor, with .patch only when there is one: the form users see.
    QString text() const;
    // Always major.minor.
    QString shortText() const;
    // Always major.minor.patch, 0 standing in for a missing patch.
    QString longText() const;

    // 8.1 and 8.1.0 are different values.
    bool operator==(const VersionNumber &other) const = default;

private:
    qint64 m_major;
    qint64 m_minor;
    std::optional<qint64> m_patch;
};

// A Composer-style requirement part (^8.1, ~7.4.3, >=8.0, 8.2.*), read once and then asked
// about any number of candidates.
class VersionNumber::Constraint
{
public:
    explicit Constraint(const QString &text);
    bool isSatisfiedBy(const VersionNumber &candidate, bool strict) const;

private:
    bool m_matchesEverything = false;
    MatchType m_type = MatchType::versionOnly;
    std::optional<VersionNumber> m_version; // absent: no form accepts the text
};

size_t qHash(const VersionNumber &version, size_t seed = 0);

// Compares dotted version texts numerically, the shorter one padded with ".0" components
// (8.1 is the same as 8.1.0, 8.10 is greater than 8.9). less means a comes before b.
std::strong_ordering versionCompare(const QString &a, const QString &b);
// Compares two texts with runs of digits compared by their numeric value and other characters
// one by one; a text that begins the other comes first (1.0 before 1.0.0).
std::strong_ordering numericTextCompare(const QString &a, const QString &b);
