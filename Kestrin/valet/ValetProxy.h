#pragma once

#include "valet/ValetListable.h"

#include <QString>

// A Valet site whose nginx file forwards every request to another address.
class ValetProxy : public ValetListable
{
public:
    // Marks the proxy as a favourite when the favourites hold its signature, and looks for
    // its certificate key.
    ValetProxy(QString domain, QString tld, QString target);
    ~ValetProxy() override = default;

    QString domain;
    QString tld;
    // As written in the site file.
    QString target;
    bool secured = false;
    bool favorited = false;

    // Changes with the target, so a proxy that forwards elsewhere is no longer the favourite.
    QString favoriteSignature() const;

    QString getListableName() const override;
    bool getListableSecured() const override;
    QString getListablePhpVersion() const override;
    QString getListableKind() const override;
    QString getListableType() const override;
    std::optional<QUrl> getListableUrl() const override;
    bool getListableFavorited() const override;

    // Secured when Valet holds a key file (not a folder) for the full domain.
    virtual void determineSecured();

protected:
    struct WithoutDeterminations
    {};
    // Sets the texts only: no favourites, no disk.
    ValetProxy(QString domain, QString tld, QString target, WithoutDeterminations);
};
