#pragma once

#include "valet/ValetSite.h"

// A demonstration site with fixed values; it reads nothing from disk.
class FakeValetSite : public ValetSite
{
public:
    // `linked` lists the site as linked, with its own folder as the link; `isolated` is the
    // major.minor version Valet runs it with.
    FakeValetSite(QString name, QString tld, bool secure, const QString &path, bool linked, QString driver,
                  QString constraint, std::optional<QString> isolated = std::nullopt);
};
