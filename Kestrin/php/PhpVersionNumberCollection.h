#pragma once

#include "foundation/VersionNumber.h"

#include <QList>
#include <QStringList>

// PHP versions read from texts, asked which of them satisfy one part of a project's requirement.
class PhpVersionNumberCollection
{
public:
    // One version per text, in order; throws VersionParseError for a text that holds none.
    static PhpVersionNumberCollection make(const QStringList &from);

    const QList<VersionNumber> &versions() const { return m_versions; }

    // The versions that satisfy one requirement part (^8.1, ~7.4.3, 8.2.*, "*"), in order. The
    // caller splits a requirement such as ^7.4|^8.0 first; an unreadable part matches nothing.
    QList<VersionNumber> matching(const QString &constraint, bool strict) const;

    // 8.1 and 8.1.0 differ, as single versions do.
    bool operator==(const PhpVersionNumberCollection &other) const = default;

private:
    explicit PhpVersionNumberCollection(QList<VersionNumber> versions) : m_versions(std::move(versions)) {}

    QList<VersionNumber> m_versions;
};
