#pragma once

#include "demo/DemoAnswer.h"

#include <QStringList>

#include <optional>

class DemoHomebrew;

// Valet on the demo machine. Its state is its folder on the made-up disk, as Valet keeps it:
// the parked folders in its configuration, the linked sites in "Sites", one nginx file per
// secured, isolated or proxied domain in "Nginx" and the certificates in "Certificates". Its
// commands change those files the way Valet does, and fail where Valet fails (an unknown site).
class DemoValet
{
public:
    explicit DemoValet(DemoHomebrew &homebrew) : m_homebrew(homebrew) {}

    // The words after the Valet program, run in `directory`.
    std::optional<DemoAnswer> answer(const QStringList &arguments, const QString &directory);

private:
    static QString folder();
    static QString tld();
    static QString domainOf(const QString &name);
    static QString nginxFile(const QString &name);
    static QString certificate(const QString &name, const QString &suffix);
    static bool secured(const QString &name);
    static std::optional<QString> isolatedFormula(const QString &name);

    // The name Valet knows the site by: the one given, or the one served from `directory` when
    // none is given; none for a site Valet does not know.
    static std::optional<QString> site(const QString &name, const QString &directory);
    static DemoAnswer unknownSite(const QString &name);
    // Rewrites the site's nginx file for its security and isolation; a plain site has none.
    static void writeSiteFile(const QString &name, bool secure, const std::optional<QString> &isolation);
    static void writeCertificate(const QString &name);
    static void removeCertificate(const QString &name);

    DemoAnswer secure(const QStringList &arguments, const QString &directory, bool on);
    DemoAnswer isolate(const QStringList &arguments, const QString &directory);
    DemoAnswer unisolate(const QStringList &arguments, const QString &directory);
    DemoAnswer link(const QStringList &arguments, const QString &directory);
    DemoAnswer links();
    DemoAnswer unlink(const QStringList &arguments, const QString &directory);
    DemoAnswer park(const QString &directory);
    DemoAnswer proxy(const QStringList &arguments);
    DemoAnswer unproxy(const QStringList &arguments);

    DemoHomebrew &m_homebrew;
};
