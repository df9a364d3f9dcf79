#pragma once

#include <cstdio>

// Times the extension manager's rebuild of its list for taps of many extensions and prints one
// row per size to `table`.
void printExtensionManagerRows(std::FILE *table);
