/*
 * Starts the built program as a separate process with a temporary folder and home of its own, then
 * ends it by signal. DemoRun gathers everything the process prints in one string, which both waits
 * add to and the test searches. The order matters: the ready line has to be seen before a signal
 * is sent, and the exit has to be awaited before the exit code and the temporary folder say
 * anything.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program itself, started on its demo machine with a temporary folder and home of its own.
class DemoRun
{
public:
    DemoRun()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_temporary.path());
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("TEST_MODE"));
        m_process.setProcessEnvironment(environment);
        // Errors and ordinary output arrive in one stream, so a single string holds both.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(KESTRIN_PROGRAM), {QStringLiteral("--demo"), QStringLiteral("--v")});
    }

    ~DemoRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool waitFor(const QString &line, int milliseconds = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            if (m_output.contains(line))
                return true;
            // A false answer here may just mean 200 ms of silence, so the loop ends early only
            // when the process is gone as well.
            if (!m_process.waitForReadyRead(200) && m_process.state() == QProcess::NotRunning)
                break;
            m_output += QString::fromUtf8(m_process.readAll());
        }
        return m_output.contains(line);
    }

    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

    bool waitForExit()
    {
        const bool finished = m_process.waitForFinished(15000);
        // What was printed after the last waitFor() is picked up here, so that output() covers the
        // shutdown too.
        m_output += QString::fromUtf8(m_process.readAll());
        return finished;
    }

    QProcess &process() { return m_process; }
    QString output() const { return m_output; }
    QStringList leftovers() const
    {
        return QDir(m_temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private:
    // Members are destroyed in reverse order, so the process goes first and its folders are
    // removed after it.
    QTemporaryDir m_temporary;
    QTemporaryDir m_home;
    QProcess m_process;
    QString m_output;
};

TEST(DemoRunTest, InterruptAndTerminateQuitAsTheMenuDoesAndLeaveNothingBehind)
{
    // Each signal gets a fresh process and fresh folders, as a run cannot be used again after it
    // has quit.
    for (const int number : {SIGTERM, SIGINT}) {
        DemoRun run;
        ASSERT_TRUE(run.waitFor(QStringLiteral("Kestrin is ready to serve!"))) << run.output().toStdString();
        EXPECT_FALSE(run.leftovers().isEmpty()) << "the demo keeps its settings in the temporary folder";

        run.signal(number);
        ASSERT_TRUE(run.waitForExit()) << "signal " << number;
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit) << "signal " << number;
        EXPECT_EQ(run.process().exitCode(), 0) << "signal " << number;
        EXPECT_EQ(run.leftovers(), QStringList()) << "signal " << number;
        // What a made-up machine lacks is expected there, and no error.
        EXPECT_FALSE(run.output().contains(QStringLiteral("[E] "))) << run.output().toStdString();
    }
}

} // namespace
