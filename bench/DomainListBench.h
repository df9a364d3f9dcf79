#pragma once

#include <cstdio>

// Times the domain list with many sites, off-screen: from the scanned list to the first paint of
// its rows, the memory that takes, and a search keystroke to the paint of its rows. One row per
// size goes to `table`.
void printDomainListRows(std::FILE *table);
