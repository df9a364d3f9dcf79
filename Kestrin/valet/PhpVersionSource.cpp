/*
 * Maps each PHP version source to a fixed text.
 */
#include "valet/PhpVersionSource.h"

QString rawValue(PhpVersionSource source)
{
    switch (source) {
    case PhpVersionSource::unknown:
        return QStringLiteral("unknown");
    case PhpVersionSource::require:
        return QStringLiteral("require");
    case PhpVersionSource::platform:
        return QStringLiteral("platform");
    case PhpVersionSource::valetphprc:
        return QStringLiteral("valetphprc");
    case PhpVersionSource::valetrc:
        return QStringLiteral("valetrc");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new case is not handled.
    return QStringLiteral("unknown");
}
