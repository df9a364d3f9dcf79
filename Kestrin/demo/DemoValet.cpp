#include "demo/DemoValet.h"

#include "demo/DemoFileSystem.h"
#include "demo/DemoHomebrew.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/FileSystemProtocol.h"
#include "foundation/KestrinError.h"
#include "foundation/Paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

FileSystemProtocol &disk()
{
    return ActiveFileSystem::shared();
}

QString expanded(const QString &path)
{
    return FileSystemProtocol::expandTilde(path, Paths::homePath());
}

QJsonObject configuration()
{
    try {
        return QJsonDocument::fromJson(disk().getStringFromFile(QStringLiteral("~/.config/valet/config.json")).toUtf8())
            .object();
    } catch (const KestrinError &) {
        return {};
    }
}

QString loopback()
{
    return configuration().value(QStringLiteral("loopback")).toString(QStringLiteral("127.0.0.1"));
}

// The server block that sends plain requests on to the secure one.
QString redirectBlock(const QString &domain)
{
    return QStringLiteral("server {\n    listen %1:80;\n    server_name %2 www.%2 *.%2;\n    return 301 "
                          "https://$host$request_uri;\n}\n\n")
        .arg(loopback(), domain);
}

QString listenLines(const QString &domain, bool secure, const QString &certificates)
{
    QString lines = QStringLiteral("    listen %1:%2;\n    server_name %3 www.%3 *.%3;\n")
                        .arg(loopback(), secure ? QStringLiteral("443 ssl") : QStringLiteral("80"), domain);
    if (secure)
        lines +=
            QStringLiteral("    ssl_certificate \"%1.crt\";\n    ssl_certificate_key \"%1.key\";\n").arg(certificates);
    return lines;
}

// The name given after "--site"; empty for the site of the folder the command runs in.
QString siteOption(const QStringList &arguments)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--site"));
    return option >= 0 ? arguments.value(option + 1) : QString();
}

} // namespace

QString DemoValet::folder()
{
    return expanded(QStringLiteral("~/.config/valet"));
}

QString DemoValet::tld()
{
    return configuration().value(QStringLiteral("tld")).toString(QStringLiteral("test"));
}

QString DemoValet::domainOf(const QString &name)
{
    // Valet takes a name with or without its top-level domain.
    const QString suffix = QLatin1Char('.') + tld();
    return name.endsWith(suffix) ? name : name + suffix;
}

QString DemoValet::nginxFile(const QString &name)
{
    return folder() + QStringLiteral("/Nginx/") + domainOf(name);
}

QString DemoValet::certificate(const QString &name, const QString &suffix)
{
    return folder() + QStringLiteral("/Certificates/") + domainOf(name) + suffix;
}

bool DemoValet::secured(const QString &name)
{
    return disk().fileExists(certificate(name, QStringLiteral(".key")));
}

std::optional<QString> DemoValet::isolatedFormula(const QString &name)
{
    static const QRegularExpression marker(QStringLiteral("ISOLATED_PHP_VERSION=(?<formula>php@\\d+\\.\\d+)"));
    try {
        const auto match = marker.match(disk().getStringFromFile(nginxFile(name)));
        if (match.hasMatch())
            return match.captured(QStringLiteral("formula"));
    } catch (const KestrinError &) {
    }
    return std::nullopt;
}

std::optional<QString> DemoValet::site(const QString &name, const QString &directory)
{
    const QString sites = folder() + QStringLiteral("/Sites");
    const QString suffix = QLatin1Char('.') + tld();
    const QString bare = name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
    // A link first: Valet serves a linked folder under the link's name.
    for (const auto &link : DemoFileSystem::entriesOf(sites)) {
        const QString path = sites + QLatin1Char('/') + link;
        if (!disk().isSymlink(path))
            continue;
        const QString destination = disk().getDestinationOfSymlink(path);
        if (bare.isEmpty() ? destination == directory : link == bare)
            return link;
    }
    for (const auto &parked : configuration().value(QStringLiteral("paths")).toArray()) {
        const QString path = expanded(parked.toString());
        if (bare.isEmpty()) {
            if (directory.section(QLatin1Char('/'), 0, -2) == path && disk().directoryExists(directory))
                return directory.section(QLatin1Char('/'), -1);
        } else if (disk().directoryExists(path + QLatin1Char('/') + bare)) {
            return bare;
        }
    }
    return std::nullopt;
}

