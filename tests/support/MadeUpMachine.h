#pragma once

#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/TestableConfiguration.h"
#include "platform/Platform.h"

// One of the made-up machines of tests/fixtures/machines, in place of the real one for the life
// of the object; afterwards every shared holder is back to the live machine.
class MadeUpMachine
{
public:
    static constexpr const char *home = "/Users/user";

    // `name` is the document's file name without ".json".
    static TestableConfiguration document(const QString &name)
    {
        return TestableConfiguration::loadFromFile(QStringLiteral(KESTRIN_FIXTURES "/machines/") + name
                                                   + QStringLiteral(".json"));
    }

    explicit MadeUpMachine(const QString &name) : MadeUpMachine(document(name)) {}

    // For a test that changes a document before it is installed.
    explicit MadeUpMachine(const TestableConfiguration &machine) : m_forced(machine.preferenceOverrides.keys())
    {
        Preferences::resetShared();
        machine.install(QString::fromLatin1(home));
    }

    ~MadeUpMachine()
    {
        // The test settings file outlives the store, so forced settings go back to their defaults.
        for (const auto name : m_forced)
            Preferences::update(name, std::nullopt);
        ActiveShell::reset();
        ActiveFileSystem::reset();
        ActiveCommand::reset();
        Platform::setMachineNameOverride({});
        Paths::reset();
        Preferences::resetShared();
    }

    MadeUpMachine(const MadeUpMachine &) = delete;
    MadeUpMachine &operator=(const MadeUpMachine &) = delete;

private:
    QList<PreferenceName> m_forced;
};
