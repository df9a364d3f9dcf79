#pragma once

#include "foundation/AlertableError.h"
#include "foundation/KestrinError.h"

// The Homebrew permission repair did not run to its end: the administrator prompt was refused
// or cancelled, or a command of its script failed.
class HomebrewPermissionError : public KestrinError, public AlertableError
{
public:
    enum class Kind { administratorScriptFailed };

    explicit HomebrewPermissionError(Kind kind) : KestrinError(rawValue(kind)), m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // "alert.errors." followed by the kind's text.
    QString alertKey() const override { return QStringLiteral("alert.errors.") + rawValue(m_kind); }

    // The text form of the kind; there is only the one. Its text, and the alert keys built on
    // it, keep the name they have always had, whichever prompt asked.
    static QString rawValue(Kind) { return QStringLiteral("homebrew_permissions.applescript_returned_nil"); }

private:
    Kind m_kind;
};
