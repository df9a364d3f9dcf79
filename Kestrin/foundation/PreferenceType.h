#pragma once

#include "foundation/PreferenceName.h"

#include <QList>

// How a preference is stored and cached. `wasLaunchedBefore` has no type: it is never cached.
enum class PreferenceType { boolean, string };

namespace PreferenceTypes {
// Every type, in the order the cache is built.
const QList<PreferenceType> &all();
// The names of one type.
const QList<PreferenceName> &names(PreferenceType type);
}
