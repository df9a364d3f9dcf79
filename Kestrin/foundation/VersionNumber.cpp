/*
 * Reads version numbers out of text and decides whether a version meets a requirement. Both rest
 * on one anchored pattern per form: `make` cuts a version-like run out of longer output and hands
 * it to `parse`, and a Constraint tries `parse` with one form after another until one accepts. The
 * constraint keeps that form and version, and isSatisfiedBy turns them into comparisons. The text
 * comparisons at the end work apart from this, directly on strings of any length.
 */
#include "foundation/VersionNumber.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace {

using MatchType = VersionNumber::MatchType;

// Has to hold every enumerator: its size is also the size of the compiled pattern table, which is
// indexed by enum value.
constexpr std::array allMatchTypes = {
    MatchType::versionOnly,       MatchType::wildCardPatch,      MatchType::wildCardMinor,
    MatchType::caretVersionRange, MatchType::tildeVersionRange,  MatchType::greaterThanOrEqual,
    MatchType::greaterThan,       MatchType::smallerThanOrEqual, MatchType::smallerThan,
};

// The order in which a requirement part is tried; the first form that accepts it decides, so
// 8.1 counts as a wildcard patch rather than as one exact version.
constexpr std::array constraintOrder = {
    MatchType::wildCardPatch,     MatchType::wildCardMinor,      MatchType::versionOnly,
    MatchType::caretVersionRange, MatchType::tildeVersionRange,  MatchType::greaterThanOrEqual,
    MatchType::greaterThan,       MatchType::smallerThanOrEqual, MatchType::smallerThan,
};

// A group that did not take part, or whose text is no number that fits, reads as nothing.
std::optional<qint64> number(const QRegularExpressionMatch &match, const QString &group)
{
    // A group that took no part is captured as an empty text, and a wildcard group as "*"; neither
    // converts, so both end as nothing without a separate check.
    bool ok = false;
    const qint64 value = match.captured(group).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Accepts ASCII digits alone, unlike QChar::isDigit, which also takes digits of other scripts.
// numericTextCompare relies on this when it orders digits by character code.
bool isDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Each form is read per requirement and per tool line, so its pattern is compiled once, on first
// use (a function-local static is thread-safe).
const QRegularExpression &compiled(MatchType type)
{
    // The first call compiles all forms, whichever was asked for. Slots are chosen by enum value,
    // so the order of allMatchTypes does not matter here.
    static const auto patterns = [] {
        std::array<QRegularExpression, allMatchTypes.size()> compiledForms;
        for (const MatchType form : allMatchTypes) {
            auto &pattern = compiledForms[std::size_t(form)];
            pattern.setPattern(VersionNumber::rawValue(form));
            // A broken pattern ends the program at once; otherwise its form would quietly match
            // nothing.
            if (!pattern.isValid())
                qFatal("Kestrin/VersionNumber: the pattern %s does not compile", qPrintable(pattern.pattern()));
        }
        return compiledForms;
    }();
    return patterns[std::size_t(type)];
}

} // namespace

