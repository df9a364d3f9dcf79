/*
 * Runs the Kestrin program as a child process on a display and session bus made for each test,
 * then plays the panel's part against it over D-Bus. The program registers its icon with the
 * watcher object served here; the tests ask that item for its menu path, read the whole menu as a
 * tree of rows, send clicks by row id and poll the menu until the expected rows show. The watcher
 * answers only while this thread processes events, so waiting goes through an event-pumping loop
 * rather than a sleep. Every test gets its own fixture, and is skipped when the display or the bus
 * could not be set up.
 */
#include "support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Runs the test's own events (the bus's calls and signals) until `done` holds or time is up.
bool waitUntil(const std::function<bool()> &done, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is asked on every pass and once more after the loop, so it must bear being
    // repeated. The limit is checked only between passes: a condition that makes a blocking bus
    // call can overrun it by that call's length.
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A session bus of the test's own.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Without the daemon the address stays empty, which is what SetUp looks at to skip the
        // test.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        // With --nofork the daemon stays this object's direct child, so terminating m_daemon
        // really ends the bus. Its address comes as one line on standard output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QElapsedTimer clock;
        clock.start();
        QByteArray printed;
        // The line may arrive in pieces, so reading goes on until its newline; a daemon that exits
        // early ends the wait before the ten seconds are up.
        while (!printed.contains('\n') && clock.elapsed() < 10000 && m_daemon.state() != QProcess::NotRunning) {
            m_daemon.waitForReadyRead(100);
            printed += m_daemon.readAllStandardOutput();
        }
        address = QString::fromUtf8(printed.trimmed());
    }
    ~PrivateBus()
    {
        // Qt keeps connections by name. Without dropping this one, the next test's connectToBus
        // would get the old connection, to a daemon that is gone, instead of one to its own
        // address.
        QDBusConnection::disconnectFromBus(QStringLiteral("tray-test"));
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address, QStringLiteral("tray-test")); }

    QString address;

private:
    QProcess m_daemon;
};

// The watcher a panel that draws tray items runs, with a host registered: it takes the items'
// registrations and answers for its properties.
class Watcher : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override
    {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "</interface>");
    }

    // Returning true tells Qt that the message was answered here; on false Qt sends the caller an
    // error reply. The member name alone decides, whatever the path or interface.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Built anew for each message, so the list of items is current at the time of the call.
        const QVariantMap properties{{QStringLiteral("RegisteredStatusNotifierItems"), QStringList(items.keys())},
                                     {QStringLiteral("IsStatusNotifierHostRegistered"), true},
                                     {QStringLiteral("ProtocolVersion"), 0}};
        const auto member = message.member();
        if (member == QLatin1String("RegisterStatusNotifierItem")) {
            // The map's key must be a bus name, because item() later calls it as a destination. A
            // caller :1.5 that passes "/StatusNotifierItem" is stored under ":1.5", while one that
            // passes a bus name is stored under that name.
            const auto name = message.arguments().value(0).toString();
            // An item names its own bus name, or an object path on the caller's connection.
            items.insert(name.startsWith(QLatin1Char('/')) ? message.service() : name, message.service());
            connection.send(message.createReply());
            return true;
        }
        // The arguments of Get are the interface and then the property, hence index 1. The value
        // goes out wrapped in a QDBusVariant since the standard signature of the reply is a
        // variant.
        if (member == QLatin1String("Get")) {
            const auto value = properties.value(message.arguments().value(1).toString());
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (member == QLatin1String("GetAll")) {
            connection.send(message.createReply(properties));
            return true;
        }
        // Acknowledged but not recorded: the host property is true from the start.
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    // The registered items' names, with the connection that registered each.
    QMap<QString, QString> items;
};

// One row of the menu a panel reads: its id, label, whether it can be chosen, and its rows.
struct Row
{
    // A default row has no children, so every search in it finds nothing; layout() returns one
    // when its call fails.
    int id = 0;
    QString label;
    bool enabled = true;
    QList<Row> children;
};

