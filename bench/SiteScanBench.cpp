/*
 * Measures Valet's site scan on a demo machine whose fake file system has been filled with
 * generated projects. For each size a machine document is built and installed, the shared PHP
 * environment and Valet are set up on it, and the sites are reloaded three times with the fastest
 * time kept. The shared objects are reset after each size, so the next one starts with fresh ones
 * on its own machine.
 */
#include "SiteScanBench.h"

#include "demo/DemoMachine.h"
#include "foundation/TestableConfiguration.h"
#include "php/PhpEnvironments.h"
#include "valet/Valet.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <memory>

namespace {

void addFile(TestableConfiguration &machine, const QString &path, FakeFileType type, const QString &content = {})
{
    // A directory entry carries no content at all, while a text file without any given carries an
    // empty string.
    machine.filesystem.insert(
        path,
        std::make_shared<FakeFile>(type, type == FakeFileType::directory ? std::nullopt : std::optional(content)));
}

// The demo machine with `count` more projects in its parked folder ~/Code, as a developer's are:
// each with a composer.json (its PHP requirement in one of the usual forms, a framework), every
// fifth with a .valetrc, every tenth isolated to PHP 8.1.
TestableConfiguration machineWithSites(int count)
{
    static const QStringList requirements{QStringLiteral("^8.1"),   QStringLiteral("^8.0|^8.1"),
                                          QStringLiteral("~8.2.0"), QStringLiteral(">=8.1"),
                                          QStringLiteral("8.3.*"),  QStringLiteral("^7.4 || ^8.0")};
    auto machine = DemoMachine::bundledDocument();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("project%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString folder = QStringLiteral("~/Code/") + name;
        addFile(machine, folder, FakeFileType::directory);
        // The requirements repeat every six projects: project00007 takes index 7 % 6 = 1, which is
        // "^8.0|^8.1".
        addFile(machine, folder + QStringLiteral("/composer.json"), FakeFileType::text,
                QStringLiteral(
                    "{\n    \"require\": {\n        \"php\": \"%1\",\n        \"laravel/framework\": \"^11.0\",\n"
                    "        \"guzzlehttp/guzzle\": \"^7.2\"\n    }\n}\n")
                    .arg(requirements.at(i % requirements.size())));
        // Every project isolated below also gets this file, since multiples of ten are multiples
        // of five: project00010 asks for 8.2 here and is isolated to 8.1 there, while project00005
        // has only this file.
        if (i % 5 == 0)
            addFile(machine, folder + QStringLiteral("/.valetrc"), FakeFileType::text, QStringLiteral("PHP=php@8.2\n"));
        if (i % 10 == 0)
            addFile(machine, QStringLiteral("~/.config/valet/Nginx/") + name + QStringLiteral(".test"),
                    FakeFileType::text,
                    QStringLiteral("# ISOLATED_PHP_VERSION=php@8.1\nserver {\n    listen 127.0.0.1:80;\n}\n"));
    }
    return machine;
}

struct Scan
{
    // Starts far above any real scan, so that the first round's time replaces it.
    double seconds = 1e9;
    qsizetype sites = 0;
};

// The best of three scans: the others include what the machine's first reads warm up.
Scan scan(int count)
{
    // The machine has to be in place before the shared objects are first used, because they are
    // then loaded from it.
    DemoMachine machine(machineWithSites(count));
    auto &environments = PhpEnvironments::shared();
    environments.determinePhpAlias();
    environments.reloadPhpVersions();
    environments.setCurrentInstall(PhpEnvironments::linkedInstallation());
    auto &valet = Valet::shared();
    valet.loadConfiguration();
    Scan best;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        valet.reloadSites();
        best.seconds = std::min(best.seconds, double(timer.nsecsElapsed()) / 1e9);
    }
    // Read before the reset below, as the sites belong to the shared Valet. This is the number
    // Valet found, not the number asked for, and the time per site is divided by it.
    best.sites = valet.sites().size();
    Valet::resetShared();
    PhpEnvironments::resetShared();
    TestableConfiguration::uninstall();
    return best;
}

} // namespace

void printSiteScanRows(std::FILE *table)
{
    std::fprintf(table, "\n%-34s %9s %12s\n", "site scan (made-up machine)", "wall", "per site");
    for (const int count : {1000, 10000}) {
        const auto measured = scan(count);
        std::fprintf(table, "%-34s %7.3f s %9.1f µs\n", qPrintable(QStringLiteral("%1 sites").arg(measured.sites)),
                     measured.seconds, measured.seconds / double(measured.sites) * 1e6);
        std::fflush(table);
    }
}
