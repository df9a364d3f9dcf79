/*
 * Gives callers of an attached run a typed error to catch and compare by kind; the private
 * constructor leaves timedOut() as the way to make one.
 */
#pragma once

#include "foundation/KestrinError.h"

// The failure of an attached shell run.
class ShellError : public KestrinError
{
public:
    enum class Kind { timedOut };

    static ShellError timedOut() { return ShellError(Kind::timedOut); }

    Kind kind() const { return m_kind; }
    bool operator==(const ShellError &other) const { return m_kind == other.m_kind; }

private:
    explicit ShellError(Kind kind) : KestrinError(QStringLiteral("The command timed out.")), m_kind(kind) {}
    Kind m_kind;
};
