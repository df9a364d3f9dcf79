#pragma once

#include "support/MadeUpMachine.h"

#include "foundation/ActiveShell.h"
#include "foundation/BatchFakeShellOutput.h"
#include "php/PhpEnvironments.h"
#include "valet/QtPrinters.h"
#include "valet/Valet.h"

// Changes to a made-up machine's document before it is installed.
namespace MachineEdit {

inline const QString prefix = QStringLiteral("/opt/homebrew");
inline const QString listing = QStringLiteral("ls /opt/homebrew/opt | grep php@");
inline const QString phpInfo = QStringLiteral("/opt/homebrew/bin/brew info php --json");

inline QString iniListing(const QString &php)
{
    return php + QStringLiteral(" --ini | grep -E -o '(/[^ ]+\\.ini)'");
}
inline QString kegBin(const QString &version)
{
    return prefix + QStringLiteral("/opt/php@") + version + QStringLiteral("/bin/");
}

inline void printLine(TestableConfiguration &machine, const QString &line, const QString &output)
{
    machine.shellOutput.insert(line, BatchFakeShellOutput{{FakeShellOutput{0, output, ShellStream::stdOut}}});
}

inline QString printedBy(const TestableConfiguration &machine, const QString &line)
{
    return machine.shellOutput.value(line).items.value(0).output;
}

// An old keg without ini files, listed before the others.
inline void addKeg(TestableConfiguration &machine, const QString &version, const QString &fullVersion)
{
    const QString bin = kegBin(version);
    machine.filesystem.insert(bin + QStringLiteral("php"), std::make_shared<FakeFile>(FakeFileType::binary));
    machine.filesystem.insert(bin + QStringLiteral("php-config"), std::make_shared<FakeFile>(FakeFileType::binary));
    machine.commandOutput.insert(bin + QStringLiteral("php-config --version"), fullVersion + QLatin1Char('\n'));
    machine.commandOutput.insert(bin + QStringLiteral("php -v"),
                                 QStringLiteral("PHP ") + fullVersion + QStringLiteral(" (cli)\n"));
    printLine(machine, iniListing(bin + QStringLiteral("php")), QString());
    printLine(machine, listing, QStringLiteral("php@") + version + QLatin1Char('\n') + printedBy(machine, listing));
}

} // namespace MachineEdit

// A made-up machine with fresh PHP environments and a fresh Valet, whose version is read the way
// the start-up reads it. Background work of the flows is finished before the machine goes.
class PhpMachine
{
public:
    explicit PhpMachine(const QString &name, bool readValetVersion = true)
        : PhpMachine(MadeUpMachine::document(name), readValetVersion)
    {}

    explicit PhpMachine(const TestableConfiguration &document, bool readValetVersion = true,
                        const QString &home = QString::fromLatin1(MadeUpMachine::home))
        : m_machine(document, home)
    {
        PhpEnvironments::resetShared();
        Valet::resetShared();
        // As the start-up does first once its checks have passed.
        PhpEnvironments::shared().setCurrentInstall(PhpEnvironments::linkedInstallation());
        if (readValetVersion && Valet::shared().installed())
            Valet::shared().setVersion(
                Valet::readVersion(ActiveShell::shared().pipe(QStringLiteral("valet --version")).out));
    }

    ~PhpMachine()
    {
        MadeUpMachine::finishBackgroundWork();
        PhpEnvironments::resetShared();
        Valet::resetShared();
    }

    PhpMachine(const PhpMachine &) = delete;
    PhpMachine &operator=(const PhpMachine &) = delete;

    static PhpEnvironments &environments() { return PhpEnvironments::shared(); }

    // What the start-up does: the alias first, then the versions; the helper scripts the reload
    // writes in the background are finished, so that their log lines come before the test's.
    static void loadVersions()
    {
        environments().determinePhpAlias();
        environments().reloadPhpVersions();
        MadeUpMachine::finishBackgroundWork();
    }

    // The versions, then, where Valet is installed, its features, configuration and sites.
    static void loadVersionsAndValet()
    {
        loadVersions();
        auto &valet = Valet::shared();
        if (!valet.installed())
            return;
        valet.determineFeatures();
        valet.loadConfiguration();
        valet.reloadSites();
    }

private:
    MadeUpMachine m_machine;
};