// Reads one node of the dbusmenu layout: a structure of id, property map and array of children.
// Extraction moves through the argument, so the steps must keep the order of the wire format.
Row readRow(const QDBusArgument &argument)
{
    Row row;
    QVariantMap properties;
    argument.beginStructure();
    argument >> row.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // Each child comes wrapped in a variant whose content Qt leaves as a still unread
        // QDBusArgument, which the recursion then reads as a node of the same shape.
        row.children.append(readRow(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    // Underscores mark access keys in dbusmenu labels, so "_Quit Kestrin" becomes "Quit Kestrin"
    // and the tests can match plain text. Every underscore goes, not just the first.
    row.label = properties.value(QStringLiteral("label")).toString().remove(QLatin1Char('_'));
    // A dbusmenu exporter may leave out properties that have their default value, so a missing
    // "enabled" means that the row can be chosen.
    row.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    return row;
}

// Searches depth first, testing a row before its own children, and never tests `in` itself. The
// result points into the tree passed in and is valid only as long as that tree lives; null means
// no match.
const Row *findRow(const Row &in, const std::function<bool(const Row &)> &matches)
{
    for (const auto &child : in.children) {
        if (matches(child))
            return &child;
        if (const auto *found = findRow(child, matches))
            return found;
    }
    return nullptr;
}

const Row *rowStarting(const Row &in, const QString &start)
{
    return findRow(in, [&](const Row &row) { return row.label.startsWith(start); });
}

// False for a missing row as well as for a disabled one, so a negated check alone doesn't prove
// that the row is there.
bool enabledRow(const Row &menu, const QString &start)
{
    const auto *row = rowStarting(menu, start);
    return row && row->enabled;
}

// Counts the menu's layout announcements.
class LayoutListener : public QObject
{
    Q_OBJECT

public:
    int updates = 0;

public slots:
    // The parameter types must match the signal's signature, as the connection is made by the SLOT
    // string. It counts only while events are processed.
    void layoutUpdated(uint, int) { ++updates; }
};

// Kestrin on its made-up machine, on the test's display and bus, in folders of its own.
class TrayRun
{
public:
    TrayRun(const QString &display, const QString &bus)
    {
        for (const char *folder : {"home", "run", "tmp"})
            QDir(m_place.path()).mkpath(QString::fromLatin1(folder));
        // The XDG rules require the runtime directory to be accessible to its owner alone.
        QFile::setPermissions(m_place.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        auto environment = QProcessEnvironment::systemEnvironment();
        // Taken out so that values inherited from the desktop or shell running the tests don't
        // reach the program; the ones set below then point it at the test's display, bus and
        // folders.
        for (const char *variable : {"TEST_MODE", "XDG_CURRENT_DESKTOP", "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(variable));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        environment.insert(QStringLiteral("HOME"), m_place.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_place.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("TMPDIR"), m_place.filePath(QStringLiteral("tmp")));
        m_process.setProcessEnvironment(environment);
        // Log lines may go to either stream; merged, they can all be found through output().
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(KESTRIN_PROGRAM), {QStringLiteral("--demo"), QStringLiteral("--v")});
    }
    ~TrayRun()
    {
        m_process.terminate();
        // Asks first and kills only after ten seconds. The last wait lets a killed process finish
        // before its folders are removed.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool hasEnded() const { return m_process.state() == QProcess::NotRunning; }

    QString output()
    {
        // readAll hands out each byte once, so the pieces are gathered and every call returns all
        // the output since the start. A line printed before waitFor is called therefore still
        // satisfies it.
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    bool waitFor(const QString &line, int milliseconds = 30000)
    {
        return waitUntil([&] { return output().contains(line); }, milliseconds);
    }

private:
    // Declared before the process, and so destroyed after it: the folders outlast the program that
    // uses them.
    QTemporaryDir m_place;
    QProcess m_process;
    QString m_output;
};

// A panel's side of the tray, on a display and a session bus of the test's own.
class TrayExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (display.name.isEmpty() || bus.address.isEmpty())
            GTEST_SKIP() << "needs Xvfb, xdotool and dbus-daemon";
        connection = std::make_unique<QDBusConnection>(bus.connection());
        ASSERT_TRUE(connection->isConnected());
    }

    void startWatcher()
    {
        // The object is in place before the name is taken, because a program waiting for the
        // watcher may call it as soon as the name appears.
        ASSERT_TRUE(connection->registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
        ASSERT_TRUE(connection->registerService(watcherName));
    }

    // Waits until the run's icon is registered with the watcher and its exported menu shows the
    // services' line; `menu` is then the item's bus name and its menu's path.
    void waitForMenu(TrayRun &run, std::pair<QString, QString> &menu)
    {
        // The order matters: item() has a name to ask only after the registration. The result goes
        // into a parameter because gtest's fatal assertions need a function returning void.
        ASSERT_TRUE(waitUntil([&] { return !watcher.items.isEmpty(); })) << run.output().toStdString();
        ASSERT_TRUE(run.waitFor(QStringLiteral("Kestrin is ready to serve!"))) << run.output().toStdString();
        menu = item();
        ASSERT_FALSE(menu.second.isEmpty());
        ASSERT_TRUE(waitUntil([&] {
            return rowStarting(layout(menu), QStringLiteral("All services are running.")) != nullptr;
        })) << run.output().toStdString();
    }

    // The registered item's bus name and its menu's path.
    std::pair<QString, QString> item()
    {
        if (watcher.items.isEmpty())
            return {};
        // The map is sorted, so this is the lowest name; firstKey must not be called on an empty
        // map, hence the check above.
        const auto name = watcher.items.firstKey();
        auto get =
            QDBusMessage::createMethodCall(name, QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
        const auto reply = connection->call(get, QDBus::Block, 5000);
        // If the call fails, each conversion falls back to an empty value and the path comes out
        // empty, which callers check for.
        return {name, reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path()};
    }

    Row layout(const std::pair<QString, QString> &menu)
    {
        auto call = QDBusMessage::createMethodCall(menu.first, menu.second, menuInterface, QStringLiteral("GetLayout"));
        // Parent 0 is the menu's root, depth -1 asks for all levels, and an empty name list asks
        // for all properties.
        call.setArguments({0, -1, QStringList()});
        const auto reply = connection->call(call, QDBus::Block, 5000);
        // The reply holds a revision number and then the root node. A failed call gives an empty
        // row, so a polling caller simply tries again.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return {};
        return readRow(reply.arguments().at(1).value<QDBusArgument>());
    }

    // Sends the panel's click on the row with this id.
    void click(const std::pair<QString, QString> &menu, int id)
    {
        auto call = QDBusMessage::createMethodCall(menu.first, menu.second, menuInterface, QStringLiteral("Event"));
        // The types must fit the Event method's signature: id, event name, a variant of data and
        // an unsigned timestamp. The reply is ignored; a click's effect is judged by reading the
        // menu again.
        call.setArguments({id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), uint(0)});
        connection->call(call, QDBus::Block, 5000);
    }

    // Clicks the row whose label starts so, as the panel does, then waits until `after` holds
    // of the menu read anew.
    bool clickAndWait(const std::pair<QString, QString> &menu, const QString &start,
                      const std::function<bool(const Row &)> &after)
    {
        // The row points into the layout, which must outlive it.
        const Row top = layout(menu);
        const auto *row = rowStarting(top, start);
        // A missing row fails at once instead of using up the wait.
        if (!row)
            return false;
        click(menu, row->id);
        return waitUntil([&] { return after(layout(menu)); }, 30000);
    }

    // Members are destroyed in reverse order, so the watcher and the connection go before the bus,
    // and the display goes last. A TrayRun is local to its test and has ended by then.
    VirtualDisplay display;
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> connection;
    Watcher watcher;
};

TEST_F(TrayExportTest, ThePanelsMenuIsWholeAndStaysLiveThroughRebuilds)
{
    startWatcher();
    TrayRun run(display.name, bus.address);
    std::pair<QString, QString> menu;
    ASSERT_NO_FATAL_FAILURE(waitForMenu(run, menu));
    LayoutListener listener;
    ASSERT_TRUE(connection->connect(menu.first, menu.second, menuInterface, QStringLiteral("LayoutUpdated"), &listener,
                                    SLOT(layoutUpdated(uint, int))));

    const auto first = layout(menu);
    EXPECT_EQ(findRow(first, [](const Row &row) { return row.label.startsWith(QLatin1Char('[')); }), nullptr)
        << "no placeholder of a widget";
    EXPECT_NE(rowStarting(first, QStringLiteral("Memory limit")), nullptr);
    EXPECT_TRUE(enabledRow(first, QStringLiteral("Edit the PHP limits")));
    EXPECT_FALSE(enabledRow(first, QStringLiteral("Switch to PHP 8.3"))) << "the linked version";

    // Taken after the first layout is read, so announcements made during startup don't count
    // towards the switch.
    const int before = listener.updates;
    ASSERT_TRUE(clickAndWait(menu, QStringLiteral("Switch to PHP 8.2"), [](const Row &now) {
        return enabledRow(now, QStringLiteral("Switch to PHP 8.3"))
            && !enabledRow(now, QStringLiteral("Switch to PHP 8.2"));
    })) << run.output().toStdString();
    EXPECT_GT(listener.updates, before) << "the panel is told that the menu was rebuilt";

    // An item of the rebuilt menu works.
    ASSERT_TRUE(clickAndWait(menu, QStringLiteral("Switch to PHP 8.3"), [](const Row &now) {
        return enabledRow(now, QStringLiteral("Switch to PHP 8.2"))
            && !enabledRow(now, QStringLiteral("Switch to PHP 8.3"));
    })) << run.output().toStdString();

    // The services' stand-in stops a service and starts it again.
    ASSERT_TRUE(clickAndWait(menu, QStringLiteral("Stop nginx"), [](const Row &now) {
        // Both rows must show in the same reading, so the service's own row and the summary line
        // have to agree.
        return rowStarting(now, QStringLiteral("Start nginx"))
            && rowStarting(now, QStringLiteral("A required service is not running."));
    })) << run.output().toStdString();
    ASSERT_TRUE(clickAndWait(menu, QStringLiteral("Start nginx"), [](const Row &now) {
        return rowStarting(now, QStringLiteral("Stop nginx"))
            && rowStarting(now, QStringLiteral("All services are running."));
    })) << run.output().toStdString();
}

// The panel reads the menu when it opens it, and its user's click comes later: the refills in
// between (here a switch's, busy and then switched) leave the rows that still show the same.
TEST_F(TrayExportTest, ARowReadBeforeTheMenuIsRefilledStillChoosesItsItem)
{
    startWatcher();
    TrayRun run(display.name, bus.address);
    std::pair<QString, QString> menu;
    ASSERT_NO_FATAL_FAILURE(waitForMenu(run, menu));
    // Kept for the whole test, since both row pointers refer into it and the ids must be those
    // from before the switch.
    const Row read = layout(menu);
    const auto *switchTo = rowStarting(read, QStringLiteral("Switch to PHP 8.2"));
    const auto *quit = rowStarting(read, QStringLiteral("Quit Kestrin"));
    ASSERT_TRUE(switchTo && quit);

    click(menu, switchTo->id);
    ASSERT_TRUE(waitUntil([&] {
        const auto now = layout(menu);
        return enabledRow(now, QStringLiteral("Switch to PHP 8.3"))
            && !enabledRow(now, QStringLiteral("Switch to PHP 8.2"));
    })) << run.output().toStdString();
    // Uses the id read before the switch. Had the refill given this row another id, the click
    // would miss it and the program would not end.
    click(menu, quit->id);
    EXPECT_TRUE(waitUntil([&] { return run.hasEnded(); })) << run.output().toStdString();
}

TEST_F(TrayExportTest, ATrayThatAppearsLaterGetsTheIcon)
{
    TrayRun run(display.name, bus.address);
    ASSERT_TRUE(run.waitFor(QStringLiteral("Kestrin is ready to serve!"))) << run.output().toStdString();
    // The program is already up with no watcher on the bus, so a registration now shows that it
    // noticed the name appearing later.
    startWatcher();
    ASSERT_TRUE(waitUntil([&] { return !watcher.items.isEmpty(); }, 15000)) << run.output().toStdString();
    EXPECT_FALSE(item().second.isEmpty());
}

TEST_F(TrayExportTest, WithoutATrayTheProgramSaysSoOnceAndKeepsRunning)
{
    TrayRun run(display.name, bus.address);
    const QString notice = QStringLiteral("This desktop shows no tray for Kestrin's icon.");
    ASSERT_TRUE(run.waitFor(notice)) << run.output().toStdString();
    // The condition never holds, so this just processes events for four seconds, giving a repeated
    // notice time to show up before the count.
    waitUntil([] { return false; }, 4000);
    EXPECT_EQ(run.output().count(notice), 1) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains(QStringLiteral("Kestrin is ready to serve!")));
}

} // namespace

#include "TrayExportTest.moc"
