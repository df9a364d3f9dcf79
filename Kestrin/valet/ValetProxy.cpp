/*
 * Gives a proxy its row in the domain list and looks up whether it is a favourite and whether it
 * has a certificate. The public constructor runs the protected one first, because both lookups are
 * built from the domain and tld stored there.
 */
#include "valet/ValetProxy.h"

#include "valet/Favorites.h"
#include "valet/Valet.h"

ValetProxy::ValetProxy(QString domain, QString tld, QString target, WithoutDeterminations)
    : domain(std::move(domain)), tld(std::move(tld)), target(std::move(target))
{}

ValetProxy::ValetProxy(QString domain, QString tld, QString target)
    : ValetProxy(std::move(domain), std::move(tld), std::move(target), WithoutDeterminations())
{
    favorited = Favorites::shared().items().contains(favoriteSignature());
    determineSecured();
}

QString ValetProxy::favoriteSignature() const
{
    // Domain "shop", tld "test" and target "T" give "proxy:domain:shop.test|target:T".
    return QStringLiteral("proxy:domain:") + domain + QLatin1Char('.') + tld + QStringLiteral("|target:") + target;
}

QString ValetProxy::getListableName() const
{
    return domain;
}

bool ValetProxy::getListableSecured() const
{
    return secured;
}

QString ValetProxy::getListablePhpVersion() const
{
    return QString();
}

QString ValetProxy::getListableKind() const
{
    return QStringLiteral("proxy");
}

QString ValetProxy::getListableType() const
{
    return QStringLiteral("proxy");
}

std::optional<QUrl> ValetProxy::getListableUrl() const
{
    // StrictMode reports a malformed address as invalid instead of repairing it, so such a row has
    // no URL rather than a different one.
    const QUrl url(QLatin1String(secured ? "https://" : "http://") + domain + QLatin1Char('.') + tld, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool ValetProxy::getListableFavorited() const
{
    return favorited;
}

void ValetProxy::determineSecured()
{
    secured = Valet::hasCertificate(domain, tld);
}
