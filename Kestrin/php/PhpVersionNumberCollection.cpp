/*
 * Parses a list of version texts up front, so that one unreadable text fails the whole list, then
 * filters the parsed versions by one constraint, which is read once per query and not per version.
 */
#include "php/PhpVersionNumberCollection.h"

PhpVersionNumberCollection PhpVersionNumberCollection::make(const QStringList &from)
{
    QList<VersionNumber> versions;
    versions.reserve(from.size());
    for (const auto &text : from)
        versions.append(VersionNumber::make(text));
    return PhpVersionNumberCollection(std::move(versions));
}

QList<VersionNumber> PhpVersionNumberCollection::matching(const QString &constraint, bool strict) const
{
    const VersionNumber::Constraint requirement(constraint);
    QList<VersionNumber> result;
    for (const auto &version : m_versions)
        if (requirement.isSatisfiedBy(version, strict))
            result.append(version);
    return result;
}
