#include "valet/ValetInteractor.h"

#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "homebrew/BrewServices.h"
#include "valet/ValetInteractionError.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <QRegularExpression>

#include <optional>

namespace {

const QString joiner = QStringLiteral(" && ");

// A proxy target's host goes into nginx's configuration: host-name characters only.
bool isHostName(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9.][A-Za-z0-9.-]*")));
    return pattern.match(text).hasMatch();
}

// Nothing runs; the reason goes to the log and, through the error, into the alert.
[[noreturn]] void refuse(const QString &reason)
{
    Log::warning(reason);
    throw ValetInteractionError(QString(), reason);
}

// A name is one quoted word whatever it holds; only these would change what the command does.
std::optional<QString> nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Refused an empty site name or domain.");
    if (name.startsWith(QLatin1Char('-')))
        return QStringLiteral("Refused the name \"%1\": Valet would read a name that starts with \"-\" as an option.")
            .arg(name);
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) || name.contains(QChar(0)))
        return QStringLiteral("Refused the name \"%1\": a line break or NUL character would cut the command in two.")
            .arg(name);
    // Valet keeps a site as a link of that name in one folder, a proxy as a file of that name.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("Refused the name \"%1\": Valet names a file after it, which \"/\", \".\" or \"..\" "
                              "would turn into another path.")
            .arg(name);
    return std::nullopt;
}

void requireName(const QString &name)
{
    if (const auto problem = nameProblem(name))
        refuse(*problem);
}

// An http or https address of a host, with a port at most.
bool isProxyTarget(const QString &target)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("https?://(?<host>[^/:]+)(:(?<port>[0-9]{1,5}))?/?")),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(target);
    const auto port = match.captured(QStringLiteral("port"));
    return match.hasMatch() && isHostName(match.captured(QStringLiteral("host")))
        && (port.isEmpty() || (port.toInt() >= 1 && port.toInt() <= 65535));
}

void requireProxyTarget(const QString &target)
{
    if (!isProxyTarget(target))
        refuse(QStringLiteral("Refused the proxy target \"%1\": it must be an http or https address of a host, with at "
                              "most a port.")
                   .arg(target));
}

bool succeeds(const QString &line)
{
    return ActiveShell::shared().pipe(line).succeeded();
}

void runOrThrow(const QString &line)
{
    if (!succeeds(line))
        throw ValetInteractionError(line);
}

QString proxyLine(const QString &domain, const QString &target, bool secure)
{
    return Paths::valet() + QStringLiteral(" proxy ") + shellQuote(domain) + QLatin1Char(' ') + shellQuote(target)
        + (secure ? QStringLiteral(" --secure") : QString());
}

// What Valet's isolation changes: the site's nginx file, and with it the version that serves
// the site and whether that version fits the project.
void refreshIsolation(ValetSite &site)
{
    site.determineIsolated();
    site.determineComposerPhpVersion();
    site.determineValetPhpFileInfo();
    site.evaluateCompatibility();
}

} // namespace

bool ValetInteractor::acceptsName(const QString &name)
{
    return !nameProblem(name);
}

bool ValetInteractor::acceptsProxyTarget(const QString &target)
{
    return isProxyTarget(target);
}

ValetInteractor &ValetInteractor::shared()
{
    static ValetInteractor instance;
    return instance;
}

void ValetInteractor::link(const QString &path, const QString &name)
{
    requireName(name);
    runOrThrow(QStringLiteral("cd -- ") + shellQuote(path) + joiner + Paths::valet() + QStringLiteral(" link ")
               + shellQuote(name) + joiner + Paths::valet() + QStringLiteral(" links"));
}

void ValetInteractor::unlink(const ValetSite &site)
{
    requireName(site.name);
    runOrThrow(Paths::valet() + QStringLiteral(" unlink ") + shellQuote(site.name));
}

void ValetInteractor::proxy(const QString &domain, const QString &target, bool secure)
{
    requireName(domain);
    requireProxyTarget(target);
    const auto line = proxyLine(domain, target, secure);
    const bool created = succeeds(line);
    BrewServices::restartNginx();
    if (!created)
        throw ValetInteractionError(line);
}

void ValetInteractor::remove(const ValetProxy &proxy)
{
    requireName(proxy.domain);
    runOrThrow(Paths::valet() + QStringLiteral(" unproxy ") + shellQuote(proxy.domain));
}

void ValetInteractor::toggleSecure(ValetSite &site)
{
    const bool wasSecured = site.secured;
    const auto line = QStringLiteral("cd -- ") + shellQuote(site.absolutePath) + joiner + QStringLiteral("sudo ")
        + Paths::valet() + (wasSecured ? QStringLiteral(" unsecure") : QStringLiteral(" secure")) + joiner
        + QStringLiteral("exit");
    const bool ran = succeeds(line);
    site.determineSecured();
    if (!ran || site.secured == wasSecured)
        throw ValetInteractionError(line);
}

void ValetInteractor::toggleSecure(ValetProxy &proxy)
{
    // Both lines need the values: refusing between them would leave the proxy removed.
    requireName(proxy.domain);
    requireProxyTarget(proxy.target);
    const bool wasSecured = proxy.secured;
    const auto removal = Paths::valet() + QStringLiteral(" unproxy ") + shellQuote(proxy.domain);
    const auto creation = proxyLine(proxy.domain, proxy.target, !wasSecured);
    const auto command = removal + joiner + creation;
    // A failed removal leaves the proxy in place, and the creation replaces it all the same.
    succeeds(removal);
    if (!succeeds(creation)) {
        const bool restored = succeeds(proxyLine(proxy.domain, proxy.target, wasSecured));
        proxy.determineSecured();
        throw ValetInteractionError(
            command,
            restored ? QStringLiteral(
                           "The proxy could not be created again with the other security and was restored as it was: ")
                    + command
                     : QStringLiteral("The proxy could not be created again and is gone: ") + command);
    }
    proxy.determineSecured();
    if (proxy.secured == wasSecured)
        throw ValetInteractionError(command);
    BrewServices::restartNginx();
}

PhpVersion ValetInteractor::checkedPhpVersion(const QString &version)
{
    auto checked = PhpVersion::from(version);
    if (!checked)
        refuse(QStringLiteral("Refused the PHP version \"%1\": it must be major.minor digits.").arg(version));
    return *std::move(checked);
}

void ValetInteractor::isolate(ValetSite &site, const PhpVersion &version)
{
    requireName(site.name);
    const auto line = QStringLiteral("sudo ") + Paths::valet() + QStringLiteral(" isolate ")
        + shellQuote(QStringLiteral("php@") + version.text()) + QStringLiteral(" --site ") + shellQuote(site.name);
    const bool ran = succeeds(line);
    refreshIsolation(site);
    if (!ran || !site.isolatedPhpVersion)
        throw ValetInteractionError(line);
}

void ValetInteractor::unIsolate(ValetSite &site)
{
    requireName(site.name);
    const auto line =
        QStringLiteral("sudo ") + Paths::valet() + QStringLiteral(" unisolate --site ") + shellQuote(site.name);
    const bool ran = succeeds(line);
    refreshIsolation(site);
    // A site isolated to a version that is not installed is still isolated.
    if (!ran || site.isolatedPhpVersion || site.unavailableIsolatedVersion)
        throw ValetInteractionError(line);
}
