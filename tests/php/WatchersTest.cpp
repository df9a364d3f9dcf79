/*
 * Checks the watching of PHP's ini files and of a bin folder with real files and real file events
 * in a temporary folder, while the time the watchers go by is set by the test. Events arrive while
 * Qt's event loop runs, so two helpers turn it, one for a fixed time and one until a condition
 * holds. The clock is moved by hand, and the waits of the quiet periods are recorded and run on
 * request. Before a fresh round, left-over events and waits have to be flushed, or they would
 * count as the next change.
 */
#include "foundation/ActiveFileSystem.h"
#include "foundation/Clock.h"
#include "foundation/LogCapture.h"
#include "php/ConfigWatchManager.h"
#include "php/FSNotifier.h"
#include "php/PhpConfigurationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits recorded instead of timed: a test runs them when its clock says their time has come.
class RecordedWaits
{
public:
    RecordedWaits()
    {
        // The scheduler is set statically and refers to this object, so the destructor has to
        // reset it.
        QuietPeriod::setScheduler([this](double seconds, QObject *context, std::function<void()> step) {
            m_steps.append({seconds, QPointer<QObject>(context), std::move(step)});
        });
    }
    ~RecordedWaits() { QuietPeriod::resetScheduler(); }

    qsizetype pending() const { return m_steps.size(); }
    QList<double> delays() const
    {
        QList<double> result;
        for (const auto &step : m_steps)
            result.append(step.seconds);
        return result;
    }
    // Runs what is waiting now (not what those steps schedule).
    void runAll()
    {
        // The list is emptied first, so a step that schedules another adds to the next round and
        // not to the list being walked. A step whose context object has since been destroyed is
        // skipped, as the QPointer is then null.
        const auto steps = std::exchange(m_steps, {});
        for (const auto &step : steps)
            if (step.context)
                step.step();
    }

private:
    struct Step
    {
        double seconds;
        QPointer<QObject> context;
        std::function<void()> step;
    };
    QList<Step> m_steps;
};

// Lets the file events of the last change arrive.
void deliverEvents(int milliseconds = 300)
{
    // Runs for the whole time even when nothing happens, because tests use it to show that an
    // event does not come. The timer measures real time, not the clock set by the test.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool waitFor(const std::function<bool()> &done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more after the time is up, so a condition met by the last events still counts.
    return done();
}

// A configuration folder like Homebrew's etc/php/X.Y, in a temporary folder on this machine.
class WatchersTest : public testing::Test
{
public:
    void SetUp() override
    {
        ActiveFileSystem::reset();
        Clock::set(start);
        write(QStringLiteral("php.ini"), "[PHP]\nmemory_limit = 128M\n");
        write(QStringLiteral("conf.d/ext-opcache.ini"), "zend_extension=opcache.so\n");
    }
    void TearDown() override { Clock::reset(); }

    QString path(const QString &relative) const { return folder.path() + QLatin1Char('/') + relative; }

    // Truncates an existing file in place, so it stays the same file on disk, unlike a replace by
    // rename. A failed open ends this function but not the test that called it.
    void write(const QString &relative, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // What editors and `sed -i` do: a new file renamed over the old one.
    void replaceByRename(const QString &relative, const QByteArray &content) const
    {
        write(relative + QStringLiteral(".tmp-save"), content);
        // QFile::rename does not overwrite, so the old file goes first and the path is empty for a
        // moment; the watcher has to get through that gap.
        QFile::remove(path(relative));
        ASSERT_TRUE(QFile::rename(path(relative + QStringLiteral(".tmp-save")), path(relative)));
    }

    // The steps add up: 0.5 and then 0.25 put the clock 750 milliseconds after the start.
    void advance(double seconds) { Clock::set(start.addMSecs(static_cast<qint64>((elapsed += seconds) * 1000))); }

    // A manager whose handlers count their calls.
    std::unique_ptr<ConfigWatchManager> manager()
    {
        auto made = std::make_unique<ConfigWatchManager>(folder.path());
        made->didChange = [this](const QString &changed) { changes.append(changed); };
        made->reloadWatchers = [this] { ++rebuilds; };
        return made;
    }

    const QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(12, 0));
    double elapsed = 0;
    QTemporaryDir folder;
    RecordedWaits waits;
    QStringList changes;
    int rebuilds = 0;
};

} // namespace

