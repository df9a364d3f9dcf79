/*
 * Exercises how a launch either becomes the running one or hands its line to the one already
 * there, with real sockets, lock files and folders. The running instance lives on the test's
 * thread and serves only while that thread handles events, which is what spinUntil is for. Calls
 * that block until they are answered run through std::async on a thread of their own, or the two
 * sides would wait for each other. Signals fill the lists of received lines and refusals, which
 * the tests read after spinning and clear between table cases.
 */
#include "platform/SingleInstance.h"

#include "foundation/ScopedVariable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Claim = SingleInstance::Claim;

// Runs the GUI thread's events until `done` holds or the time is up; false when it is up.
template <typename Predicate> bool spinUntil(Predicate done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds at once. A
    // condition that is always false turns this into a pause of fixed length during which events
    // are still served; some tests use it to give an unwanted line time to arrive.
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Uses lstat, so a link is reported as a link and not as what it points to. The result is 0 when
// the path cannot be examined.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

class SingleInstanceTest : public testing::Test
{
protected:
    // Lies below the temporary folder but is not created here: the claim has to make it, unless a
    // test puts something there first.
    QString folder() const { return base.filePath(QStringLiteral("kestrin")); }

    // The running launch, listening and noting what it was handed and what it refused.
    std::unique_ptr<SingleInstance> running()
    {
        // The connected lambdas capture the fixture, so the returned instance must not outlive it;
        // held in a test's local variable, it goes first.
        auto instance = std::make_unique<SingleInstance>(folder(), QStringLiteral("kestrin.socket"));
        EXPECT_EQ(instance->claim(QString()), Claim::primary) << instance->problem().toStdString();
        QObject::connect(instance.get(), &SingleInstance::lineReceived,
                         [this](const QString &line) { received.append(line); });
        QObject::connect(instance.get(), &SingleInstance::connectionRefused,
                         [this](const QString &reason) { refused.append(reason); });
        return instance;
    }

    // A later launch, as a second process would make it: it blocks, so it runs on its own
    // thread while this one serves.
    Claim laterLaunch(const QString &line)
    {
        // The second instance is created, used and destroyed on the same thread, and the line is
        // copied into the lambda.
        auto claim = std::async(std::launch::async, [this, line] {
            SingleInstance later(folder(), QStringLiteral("kestrin.socket"));
            return later.claim(line);
        });
        // Spinning must come before get(): a blocking get() would stop this thread from serving
        // the very connection the launch is waiting on.
        EXPECT_TRUE(
            spinUntil([&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
        return claim.get();
    }

    QTemporaryDir base;
    QStringList received;
    QStringList refused;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsLineToTheRunningOneInAFolderOnlyTheUserOpens)
{
    auto first = running();
    EXPECT_TRUE(first->isListening());
    EXPECT_EQ(modeOf(folder()) & 0777, 0700u);
    // Looks only at the bits for group and others; the owner's bits may be anything.
    EXPECT_EQ(modeOf(first->socketPath()) & 077, 0u);

    EXPECT_EQ(laterLaunch(QStringLiteral("kestrin://switch/php/8.3")), Claim::handedOver);
    // An empty line, from a launch that was given nothing to do, is handed over too and arrives as
    // an empty string.
    EXPECT_EQ(laterLaunch(QString()), Claim::handedOver);
    // A launch may have its answer before the test has seen the signal, so the lines are waited
    // for.
    EXPECT_TRUE(spinUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("kestrin://switch/php/8.3"), QString()}));
    EXPECT_TRUE(refused.isEmpty());

    // The running one leaves nothing behind when it ends.
    const QString socket = first->socketPath();
    // The path was copied beforehand because the instance is gone after this.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(socket));
}

TEST_F(SingleInstanceTest, WhatACrashedLaunchLeftIsReplacedNeverFollowed)
{
    ASSERT_TRUE(QDir().mkdir(folder()));
    const QString socketPath = QDir(folder()).filePath(QStringLiteral("kestrin.socket"));

    // A socket nobody listens on any more.
    {
        // bind creates the socket file and close does not remove it, so the path stays behind with
        // nobody listening, as after a crash.
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        // The terminating zero is not copied; it comes from the zeroed structure. The path has to
        // be shorter than sun_path, which holds only about a hundred bytes.
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(descriptor);
        ASSERT_TRUE(S_ISSOCK(modeOf(socketPath)));
        auto first = running();
        EXPECT_EQ(laterLaunch(QStringLiteral("kestrin://list")), Claim::handedOver);
        EXPECT_TRUE(spinUntil([&] { return received == QStringList{QStringLiteral("kestrin://list")}; }));
    }

    // A link to a file elsewhere: the link goes, the file stays as it was.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep");
    precious.close();
    // Works only because the instance of the block above has ended and removed its socket: a link
    // cannot be made where a file exists.
    ASSERT_TRUE(QFile::link(target, socketPath));
    {
        auto first = running();
        // As modeOf does not follow links, this shows that the link itself was replaced by a
        // socket.
        EXPECT_TRUE(S_ISSOCK(modeOf(socketPath)));
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    }
}

TEST_F(SingleInstanceTest, AFolderThatIsALinkIsNotUsedAndAnOpenOneIsClosed)
{
    QTemporaryDir elsewhere;
    // A linked folder makes the claim unavailable, with a problem text, and the folder it points
    // to stays empty, so nothing was written through the link.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    SingleInstance linked(folder(), QStringLiteral("kestrin.socket"));
    EXPECT_EQ(linked.claim(QString()), Claim::unavailable);
    EXPECT_FALSE(linked.problem().isEmpty());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // Removes the link only, which frees the name for a real folder.
    ASSERT_TRUE(QFile::remove(folder()));

    ASSERT_TRUE(QDir().mkdir(folder()));
    // Set with chmod because the mode mkdir gives depends on the umask. The claim must then narrow
    // 0777 to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    auto first = running();
    EXPECT_EQ(modeOf(folder()) & 0777, 0700u);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAnotherUsersFolderInTheTemporaryFolderChangesNothing)
{
    QTemporaryDir home;
    QTemporaryDir temporary;
    // Without XDG_RUNTIME_DIR the default folder must come out below HOME and not below TMPDIR,
    // where anybody could have made it first. Both point to temporary folders, so the test keeps
    // away from the user's real ones.
    const ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedVariable homeVariable("HOME", home.path().toUtf8());
    const ScopedVariable temporaryVariable("TMPDIR", temporary.path().toUtf8());

    // Another user made the folder a launch without a runtime folder once used, before Kestrin.
    const QString planted = QDir(temporary.path()).filePath(QStringLiteral("kestrin-%1").arg(uint(::geteuid())));
    ASSERT_TRUE(QDir().mkdir(planted));
    // Only root may give a folder away. For other users the planted folder stays their own, so the
    // test checks where the default folder lies and then skips the part about ownership.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }

    const QString folder = SingleInstance::defaultFolder();
    EXPECT_TRUE(folder.startsWith(home.path() + QLatin1Char('/'))) << folder.toStdString();
    SingleInstance first(folder, QStringLiteral("kestrin.socket"));
    EXPECT_EQ(first.claim(QString()), Claim::primary) << first.problem().toStdString();
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);

    // The same folder, where another user owns it, is still refused.
    if (!asRoot)
        GTEST_SKIP() << "only root can give a folder to another user";
    SingleInstance foreign(planted, QStringLiteral("kestrin.socket"));
    EXPECT_EQ(foreign.claim(QString()), Claim::unavailable);
    EXPECT_TRUE(foreign.problem().contains(QStringLiteral("not a folder of this user's own")));
    EXPECT_TRUE(QDir(planted).isEmpty());
}

TEST_F(SingleInstanceTest, AnotherUsersConnectionIsRefused)
{
    auto first = running();
    // Serving the next user id makes the test's own connections count as foreign, so no second
    // account is needed.
    first->setServedUser(uint(::geteuid()) + 1);
    // The launch ends with noAnswer and does not become primary: a refusal is no reason to take
    // over.
    EXPECT_EQ(laterLaunch(QStringLiteral("kestrin://services/stop")), Claim::noAnswer);
    EXPECT_TRUE(spinUntil([&] { return !refused.isEmpty(); }));
    EXPECT_TRUE(received.isEmpty());
}

// The running one is held up (stopped, or busy on its GUI thread) while a later launch waits: the
// launch never goes on alone; its line is run once when the running one answers in time, and not
// at all when the launch gave up first.
TEST_F(SingleInstanceTest, ALaunchWaitsForASlowRunningOneAndItsLineIsRunOnceOrNotAtAll)
{
    // Times are in milliseconds. With 600 held up and a patience of 5000 the answer arrives in
    // time; with 1200 against 300 the launch has given up about 900 before anything is served.
    const struct
    {
        const char *name;
        int heldUp;
        int patience;
        Claim claim;
        QStringList received;
    } cases[] = {
        {"answers in time", 600, 5000, Claim::handedOver, {"kestrin://list"}},
        {"answers after the launch gave up", 1200, 300, Claim::noAnswer, {}},
    };
    for (const auto &c : cases) {
        received.clear();
        refused.clear();
        auto first = running();
        auto claim = std::async(std::launch::async, [&] {
            SingleInstance later(folder(), QStringLiteral("kestrin.socket"));
            later.setPatience(c.patience);
            const Claim result = later.claim(QStringLiteral("kestrin://list"));
            return std::make_pair(result, later.problem());
        });
        // Nothing is served meanwhile.
        QThread::msleep(c.heldUp);
        ASSERT_TRUE(
            spinUntil([&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000))
            << c.name;
        const auto [result, problem] = claim.get();
        EXPECT_EQ(result, c.claim) << c.name << ": " << problem.toStdString();
        // Keeps serving for a while, so that a line run late or a second time would show up in the
        // list.
        spinUntil([] { return false; }, 300);
        EXPECT_EQ(received, c.received) << c.name;
        // The abandoned connection is still served once the events run again, and must then end as
        // a refusal and not as a line.
        if (c.claim == Claim::noAnswer) {
            EXPECT_TRUE(problem.contains(first->socketPath())) << problem.toStdString();
            EXPECT_FALSE(refused.isEmpty()) << c.name;
        }
        EXPECT_TRUE(first->isListening());
    }
}

// A launch that is becoming the running one holds the lock; the others wait for it, and when it
// takes too long they end without listening.
TEST_F(SingleInstanceTest, ALaunchThatCannotTakeTheLockInTimeNeverListens)
{
    // The lock file lies in this folder, which no claim has created yet.
    ASSERT_TRUE(QDir().mkdir(folder()));
    const QString socketPath = QDir(folder()).filePath(QStringLiteral("kestrin.socket"));
    // Held by a launch that is alive.
    QLockFile starting(socketPath + QStringLiteral(".lock"));
    ASSERT_TRUE(starting.tryLock(0));
    auto claim = std::async(std::launch::async, [&] {
        SingleInstance later(folder(), QStringLiteral("kestrin.socket"));
        later.setPatience(400);
        const Claim result = later.claim(QStringLiteral("kestrin://list"));
        return std::make_pair(result, later.problem());
    });
    ASSERT_TRUE(spinUntil([&] { return claim.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    const auto [result, problem] = claim.get();
    EXPECT_EQ(result, Claim::noAnswer);
    EXPECT_TRUE(problem.contains(socketPath + QStringLiteral(".lock"))) << problem.toStdString();
    // The launch that gave up has not created a socket either, so it never began to listen.
    EXPECT_FALSE(QFileInfo::exists(socketPath));

    // Once it is let go, the next launch becomes the running one.
    starting.unlock();
    auto first = running();
    EXPECT_TRUE(first->isListening());
}

// A client sends its line and then "go" on a line of its own; the line counts only once "go" has
// arrived, and each connection carries one line. A carriage return before the line feed is not
// part of the line.
TEST_F(SingleInstanceTest, AConnectionIsServedOneShortLineInTime)
{
    auto first = running();
    // The silent and the unfinished client are refused only when this time is up, so it has to
    // stay well below the five seconds spinUntil allows.
    first->setTimeout(300);
    // The cases that are too long go one byte over the limit, with and without a confirmation. The
    // endless one never sends a line feed, so it must be refused without waiting for the end of
    // the line.
    const struct
    {
        const char *name;
        QByteArray sent;
        QStringList received;
        bool refused;
    } cases[] = {
        {"confirmed", "kestrin://list\r\ngo\n", {"kestrin://list"}, false},
        {"two lines", "kestrin://list\r\nkestrin://phpinfo\n", {}, true},
        {"a line exactly too long", QByteArray(SingleInstance::maximumLineLength + 1, 'a') + "\ngo\n", {}, true},
        {"too long", QByteArray(SingleInstance::maximumLineLength + 1, 'a') + '\n', {}, true},
        {"endless", QByteArray(64 * 1024, 'a'), {}, true},
        {"silent", QByteArray(), {}, true},
        {"unfinished", "kestrin://list", {}, true},
    };
    for (const auto &c : cases) {
        received.clear();
        refused.clear();
        QLocalSocket client;
        client.connectToServer(first->socketPath());
        ASSERT_TRUE(spinUntil([&] { return client.state() == QLocalSocket::ConnectedState; })) << c.name;
        client.write(c.sent);
        // The running side closes the connection whether it took the line or refused it, so the
        // disconnect marks the end of every case. Client and server share this thread, and the
        // spinning moves both along.
        EXPECT_TRUE(spinUntil([&] { return client.state() == QLocalSocket::UnconnectedState; })) << c.name;
        spinUntil([] { return false; }, 50);
        EXPECT_EQ(received, c.received) << c.name;
        EXPECT_EQ(!refused.isEmpty(), c.refused) << c.name;
    }
}

TEST_F(SingleInstanceTest, TheQuitLineReachesOnlyARunningLaunch)
{
    SingleInstance alone(folder(), QStringLiteral("kestrin.socket"));
    // With nobody running, send reports false and must not become the running launch itself, as a
    // claim would.
    EXPECT_FALSE(alone.send(SingleInstance::quitLine()));
    EXPECT_FALSE(QFileInfo::exists(alone.socketPath())) << "sending never listens";

    auto first = running();
    // send waits for the running launch to answer, so like a claim it needs its own thread while
    // this one serves.
    auto sent = std::async(std::launch::async, [this] {
        SingleInstance updater(folder(), QStringLiteral("kestrin.socket"));
        return updater.send(SingleInstance::quitLine());
    });
    EXPECT_TRUE(spinUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000));
    EXPECT_TRUE(sent.get());
    EXPECT_TRUE(spinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received, QStringList{SingleInstance::quitLine()});
    EXPECT_TRUE(first->isListening());
}

} // namespace
