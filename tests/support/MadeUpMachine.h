#pragma once

#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Async.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/TestableConfiguration.h"
#include "platform/Platform.h"

#include <QCoreApplication>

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

    // The same machine with Homebrew under `prefix` in place of /opt/homebrew, on `architecture`:
    // every path, command line and answer that names the prefix names the new one.
    static TestableConfiguration movedTo(const TestableConfiguration &machine, const QString &prefix,
                                         const QString &architecture)
    {
        auto moved = TestableConfiguration::fromJson(
            QString::fromUtf8(machine.toJson()).replace(QStringLiteral("/opt/homebrew"), prefix).toUtf8());
        moved.architecture = architecture;
        return moved;
    }

    // For a test that changes a document before it is installed; `homeFolder` is what "~"
    // stands for (a temporary folder where the program writes to the disk itself).
    explicit MadeUpMachine(const TestableConfiguration &machine, const QString &homeFolder = QString::fromLatin1(home))
    {
        Preferences::resetShared();
        machine.install(homeFolder);
    }

    ~MadeUpMachine() { restoreLiveMachine(); }

    // Every shared holder back to the live machine, once the background work is over.
    static void restoreLiveMachine()
    {
        finishBackgroundWork();
        TestableConfiguration::uninstall();
    }

    // Work the flows started on the pool, and the steps it posted to the GUI thread, run to their
    // end, so that none of it outlives the machine it works on.
    static void finishBackgroundWork()
    {
        // A worker may wait for a step on the GUI thread (a published value): keep serving them.
        for (int round = 0; round < 3; ++round) {
            while (!Async::workers().waitForDone(10) || !Async::idle())
                QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    MadeUpMachine(const MadeUpMachine &) = delete;
    MadeUpMachine &operator=(const MadeUpMachine &) = delete;
};