// The patterns end in \z rather than $, because $ would also accept a text with a line break at
// its end. Greedy digits settle the optional separator: "8.12" is major 8 and minor 12, not minor
// 1 with patch 2.
QString VersionNumber::rawValue(MatchType type)
{
    switch (type) {
    case MatchType::versionOnly:
        return QStringLiteral(R"(^(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    case MatchType::wildCardPatch:
        return QStringLiteral(R"(^(?<major>\d+).(?<minor>\d+).?(?<patch>\*)?\z)");
    case MatchType::wildCardMinor:
        return QStringLiteral(R"(^(?<major>\d+).(?<minor>\*)?\z)");
    case MatchType::caretVersionRange:
        return QStringLiteral(R"(^\^(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    case MatchType::tildeVersionRange:
        return QStringLiteral(R"(^~(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    case MatchType::greaterThanOrEqual:
        return QStringLiteral(R"(^>=(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    case MatchType::greaterThan:
        return QStringLiteral(R"(^>(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    case MatchType::smallerThanOrEqual:
        return QStringLiteral(R"(^<=(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    case MatchType::smallerThan:
        return QStringLiteral(R"(^<(?<major>\d+).(?<minor>\d+).?(?<patch>\d+)?\z)");
    }
    Q_UNREACHABLE();
}

std::optional<VersionNumber::MatchType> VersionNumber::matchType(const QString &rawValue)
{
    for (const MatchType type : allMatchTypes) {
        if (VersionNumber::rawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

std::optional<VersionNumber> VersionNumber::parse(const QString &text, MatchType type)
{
    const QRegularExpressionMatch match = compiled(type).match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<qint64> major = number(match, QStringLiteral("major"));
    if (!major)
        return std::nullopt;
    // The minor falls back to 0 while a missing patch stays missing: "8.*" is held as 8.0 without
    // a patch, and "8.1.*" as 8.1 without one.
    return VersionNumber(*major, number(match, QStringLiteral("minor")).value_or(0),
                         number(match, QStringLiteral("patch")));
}

const QRegularExpression &VersionNumber::versionRun()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?<version>(\d+)(.)(\d+)((.)(\d+))?))"));
    return pattern;
}

// In "Homebrew 4.2.10-25" the run is "4.2.10", since at most two pairs follow the first digits.
// The run is then parsed as a plain version. Text without a run throws, so callers must expect
// VersionParseError.
VersionNumber VersionNumber::make(const QString &from)
{
    const QRegularExpressionMatch match = versionRun().match(from);
    if (!match.hasMatch())
        throw VersionParseError();
    // Only a component too large for 64 bits makes the run unreadable.
    if (const auto version = parse(match.captured(QStringLiteral("version"))))
        return *version;
    throw VersionParseError();
}

QString VersionNumber::text() const
{
    return m_patch ? longText() : shortText();
}

QString VersionNumber::shortText() const
{
    return QString::number(m_major) + QLatin1Char('.') + QString::number(m_minor);
}

QString VersionNumber::longText() const
{
    return shortText() + QLatin1Char('.') + QString::number(m_patch.value_or(0));
}

size_t qHash(const VersionNumber &version, size_t seed)
{
    const auto patch = version.patch();
    // Whether a patch exists is hashed beside its value, so 8.1 and 8.1.0, which operator== tells
    // apart, do not feed the same input to the hash.
    return qHashMulti(seed, version.major(), version.minor(), patch.has_value(), patch.value_or(0));
}

// A text that no form accepts raises no error: the version stays absent, and isSatisfiedBy then
// refuses every candidate.
VersionNumber::Constraint::Constraint(const QString &text)
{
    if (text == QLatin1String("*")) {
        m_matchesEverything = true;
        return;
    }
    // Order matters for the forms without a prefix. The others exclude one another: ">=8.0" cannot
    // pass as ">", which needs a digit right after the sign.
    for (const MatchType type : constraintOrder) {
        if (auto version = parse(text, type)) {
            m_type = type;
            m_version = version;
            return;
        }
    }
}

bool VersionNumber::Constraint::isSatisfiedBy(const VersionNumber &v, bool strict) const
{
    if (m_matchesEverything)
        return true;
    if (!m_version)
        return false;
    const VersionNumber &c = *m_version;

    // Without strict a missing patch stands for "any patch", so it counts as a very high one.
    const auto P = [strict](const VersionNumber &x) { return x.patch().value_or(strict ? 0 : 999); };
    const bool sameMajor = v.major() == c.major();
    const bool sameMinor = sameMajor && v.minor() == c.minor();

    // Without strict the patch plays no part in equality, so 8.1.3 equals 8.1.5 and also meets
    // >=8.1.5.
    const bool equal = sameMinor && (!strict || v.patch().value_or(0) == c.patch().value_or(0));
    const bool greater = v.major() > c.major() || (sameMajor && v.minor() > c.minor()) || (sameMinor && P(v) > P(c));
    const bool smaller = v.major() < c.major() || (sameMajor && v.minor() < c.minor()) || (sameMinor && P(v) < P(c));

    switch (m_type) {
    case MatchType::wildCardPatch:
        return sameMinor;
    case MatchType::wildCardMinor:
        return sameMajor;
    case MatchType::versionOnly:
        return equal;
    case MatchType::caretVersionRange:
        // ^8.1.5 takes 8.1.5 and 8.2.0 but neither 8.1.4 nor 9.0. If the requirement has no patch,
        // any patch of the same minor will do.
        return sameMajor && (v.minor() > c.minor() || (sameMinor && (!c.patch() || P(v) >= *c.patch())));
    case MatchType::tildeVersionRange:
        // The number of parts decides what may grow: ~8.1 takes 8.1 and 8.4 but not 9.0, while
        // ~7.4.3 takes 7.4.9 but not 7.5.
        if (!c.patch())
            return sameMajor && v.minor() >= c.minor();
        // Without strict, a missing patch is given the required one, so it passes.
        return sameMinor && v.patch().value_or(strict ? 0 : *c.patch()) >= *c.patch();
    case MatchType::greaterThanOrEqual:
        return equal || greater;
    case MatchType::greaterThan:
        return greater;
    case MatchType::smallerThanOrEqual:
        return equal || smaller;
    case MatchType::smallerThan:
        return smaller;
    }
    Q_UNREACHABLE();
}

std::strong_ordering numericTextCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            const qsizetype runA = i;
            const qsizetype runB = j;
            while (i < a.size() && isDigit(a.at(i)))
                ++i;
            while (j < b.size() && isDigit(b.at(j)))
                ++j;
            // Compared as digit texts without leading zeros, so no run can overflow.
            QStringView digitsA = QStringView(a).sliced(runA, i - runA);
            QStringView digitsB = QStringView(b).sliced(runB, j - runB);
            // The last digit is kept, so "0" and "00" both end as "0" and count as equal.
            while (digitsA.size() > 1 && digitsA.front() == QLatin1Char('0'))
                digitsA = digitsA.sliced(1);
            while (digitsB.size() > 1 && digitsB.front() == QLatin1Char('0'))
                digitsB = digitsB.sliced(1);
            // With leading zeros gone, the longer run is the larger number: "10" beats "9". Runs
            // of equal length can then be compared as text.
            if (const auto order = digitsA.size() <=> digitsB.size(); order != 0)
                return order;
            if (const int order = digitsA.compare(digitsB); order != 0)
                return order <=> 0;
            // Both positions already stand behind their runs, so the single-character step must be
            // skipped.
            continue;
        }
        if (const auto order = a.at(i).unicode() <=> b.at(j).unicode(); order != 0)
            return order;
        ++i;
        ++j;
    }
    // At least one text is used up here, so the one with characters left is the greater.
    return (a.size() - i) <=> (b.size() - j);
}

std::strong_ordering versionCompare(const QString &a, const QString &b)
{
    QStringList componentsA = a.split(QLatin1Char('.'));
    QStringList componentsB = b.split(QLatin1Char('.'));
    // At most one of the two loops runs. For 8.1 against 8.1.0 the first text becomes "8.1.0" and
    // the two are equal; unpadded, the shorter one would come first.
    while (componentsA.size() < componentsB.size())
        componentsA.append(QStringLiteral("0"));
    while (componentsB.size() < componentsA.size())
        componentsB.append(QStringLiteral("0"));
    return numericTextCompare(componentsA.join(QLatin1Char('.')), componentsB.join(QLatin1Char('.')));
}

bool VersionNumber::isMajorMinorText(const QString &text)
{
    // The dot is escaped and the whole text must match, so "8-1" and "8.1.2" are refused although
    // the versionOnly form accepts both.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]+")));
    return pattern.match(text).hasMatch();
}
