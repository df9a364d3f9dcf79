/*
 * Checks that askToQuit ends the processes that run a given program file and returns their ids,
 * and that waitUntilEnded then reports them gone. Real processes are used: copies of the shell in
 * a temporary folder, which differ only in their path. One test also sets the hook for the
 * single-instance socket, a variable shared by the whole program.
 */
#include "platform/RunningInstances.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A copy of the shell under a program's own path, looping until it is ended.
class RunningCopy
{
public:
    explicit RunningCopy(const QString &program)
    {
        EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), program));
        process.start(program, {QStringLiteral("-c"), QStringLiteral("while :; do sleep 0.1; done")});
        EXPECT_TRUE(process.waitForStarted());
    }
    // Ends a copy that no test asked to quit, such as the other program, so that its endless loop
    // does not outlive the test.
    ~RunningCopy()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    QProcess process;
};

class RunningInstancesTest : public testing::Test
{
protected:
    // The hook holds references to a test's local variables, so it must be cleared before another
    // test could call it.
    void TearDown() override { RunningInstances::quitThroughSingleInstanceSocket = {}; }
    QTemporaryDir folder;
};

TEST_F(RunningInstancesTest, AsksOnlyTheProcessesOfTheProgramAndWaitsForThem)
{
    const QString program = folder.filePath(QStringLiteral("Kestrin"));
    RunningCopy kestrin(program);
    RunningCopy other(folder.filePath(QStringLiteral("Other")));

    const QList<qint64> asked = RunningInstances::askToQuit(program);
    EXPECT_EQ(asked, QList<qint64>{kestrin.process.processId()});
    EXPECT_TRUE(RunningInstances::waitUntilEnded(asked, 5));
    // QProcess learns of its child's end only by waiting or through events, so it is waited for
    // separately.
    EXPECT_TRUE(kestrin.process.waitForFinished(2000));
    EXPECT_EQ(other.process.state(), QProcess::Running);
    EXPECT_TRUE(RunningInstances::askToQuit(folder.filePath(QStringLiteral("Missing"))).isEmpty());
}

TEST_F(RunningInstancesTest, TheSingleInstanceSocketIsAskedFirst)
{
    const QString program = folder.filePath(QStringLiteral("Kestrin"));
    RunningCopy kestrin(program);
    int socketRequests = 0;
    RunningInstances::quitThroughSingleInstanceSocket = [&] {
        ++socketRequests;
        // The running program quits on the request, as Kestrin does.
        kestrin.process.terminate();
        return true;
    };

    const QList<qint64> asked = RunningInstances::askToQuit(program);
    EXPECT_EQ(socketRequests, 1);
    EXPECT_TRUE(RunningInstances::waitUntilEnded(asked, 5));
}

} // namespace