DemoAnswer DemoValet::unknownSite(const QString &name)
{
    return DemoAnswer::failed(QStringLiteral("The [%1] site could not be found in Valet's site paths.").arg(name));
}

void DemoValet::writeSiteFile(const QString &name, bool secure, const std::optional<QString> &isolation)
{
    const QString file = nginxFile(name);
    if (!secure && !isolation) {
        disk().remove(file);
        return;
    }
    const QString domain = domainOf(name);
    const QString socket = isolation
        ? QStringLiteral("valet") + QString(*isolation).remove(QRegularExpression(QStringLiteral("\\D")))
        : QStringLiteral("valet");
    QString text = isolation ? QStringLiteral("# ISOLATED_PHP_VERSION=") + *isolation + QLatin1Char('\n') : QString();
    if (secure)
        text += redirectBlock(domain);
    text += QStringLiteral("server {\n") + listenLines(domain, secure, certificate(name, QString()))
        + QStringLiteral("    root /;\n\n    location ~ [^/]\\.php(/|$) {\n        fastcgi_pass \"unix:%1/%2.sock\";\n"
                         "        include fastcgi_params;\n    }\n}\n")
              .arg(folder(), socket);
    disk().writeAtomicallyToFile(file, text);
}

void DemoValet::writeCertificate(const QString &name)
{
    disk().writeAtomicallyToFile(certificate(name, QStringLiteral(".crt")),
                                 QStringLiteral("-----BEGIN CERTIFICATE-----\n"));
    disk().writeAtomicallyToFile(certificate(name, QStringLiteral(".key")),
                                 QStringLiteral("-----BEGIN PRIVATE KEY-----\n"));
}

void DemoValet::removeCertificate(const QString &name)
{
    disk().remove(certificate(name, QStringLiteral(".crt")));
    disk().remove(certificate(name, QStringLiteral(".key")));
}

std::optional<DemoAnswer> DemoValet::answer(const QStringList &arguments, const QString &directory)
{
    const QString verb = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (verb == QLatin1String("secure") || verb == QLatin1String("unsecure"))
        return secure(rest, directory, verb == QLatin1String("secure"));
    if (verb == QLatin1String("isolate"))
        return isolate(rest, directory);
    if (verb == QLatin1String("unisolate"))
        return unisolate(rest, directory);
    if (verb == QLatin1String("link"))
        return link(rest, directory);
    if (verb == QLatin1String("links"))
        return links();
    if (verb == QLatin1String("unlink"))
        return unlink(rest, directory);
    if (verb == QLatin1String("park"))
        return park(directory);
    if (verb == QLatin1String("proxy"))
        return proxy(rest);
    if (verb == QLatin1String("unproxy"))
        return unproxy(rest);
    return std::nullopt;
}

DemoAnswer DemoValet::secure(const QStringList &arguments, const QString &directory, bool on)
{
    const auto found = site(arguments.value(0), directory);
    if (!found)
        return unknownSite(arguments.value(0).isEmpty() ? directory.section(QLatin1Char('/'), -1) : arguments.value(0));
    if (on)
        writeCertificate(*found);
    else
        removeCertificate(*found);
    writeSiteFile(*found, on, isolatedFormula(*found));
    const QString domain = domainOf(*found);
    return DemoAnswer::done(
        on ? QStringLiteral("The [%1] site has been secured with a fresh TLS certificate.\n").arg(domain)
           : QStringLiteral("The [%1] site will now serve traffic over HTTP.\n").arg(domain));
}

DemoAnswer DemoValet::isolate(const QStringList &arguments, const QString &directory)
{
    const QString name = siteOption(arguments);
    const QString formula = arguments.value(0);
    const auto found = site(name, directory);
    if (!found)
        return unknownSite(name);
    const QString keg = m_homebrew.kegName(formula);
    if (!m_homebrew.hasKeg(keg))
        return DemoAnswer::failed(QStringLiteral("Error: ") + formula + QStringLiteral(" is not installed."));
    writeSiteFile(*found, secured(*found), formula);
    m_homebrew.setServiceRuns(keg, true);
    return DemoAnswer::done(QStringLiteral("The site [%1] is now using %2.\n").arg(domainOf(*found), formula));
}

