#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What one row of the domain list shows, searches and sorts by, for sites and proxies alike.
class ValetListable
{
public:
    virtual ~ValetListable() = default;

    virtual QString getListableName() const = 0;
    virtual bool getListableSecured() const = 0;
    virtual QString getListablePhpVersion() const = 0;
    virtual QString getListableKind() const = 0;
    virtual QString getListableType() const = 0;
    virtual std::optional<QUrl> getListableUrl() const = 0;
    virtual bool getListableFavorited() const = 0;
};
