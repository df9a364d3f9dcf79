/*
 * Gives tests a complete made-up computer with PHP and Valet loaded from it, and puts the shared
 * objects back when it goes out of scope. The constructor first activates the machine, then drops
 * and reloads the shared state on top of it; the destructor works in the reverse order. The static
 * helpers change the fake disk while such a machine is active.
 */
#pragma once

#include "support/MadeUpMachine.h"

#include "foundation/TestableFileSystem.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpEnvironments.h"
#include "valet/Valet.h"
#include "valet/ValetSite.h"

// The made-up machine valet4-sites with its PHP 8.1, 8.2 and 8.3 loaded, and `linked` as the
// version the linked PHP reports (none: nothing is linked). Fresh PHP environments and Valet
// before and after.
class SitesMachine
{
public:
    static inline const QString home = QString::fromLatin1(MadeUpMachine::home);

    explicit SitesMachine(const std::optional<QString> &linked = QStringLiteral("8.3.14")) : m_machine(document(linked))
    {
        // Anything loaded from an earlier machine has to go before the loading below, which reads
        // from the one just put in place.
        PhpEnvironments::resetShared();
        Valet::resetShared();
        PhpEnvironments::shared().setCurrentInstall(linked ? PhpEnvironments::linkedInstallation() : nullptr);
        PhpEnvironments::shared().reloadPhpVersions();
        Valet::shared().loadConfiguration();
        MadeUpMachine::finishBackgroundWork();
    }
    ~SitesMachine()
    {
        // Pending work is finished first, so that it does not run against shared objects that are
        // being reset.
        MadeUpMachine::finishBackgroundWork();
        PhpEnvironments::resetShared();
        Valet::resetShared();
    }
    SitesMachine(const SitesMachine &) = delete;
    SitesMachine &operator=(const SitesMachine &) = delete;

    // Works only while the active file system is a TestableFileSystem, so a SitesMachine must be
    // alive.
    static TestableFileSystem &files() { return *ActiveFileSystem::sharedAs<TestableFileSystem>(); }
    // Full paths.
    static void text(const QString &path, const QString &content)
    {
        files().files.insert(path, std::make_shared<FakeFile>(FakeFileType::text, content));
    }
    static void folder(const QString &path)
    {
        files().files.insert(path, std::make_shared<FakeFile>(FakeFileType::directory));
    }

private:
    static TestableConfiguration document(const std::optional<QString> &linked)
    {
        auto machine = MadeUpMachine::document(QStringLiteral("valet4-sites"));
        if (linked)
            machine.commandOutput.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"),
                                         *linked + QLatin1Char('\n'));
        return machine;
    }

    // Members are destroyed after the destructor's body, so the machine is still in place while
    // the shared objects are reset.
    MadeUpMachine m_machine;
};

// The sites' names, in order.
inline QStringList names(const QList<std::shared_ptr<ValetSite>> &sites)
{
    QStringList result;
    for (const auto &site : sites)
        result.append(site->name);
    return result;
}