TEST_F(WatchersTest, EveryIniBelowConfDIsWatchedBackupsAndSubFoldersIncluded)
{
    write(QStringLiteral("conf.d/ext-xdebug.ini.bak"), "");
    write(QStringLiteral("conf.d/extra/ext-redis.ini"), "");
    write(QStringLiteral("conf.d/README"), "");
    const auto watching = manager();

    auto paths = watching->watchedPaths();
    // Guards the two takeFirst calls, which need a non-empty list. The rest is sorted afterwards,
    // as the order in which the folder's files are found is not part of the check.
    ASSERT_GE(paths.size(), 2);
    EXPECT_EQ(paths.takeFirst(), path(QStringLiteral("php.ini")));
    EXPECT_EQ(paths.takeFirst(), path(QStringLiteral("conf.d")));
    paths.sort();
    EXPECT_EQ(
        paths,
        (QStringList{path(QStringLiteral("conf.d/ext-opcache.ini")), path(QStringLiteral("conf.d/ext-xdebug.ini.bak")),
                     path(QStringLiteral("conf.d/extra/ext-redis.ini"))}));
}

TEST_F(WatchersTest, WithoutConfDOnlyPhpIniIsWatchedAndTheMissingFolderIsReported)
{
    QDir(path(QStringLiteral("conf.d"))).removeRecursively();
    LogCapture log;
    const auto watching = manager();
    EXPECT_EQ(watching->watchedPaths(), QStringList{path(QStringLiteral("php.ini"))});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[W] No watcher was created for ") + path(QStringLiteral("conf.d"))
                                     + QStringLiteral(" because the requested file does not exist.")));
}

TEST_F(WatchersTest, AnEditAndAnAtomicReplaceEachReloadTheMenuAndTheFileStaysWatched)
{
    const auto watching = manager();

    write(QStringLiteral("php.ini"), "[PHP]\nmemory_limit = 256M\n");
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes.first(), path(QStringLiteral("php.ini")));

    // Two seconds are well past the quiet period of 0.75, so the next write is answered as a new
    // change and not as the tail of this one.
    advance(2);
    deliverEvents();
    waits.runAll();
    changes.clear();
    replaceByRename(QStringLiteral("php.ini"), "[PHP]\nmemory_limit = 512M\n");
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); })) << "the replace itself is a change";

    advance(2);
    deliverEvents();
    waits.runAll();
    changes.clear();
    // A watch tied to the old file would see nothing of this write, which goes to the file renamed
    // into its place.
    write(QStringLiteral("php.ini"), "[PHP]\nmemory_limit = 1G\n");
    EXPECT_TRUE(waitFor([&] { return !changes.isEmpty(); })) << "the new file at the path is watched";
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(WatchersTest, ABurstIsAnsweredAtOnceAndOnceMoreWhenTheQuietPeriodEnds)
{
    const auto watching = manager();

    write(QStringLiteral("php.ini"), "[PHP]\nmemory_limit = 1M\n");
    ASSERT_TRUE(waitFor([&] { return changes.size() == 1; }));
    advance(0.5);
    write(QStringLiteral("conf.d/ext-opcache.ini"), ";zend_extension=opcache.so\n");
    deliverEvents();

    EXPECT_EQ(changes.size(), 1) << "the second change is inside the quiet period";
    ASSERT_EQ(waits.pending(), 1);
    EXPECT_NEAR(waits.delays().first(), 0.25, 0.01) << "what is left of the 0.75 seconds";

    // runAll does not look at the clock, so the test itself moves it to the end of the wait, 0.5 +
    // 0.25 = 0.75 seconds after the first change.
    advance(0.25);
    waits.runAll();
    EXPECT_EQ(changes.size(), 2) << "the last change of the burst is not lost";
    EXPECT_EQ(changes.last(), path(QStringLiteral("conf.d/ext-opcache.ini")));

    advance(2);
    write(QStringLiteral("php.ini"), "[PHP]\nmemory_limit = 2M\n");
    EXPECT_TRUE(waitFor([&] { return changes.size() == 3; })) << "a later change is answered at once";
}

