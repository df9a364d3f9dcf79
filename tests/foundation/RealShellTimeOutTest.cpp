/*
 * Runs short real commands with unusual limits for attach: noTimeout, its negation and NaN let the
 * command finish, while an ordinary negative number stops it.
 */
#include "foundation/RealShell.h"
#include "foundation/ShellError.h"
#include "platform/Platform.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A streamed run without a limit must not be stopped at once: it ends when the command ends.
TEST(RealShellTimeOutTest, AnInfiniteOrMissingTimeOutLetsTheCommandRunToItsEnd)
{
    RealShell shell(Platform::commandShell(), QString(), QString());
    // NaN fails every ordered comparison and the negated value lies below zero, so a simple check
    // of the limit could treat either one wrongly.
    for (const double timeout : {ShellProtocol::noTimeout, -ShellProtocol::noTimeout, std::nan("")}) {
        SCOPED_TRACE(timeout);
        QStringList chunks;
        QElapsedTimer clock;
        clock.start();
        ShellOutput output;
        ASSERT_NO_THROW(output = shell.attach(
                            QStringLiteral("echo first; sleep 0.5; echo second; exit 4"),
                            [&](const QString &chunk, ShellStream) { chunks.append(chunk); }, timeout));
        // The command sleeps for half a second, so an earlier return would mean that it was cut
        // off.
        EXPECT_GE(clock.elapsed(), 450);
        EXPECT_EQ(output.exitCode, 4);
        EXPECT_EQ(output.out, "first\nsecond\n");
        EXPECT_EQ(chunks.join(QString()), "first\nsecond\n");
    }
}

TEST(RealShellTimeOutTest, ANegativeTimeOutStillStopsTheCommandAtOnce)
{
    RealShell shell(Platform::commandShell(), QString(), QString());
    QElapsedTimer clock;
    clock.start();
    // The bound below is shorter than the five-second sleep, so the exception must come from
    // stopping the command, not after its end.
    EXPECT_THROW(shell.attach(QStringLiteral("sleep 5"), {}, -1), ShellError);
    EXPECT_LT(clock.elapsed(), 4000);
}

} // namespace
