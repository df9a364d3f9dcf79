#pragma once

#include "foundation/PhpVersion.h"

#include <QString>

class ValetProxy;
class ValetSite;

// Runs the Valet commands that change sites and proxies. Each operation blocks until Valet has
// finished (call it from a worker) and throws ValetInteractionError when a value is refused,
// when a command fails, or when the state it should change reads back unchanged. Sites and
// proxies are not added to or removed from Valet's lists: the caller reloads them.
class ValetInteractor
{
public:
    ValetInteractor() = default;
    virtual ~ValetInteractor() = default;

    static ValetInteractor &shared();

    // Whether a site name or domain is one Valet is given as one unchanged word: not empty, no
    // leading "-", no line break or NUL.
    static bool acceptsName(const QString &name);
    // Whether a proxy target is a whole http or https address of such a host, with at most a
    // port from 1 to 65535.
    static bool acceptsProxyTarget(const QString &target);

    virtual void link(const QString &path, const QString &name);
    virtual void unlink(const ValetSite &site);
    // Restarts nginx afterwards, whatever Valet did.
    virtual void proxy(const QString &domain, const QString &target, bool secure);
    virtual void remove(const ValetProxy &proxy);
    // The object's flag reads the certificate key from disk again afterwards.
    virtual void toggleSecure(ValetSite &site);
    // Removes the proxy and creates it again with the other security. When the new one cannot
    // be created the proxy is created again as it was.
    virtual void toggleSecure(ValetProxy &proxy);
    // The site reads its isolation and PHP requirement again afterwards.
    virtual void isolate(ValetSite &site, const PhpVersion &version);
    virtual void unIsolate(ValetSite &site);
    // The checked form of a version text chosen for isolation; anything but major.minor digits
    // throws ValetInteractionError and nothing runs.
    static PhpVersion checkedPhpVersion(const QString &version);

    ValetInteractor(const ValetInteractor &) = delete;
    ValetInteractor &operator=(const ValetInteractor &) = delete;
};