TEST_F(WatchersTest, ANewIniFromAnotherProgramRebuildsTheWatchersButTheProgramsOwnWriteReloadsTheMenu)
{
    auto watching = manager();

    write(QStringLiteral("conf.d/ext-redis.ini"), "extension=redis.so\n");
    ASSERT_TRUE(waitFor([&] { return rebuilds > 0; }));
    EXPECT_TRUE(changes.isEmpty()) << "that event does not reload the menu";

    // As the rebuild does.
    watching = manager();
    EXPECT_TRUE(watching->watchedPaths().contains(path(QStringLiteral("conf.d/ext-redis.ini"))));
    // Flushes events left from the new file before the counter is cleared, so that a late one is
    // not taken for a rebuild caused by the edits below.
    deliverEvents();
    rebuilds = 0;
    advance(2);

    // The program's own edit replaces the file through a rename in conf.d.
    write(QStringLiteral("conf.d/ext-redis.ini"), "extension=redis.so\nredis.timeout = 1\n");
    deliverEvents();
    advance(2);
    waits.runAll();
    changes.clear();
    PhpConfigurationFile::from(path(QStringLiteral("conf.d/ext-redis.ini")))
        ->replace(QStringLiteral("redis.timeout"), QStringLiteral("5"));
    ASSERT_TRUE(waitFor([&] { return !changes.isEmpty(); }));
    // Gives a late rebuild time to show up before it is ruled out.
    deliverEvents();
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(WatchersTest, AStoppedWatcherIgnoresLateEvents)
{
    const auto watching = manager();
    // Stopping also takes a watcher off its QObject parent, though the manager still lists it. The
    // two writes below would otherwise set off a reload and a rebuild, as in the tests above.
    for (const auto &watcher : watching->watchers())
        watcher->stopMonitoring();
    EXPECT_EQ(watching->watchers().first()->parent(), nullptr);

    write(QStringLiteral("php.ini"), "[PHP]\n");
    write(QStringLiteral("conf.d/new.ini"), "");
    deliverEvents();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(WatchersTest, TheBinFolderWatcherAnswersABurstOnceASecondLater)
{
    QDir().mkpath(path(QStringLiteral("bin")));
    int answers = 0;
    // Unlike the ini watchers, which answer the first change at once, this one answers at the end
    // of its wait. The second change comes at 0.5 seconds and adds no wait of its own; the clock
    // stands at 1.0 when the answer is run.
    FSNotifier notifier(path(QStringLiteral("bin")), [&] { ++answers; });
    ASSERT_TRUE(notifier.isWatching());

    write(QStringLiteral("bin/php"), "");
    ASSERT_TRUE(waitFor([&] { return waits.pending() > 0; }));
    advance(0.5);
    write(QStringLiteral("bin/php-config"), "");
    deliverEvents();
    EXPECT_EQ(answers, 0) << "the answer comes one second after the first change";
    ASSERT_EQ(waits.delays(), QList<double>{1.0}) << "changes before the answer are read by it";

    advance(0.5);
    waits.runAll();
    EXPECT_EQ(answers, 1);

    advance(1.5);
    write(QStringLiteral("bin/pecl"), "");
    ASSERT_TRUE(waitFor([&] { return waits.pending() > 0; }));
    waits.runAll();
    EXPECT_EQ(answers, 2) << "a change later on is answered again";
}
