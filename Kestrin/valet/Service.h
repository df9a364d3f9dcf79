#pragma once

#include "homebrew/HomebrewFormula.h"

#include <QString>

#include <optional>

// One Homebrew service of the web stack and the status its last reload found.
struct Service
{
    enum class Status { active, inactive, error, missing };

    // "active", "inactive", "error", "missing".
    static QString rawValue(Status status);
    // Exactly the four raw values, case and all; none for any other text.
    static std::optional<Status> statusFromRawValue(const QString &text);

    HomebrewFormula formula;
    Status status;

    // Field by field, so that services whose hashes happen to collide are still told apart.
    bool operator==(const Service &other) const = default;
};

size_t qHash(const Service &service, size_t seed = 0);
