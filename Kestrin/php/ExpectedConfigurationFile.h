#pragma once

#include "foundation/PhpVersion.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// One file that Valet writes into each Homebrew PHP version's etc folder when it is installed,
// and that a version installed later lacks: where it goes, the Valet stub it is made from and
// the placeholders filled in. Versions come checked, so each names its own etc folder.
class ExpectedConfigurationFile
{
public:
    // Below the version's etc folder, beginning with "/".
    QString destination;
    // Below Valet's installation folder, beginning with "/".
    QString source;
    // Placeholder in the stub to its replacement.
    QMap<QString, QString> replacements;
    // Whether the file can be made in the present setup.
    std::function<bool()> applies;

    // The Valet PHP-FPM pool, the error-log setting and the memory limits, in that order.
    static QList<ExpectedConfigurationFile> list(const PhpVersion &phpVersion);

    // Makes the file from its stub when it is missing; true when it wrote it. Never throws.
    bool fixIfMissing(const PhpVersion &version) const;

    // Asks every file in `files` to be made when missing, in order; one answer per file.
    static QList<bool> checkAndFix(const QList<ExpectedConfigurationFile> &files, const PhpVersion &version);

    // Moves Homebrew's default pool file www.conf aside, replacing an earlier moved copy; true
    // when it moved it. Never throws.
    static bool disableDefaultWwwConf(const PhpVersion &version);
};
