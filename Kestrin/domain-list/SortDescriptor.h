#pragma once

#include <QString>

#include <optional>

// The table's order: the key of the clicked column (none for a column without one) and the
// direction of its header.
struct SortDescriptor
{
    std::optional<QString> key;
    bool ascending = true;

    bool operator==(const SortDescriptor &other) const = default;
};
