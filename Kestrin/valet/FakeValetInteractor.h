#pragma once

#include "valet/ValetInteractor.h"

// The demonstration interactor: each operation waits `delayTime` seconds, as Valet would take,
// then edits the demonstration scanner's sites and proxies instead of running Valet. None of
// them fails. With any other scanner active, linking, unlinking and the proxy operations only wait.
class FakeValetInteractor : public ValetInteractor
{
public:
    double delayTime = 1.0;

    void link(const QString &path, const QString &name) override;
    void unlink(const ValetSite &site) override;
    // Always made unsecured, as the demonstration proxy is.
    void proxy(const QString &domain, const QString &target, bool secure) override;
    void remove(const ValetProxy &proxy) override;
    void toggleSecure(ValetSite &site) override;
    void toggleSecure(ValetProxy &proxy) override;
    // Isolated to the installed PHP of that version; to none when it is not installed.
    void isolate(ValetSite &site, const PhpVersion &version) override;
    void unIsolate(ValetSite &site) override;
};
