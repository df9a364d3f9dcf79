/*
 * Lets a text become a version only if it passes the major.minor check, and defines how versions
 * sort.
 */
#include "foundation/PhpVersion.h"

#include "foundation/VersionNumber.h"

std::optional<PhpVersion> PhpVersion::from(const QString &text)
{
    if (!VersionNumber::isMajorMinorText(text))
        return std::nullopt;
    return PhpVersion(text);
}

std::strong_ordering PhpVersion::operator<=>(const PhpVersion &other) const
{
    // Should 8.1 and 8.01 tie by number, their texts decide, so only versions that are also equal
    // under operator== compare as equal.
    if (const auto byNumber = versionCompare(m_text, other.m_text); byNumber != std::strong_ordering::equal)
        return byNumber;
    return m_text.compare(other.m_text) <=> 0;
}
