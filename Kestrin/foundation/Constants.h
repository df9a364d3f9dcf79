#pragma once

#include "KestrinBuild.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>

// Program-wide constants, each made once on first use and never changed.
namespace Constants {

// The PHP versions (major.minor) looked for among Homebrew's installed formulae.
const QSet<QString> &detectablePhpVersions();

// The PHP versions each Valet major version supports; a major without a row supports none,
// so look it up with value().
const QMap<qint64, QSet<QString>> &valetPhpVersionSupport();

// The PHP versions not yet released at this moment of the clock: in Homebrew they are
// prereleases. Worked out anew at each call.
QSet<QString> experimentalPhpVersions();

const QUrl &sponsorPageUrl();
const QUrl &faqPageUrl();
const QUrl &sponsorNowPageUrl();
const QUrl &releasesPageUrl();
const QUrl &stableCaskFileUrl();
const QUrl &developmentCaskFileUrl();
const QUrl &earlyAccessCaskFileUrl();
const QUrl &earlyAccessReleaseNotesUrl();
// The documentation pages of two of the diagnostic warnings.
const QUrl &appleSiliconWikiUrl();
const QUrl &helperBinariesWikiUrl();

// The cask file that the update check reads for a build with this bundle identifier.
const QUrl &caskFileUrl(const QString &bundleIdentifier = QString::fromLatin1(KestrinBuild::bundleIdentifier));

} // namespace Constants
