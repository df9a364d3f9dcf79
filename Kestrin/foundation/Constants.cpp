/*
 * Builds the version tables and web addresses as function-local statics, so that the first call
 * makes each one, even when threads race for it, and the returned references stay good until the
 * program exits. The experimental versions are the exception: only their release dates are kept,
 * and the set is returned by value because it depends on Clock::now(). Every address goes through
 * one checking helper, and caskFileUrl() chooses among the three cask addresses by bundle
 * identifier.
 */
#include "foundation/Constants.h"

#include "foundation/Clock.h"
#include "foundation/StringExtension.h"

#include <optional>

namespace {

// Where the product is published; the paths below are fixed, these hosts are deployment choices.
constexpr const char *webSite = "https://kestrin.maelstrand.com";
constexpr const char *repositoryHost = "https://github.com";
constexpr const char *rawFileHost = "https://raw.githubusercontent.com";

// Joins host and path as they are, so the path has to bring the slash between them. Strict parsing
// refuses a malformed address instead of repairing it, and qFatal then ends the program when that
// address is first asked for, not at startup.
QUrl address(const char *host, const char *path)
{
    const QString text = QString::fromLatin1(host) + QString::fromLatin1(path);
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        qFatal("Kestrin/Constants: %s is not a valid address", qPrintable(text));
    return url;
}

} // namespace

namespace Constants {

const QSet<QString> &detectablePhpVersions()
{
    // This set does not depend on release dates: 8.4 is listed here whether or not
    // experimentalPhpVersions() returns it.
    static const QSet<QString> versions = {
        QStringLiteral("5.6"), QStringLiteral("7.0"), QStringLiteral("7.1"), QStringLiteral("7.2"),
        QStringLiteral("7.3"), QStringLiteral("7.4"), QStringLiteral("8.0"), QStringLiteral("8.1"),
        QStringLiteral("8.2"), QStringLiteral("8.3"), QStringLiteral("8.4"),
    };
    return versions;
}

const QMap<qint64, QSet<QString>> &valetPhpVersionSupport()
{
    // Each row stands alone and takes nothing from the one before: 5.6 is only in row 2, and 7.0
    // is in rows 2 and 3 but not in row 4.
    static const QMap<qint64, QSet<QString>> support = {
        {2,
         {QStringLiteral("5.6"), QStringLiteral("7.0"), QStringLiteral("7.1"), QStringLiteral("7.2"),
          QStringLiteral("7.3"), QStringLiteral("7.4"), QStringLiteral("8.0"), QStringLiteral("8.1"),
          QStringLiteral("8.2")}},
        {3,
         {QStringLiteral("7.0"), QStringLiteral("7.1"), QStringLiteral("7.2"), QStringLiteral("7.3"),
          QStringLiteral("7.4"), QStringLiteral("8.0"), QStringLiteral("8.1"), QStringLiteral("8.2"),
          QStringLiteral("8.3"), QStringLiteral("8.4")}},
        {4,
         {QStringLiteral("7.1"), QStringLiteral("7.2"), QStringLiteral("7.3"), QStringLiteral("7.4"),
          QStringLiteral("8.0"), QStringLiteral("8.1"), QStringLiteral("8.2"), QStringLiteral("8.3"),
          QStringLiteral("8.4")}},
    };
    return support;
}

QSet<QString> experimentalPhpVersions()
{
    // The release date of each PHP version that Homebrew may offer before it is out.
    static const QMap<QString, std::optional<QDateTime>> releaseDates = {
        {QStringLiteral("8.4"), dateFromString(QStringLiteral("2024-12-01"))},
    };
    // Read once, so that all versions are compared with the same moment.
    const QDateTime now = Clock::now();
    QSet<QString> versions;
    for (auto it = releaseDates.cbegin(); it != releaseDates.cend(); ++it)
        if (it.value() && *it.value() > now)
            versions.insert(it.key());
    return versions;
}

const QUrl &sponsorPageUrl()
{
    static const QUrl url = address(webSite, "/sponsor");
    return url;
}

const QUrl &faqPageUrl()
{
    static const QUrl url = address(webSite, "/faq");
    return url;
}

const QUrl &sponsorNowPageUrl()
{
    static const QUrl url = address(webSite, "/sponsor/now");
    return url;
}

const QUrl &releasesPageUrl()
{
    static const QUrl url = address(repositoryHost, "/maelstrand/kestrin/releases");
    return url;
}

const QUrl &stableCaskFileUrl()
{
    static const QUrl url = address(rawFileHost, "/maelstrand/homebrew-cask/master/Casks/kestrin.rb");
    return url;
}

const QUrl &developmentCaskFileUrl()
{
    static const QUrl url = address(rawFileHost, "/maelstrand/homebrew-cask/master/Casks/kestrin-dev.rb");
    return url;
}

const QUrl &earlyAccessCaskFileUrl()
{
    static const QUrl url = address(webSite, "/builds/early-access/sponsors/kestrin-eap.rb");
    return url;
}

const QUrl &earlyAccessReleaseNotesUrl()
{
    static const QUrl url = address(webSite, "/early-access/release-notes");
    return url;
}

const QUrl &appleSiliconWikiUrl()
{
    static const QUrl url = address(repositoryHost, "/maelstrand/kestrin/wiki/Kestrin-and-Apple-Silicon");
    return url;
}

const QUrl &helperBinariesWikiUrl()
{
    static const QUrl url = address(repositoryHost, "/maelstrand/kestrin/wiki/Kestrin-helper-binaries");
    return url;
}

const QUrl &caskFileUrl(const QString &bundleIdentifier)
{
    // The part may stand anywhere in the identifier, but its case must match. An identifier with
    // neither part gets the stable cask, so a new kind of build needs a test of its own before the
    // last return.
    if (bundleIdentifier.contains(QLatin1String(".kestrin.eap")))
        return earlyAccessCaskFileUrl();
    if (bundleIdentifier.contains(QLatin1String(".kestrin.dev")))
        return developmentCaskFileUrl();
    return stableCaskFileUrl();
}

} // namespace Constants
