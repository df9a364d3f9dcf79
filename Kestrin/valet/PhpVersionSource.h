#pragma once

// Where a site's PHP requirement comes from.
enum class PhpVersionSource { unknown, require, platform, valetphprc, valetrc };
