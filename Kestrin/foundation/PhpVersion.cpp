#include "foundation/PhpVersion.h"

#include "foundation/VersionNumber.h"

std::optional<PhpVersion> PhpVersion::from(const QString &text)
{
    if (!VersionNumber::isMajorMinorText(text))
        return std::nullopt;
    return PhpVersion(text);
}
