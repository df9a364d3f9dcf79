#pragma once

#include "homebrew/OutdatedFormula.h"

#include <QJsonValue>
#include <QList>

// The object that `brew outdated --json --formulae` prints; its casks are not read.
struct OutdatedFormulae
{
    QList<OutdatedFormula> formulae;

    // Throws DecodingError when `formulae` is missing, not an array, or holds an entry that
    // does not decode.
    static OutdatedFormulae fromJson(const QJsonValue &value);

    bool operator==(const OutdatedFormulae &) const = default;
};
