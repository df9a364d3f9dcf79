#pragma once

#include <cstdio>

// Times Valet's scan of its parked folders on made-up machines with many sites and prints one
// row per size to `table`.
void printSiteScanRows(std::FILE *table);
