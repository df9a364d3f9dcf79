#pragma once

#include <QString>

// Where a site's PHP requirement comes from.
enum class PhpVersionSource { unknown, require, platform, valetphprc, valetrc };

// The case's own name, as texts keyed on the source spell it ("valetphprc").
QString rawValue(PhpVersionSource source);