DemoAnswer DemoValet::unisolate(const QStringList &arguments, const QString &directory)
{
    const QString name = siteOption(arguments);
    const auto found = site(name, directory);
    if (!found)
        return unknownSite(name);
    writeSiteFile(*found, secured(*found), std::nullopt);
    return DemoAnswer::done(
        QStringLiteral("The site [%1] is now using the default PHP version.\n").arg(domainOf(*found)));
}

DemoAnswer DemoValet::link(const QStringList &arguments, const QString &directory)
{
    const QString name = arguments.value(0).isEmpty() ? directory.section(QLatin1Char('/'), -1) : arguments.value(0);
    const QString path = folder() + QStringLiteral("/Sites/") + name;
    disk().remove(path);
    disk().createSymbolicLink(directory, path);
    return DemoAnswer::done(QStringLiteral("A [%1] symbolic link has been created in [%2].\n").arg(name, path));
}

DemoAnswer DemoValet::links()
{
    const QString sites = folder() + QStringLiteral("/Sites");
    DemoAnswer answer;
    answer.print(QStringLiteral("| Site | SSL | URL | Path |"));
    for (const auto &link : DemoFileSystem::entriesOf(sites)) {
        if (!disk().isSymlink(sites + QLatin1Char('/') + link))
            continue;
        const bool secure = secured(link);
        answer.print(QStringLiteral("| %1 | %2 | %3://%4 | %5 |")
                         .arg(link, secure ? QStringLiteral("X") : QString(),
                              secure ? QStringLiteral("https") : QStringLiteral("http"), domainOf(link),
                              disk().getDestinationOfSymlink(sites + QLatin1Char('/') + link)));
    }
    return answer;
}

DemoAnswer DemoValet::unlink(const QStringList &arguments, const QString &directory)
{
    const auto found = site(arguments.value(0), directory);
    const QString path = found ? folder() + QStringLiteral("/Sites/") + *found : QString();
    if (!found || !disk().isSymlink(path))
        return unknownSite(arguments.value(0));
    // Valet takes the site's security with its link.
    removeCertificate(*found);
    disk().remove(nginxFile(*found));
    disk().remove(path);
    return DemoAnswer::done(QStringLiteral("The [%1] symbolic link has been removed.\n").arg(*found));
}

DemoAnswer DemoValet::park(const QString &directory)
{
    auto object = configuration();
    auto paths = object.value(QStringLiteral("paths")).toArray();
    if (!paths.contains(directory))
        paths.append(directory);
    object.insert(QStringLiteral("paths"), paths);
    disk().writeAtomicallyToFile(folder() + QStringLiteral("/config.json"),
                                 QString::fromUtf8(QJsonDocument(object).toJson()));
    return DemoAnswer::done(QStringLiteral("This directory has been added to Valet's paths.\n"));
}

DemoAnswer DemoValet::proxy(const QStringList &arguments)
{
    const QString name = arguments.value(0);
    const QString target = arguments.value(1);
    if (name.isEmpty() || target.isEmpty())
        return DemoAnswer::failed(QStringLiteral("Not enough arguments (missing: \"domain, host\")."));
    const bool secure = arguments.mid(2).contains(QStringLiteral("--secure"));
    const QString domain = domainOf(name);
    if (secure)
        writeCertificate(name);
    else
        removeCertificate(name);
    const QString text = (secure ? redirectBlock(domain) : QString()) + QStringLiteral("server {\n")
        + listenLines(domain, secure, certificate(name, QString()))
        + QStringLiteral("\n    location / {\n        proxy_pass %1;\n        proxy_set_header Host $host;\n    }\n}\n")
              .arg(target);
    disk().writeAtomicallyToFile(nginxFile(name), text);
    return DemoAnswer::done(QStringLiteral("Valet will now proxy [%1://%2] traffic to [%3].\n")
                                .arg(secure ? QStringLiteral("https") : QStringLiteral("http"), domain, target));
}

DemoAnswer DemoValet::unproxy(const QStringList &arguments)
{
    const QString name = arguments.value(0);
    QString text;
    try {
        text = disk().getStringFromFile(nginxFile(name));
    } catch (const KestrinError &) {
    }
    if (!text.contains(QLatin1String("proxy_pass ")))
        return DemoAnswer::failed(QStringLiteral("There is no proxy for [%1].").arg(domainOf(name)));
    removeCertificate(name);
    disk().remove(nginxFile(name));
    return DemoAnswer::done(QStringLiteral("Valet will no longer proxy [%1].\n").arg(domainOf(name)));
}
