/*
 * Plays the part of Valet for the demonstration data: each operation sleeps, then changes objects
 * in memory. Linking, unlinking and the proxy operations go through editDemonstration(), which
 * changes the scanner's lists under their lock. Securing and isolating change the object they are
 * given instead, so they work whichever scanner is active. As the demonstration scanner shares its
 * objects with its callers, the next scan shows both kinds of change.
 */
#include "valet/FakeValetInteractor.h"

#include "foundation/Async.h"
#include "php/PhpEnvironments.h"
#include "valet/FakeDomainScanner.h"
#include "valet/FakeValetProxy.h"
#include "valet/FakeValetSite.h"
#include "valet/Valet.h"
#include "valet/ValetScanner.h"

#include <QMutexLocker>

namespace {

// Edits the demonstration scanner's lists under its lock; nothing when another scanner is active.
void editDemonstration(const std::function<void(FakeDomainScanner &)> &edit)
{
    // The shared pointer keeps the scanner alive until the edit is over, even if another one
    // becomes active meanwhile.
    const auto scanner = std::dynamic_pointer_cast<FakeDomainScanner>(ValetScanner::active());
    if (!scanner)
        return;
    QMutexLocker lock(&scanner->listsMutex);
    edit(*scanner);
}

// Without a loaded configuration the top-level domain is an empty text.
QString configuredTld()
{
    const auto configuration = Valet::shared().config();
    return configuration ? configuration->tld : QString();
}

} // namespace

void FakeValetInteractor::link(const QString &path, const QString &name)
{
    // The wait comes before the lock is taken, so scans are not held up for the length of the
    // delay.
    Async::sleep(delayTime);
    const auto site = std::make_shared<FakeValetSite>(name, configuredTld(), false, path, true,
                                                      QStringLiteral("Laravel (^9.0)"), QStringLiteral("^8.1"));
    editDemonstration([&](FakeDomainScanner &scanner) { scanner.sites.append(site); });
}

void FakeValetInteractor::unlink(const ValetSite &site)
{
    Async::sleep(delayTime);
    editDemonstration([&](FakeDomainScanner &scanner) {
        // Compares addresses, not names: only the very object the scanner lists is removed, and an
        // equal copy of a site matches nothing.
        scanner.sites.removeIf([&](const std::shared_ptr<ValetSite> &listed) { return listed.get() == &site; });
    });
}

void FakeValetInteractor::proxy(const QString &domain, const QString &target, bool)
{
    Async::sleep(delayTime);
    const auto proxy = std::make_shared<FakeValetProxy>(domain, configuredTld(), target);
    editDemonstration([&](FakeDomainScanner &scanner) { scanner.proxies.append(proxy); });
}

void FakeValetInteractor::remove(const ValetProxy &proxy)
{
    Async::sleep(delayTime);
    // A copy: `proxy` may be one of the objects removed.
    const auto domain = proxy.domain;
    editDemonstration([&](FakeDomainScanner &scanner) {
        // Matches by domain, unlike unlink(), so every listed proxy of that domain goes.
        scanner.proxies.removeIf([&](const std::shared_ptr<ValetProxy> &listed) { return listed->domain == domain; });
    });
}

void FakeValetInteractor::toggleSecure(ValetSite &site)
{
    Async::sleep(delayTime);
    site.secured = !site.secured;
}

void FakeValetInteractor::toggleSecure(ValetProxy &proxy)
{
    Async::sleep(delayTime);
    proxy.secured = !proxy.secured;
}

void FakeValetInteractor::isolate(ValetSite &site, const PhpVersion &version)
{
    Async::sleep(delayTime);
    // A version that is not among the cached installations yields a null pointer, which leaves the
    // site without isolation.
    site.isolatedPhpVersion = PhpEnvironments::shared().cachedPhpInstallations().value(version.text());
    site.unavailableIsolatedVersion = std::nullopt;
    // Must come after the version is replaced, as the earlier result belonged to the former PHP
    // version.
    site.evaluateCompatibility();
}

void FakeValetInteractor::unIsolate(ValetSite &site)
{
    Async::sleep(delayTime);
    site.isolatedPhpVersion = nullptr;
    site.unavailableIsolatedVersion = std::nullopt;
    site.evaluateCompatibility();
}
