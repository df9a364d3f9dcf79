/*
 * Reads facts about a site from its nginx file: the domain from the file name, the proxy address
 * and isolated PHP version from the text. from() loads the file and the constructor splits its
 * name, while the two searches wait until they are first asked for. Their results are then kept,
 * so a later change to the contents does not alter an answer already given.
 */
#include "valet/NginxConfigurationFile.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "php/CreatedFromFile.h"

#include <QRegularExpression>
#include <QStringList>

// Stops the build if the class no longer meets the CreatedFromFile concept.
static_assert(CreatedFromFile<NginxConfigurationFile>);

NginxConfigurationFile::NginxConfigurationFile(const QString &filePath, QString contents)
    : contents(std::move(contents))
{
    const auto pieces = filePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto fileName = pieces.isEmpty() ? QString() : pieces.last();
    const auto nameParts = fileName.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // The part after the last dot is the top-level domain: "my.app.test" gives "my.app" and
    // "test". A name without a dot, such as "site", becomes both the domain and the top-level
    // domain.
    tld = nameParts.isEmpty() ? QString() : nameParts.last();
    const auto suffix = QLatin1Char('.') + tld;
    domain = fileName.endsWith(suffix) ? fileName.chopped(suffix.size()) : fileName;
}

std::shared_ptr<NginxConfigurationFile> NginxConfigurationFile::from(const QString &filePath)
{
    // Only a leading "~" names the home folder: a site name may hold one of its own. A file with
    // a Latin-1 comment is read as well: dropping it would lose the site's isolation.
    const auto path = FileSystemProtocol::expandTilde(filePath, Paths::homePath());
    try {
        return std::make_shared<NginxConfigurationFile>(path, ActiveFileSystem::shared().getTextFromFile(path));
    } catch (const std::exception &) {
        Log::warning(QStringLiteral("Could not read the nginx configuration file at: `%1`").arg(filePath));
        return nullptr;
    }
}

std::optional<QString> NginxConfigurationFile::proxy() const
{
    if (!m_proxy) {
        static const QRegularExpression pattern(QStringLiteral(R"(proxy_pass (?<proxy>.*:\d*)(\/*);)"));
        const auto match = pattern.match(contents);
        m_proxy = match.hasMatch() ? std::optional(match.captured(QStringLiteral("proxy"))) : std::nullopt;
    }
    return *m_proxy;
}

std::optional<QString> NginxConfigurationFile::isolatedVersion() const
{
    if (!m_isolatedVersion) {
        static const QRegularExpression pattern(
            QStringLiteral(R"((ISOLATED_PHP_VERSION=(php)?(@)?)((?<major>\d)(.)?(?<minor>\d)))"));
        const auto match = pattern.match(contents);
        m_isolatedVersion = match.hasMatch() ? std::optional(match.captured(QStringLiteral("major")) + QLatin1Char('.')
                                                             + match.captured(QStringLiteral("minor")))
                                             : std::nullopt;
    }
    return *m_isolatedVersion;
}
