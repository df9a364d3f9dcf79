#include "MenuOutline.h"
#include "support/MadeUpMachine.h"

#include "app/App.h"
#include "app/GlobalKeybindPreference.h"
#include "app/HotKey.h"
#include "app/MainMenu.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "platform/GlobalHotKey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#ifdef KESTRIN_HAS_XCB
#include <xcb/xcb.h>
#endif

#include <gtest/gtest.h>

namespace {

// Each test starts with an empty registry and a platform that knows no display.
class HotKeyTest : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        App::resetShared();
        HotKeysController::resetForTests();
        GlobalHotKey::resetShared();
        GlobalHotKey::useDisplayForTests({});
    }
};

TEST_F(HotKeyTest, EventsReachOnlyTheHandlerTheyAskFor)
{
    int downs = 0;
    HotKey hotKey(Key::k, ModifierFlags::control, [&downs] { ++downs; });
    const auto number = HotKeysController::box(hotKey.identifier())->carbonHotKeyID;
    const auto signature = HotKeysController::signature();
    EXPECT_EQ(signature, 0x5154486bu);

    EXPECT_EQ(HotKeysController::handleEvent(signature, number, HotKeysController::pressedKind), HotKeysController::noErr);
    EXPECT_EQ(downs, 1);
    // Another program's signature, a number without a box, a release without its handler, another kind.
    EXPECT_EQ(HotKeysController::handleEvent(0x41424344, number, HotKeysController::pressedKind), HotKeysController::eventNotHandledErr);
    EXPECT_EQ(HotKeysController::handleEvent(signature, number + 1, HotKeysController::pressedKind), HotKeysController::eventNotHandledErr);
    EXPECT_EQ(HotKeysController::handleEvent(signature, number, HotKeysController::releasedKind), HotKeysController::eventNotHandledErr);
    EXPECT_EQ(HotKeysController::handleEvent(signature, number, 7), HotKeysController::eventNotHandledErr);
    EXPECT_EQ(downs, 1);

    hotKey.setPaused(true);
    EXPECT_FALSE(hotKey.registration());
    EXPECT_EQ(HotKeysController::handleEvent(signature, number, HotKeysController::pressedKind), HotKeysController::eventNotHandledErr);
}

TEST_F(HotKeyTest, ASessionWithoutGrabsSaysSoOnceAndRegistersNothing)
{
    LogCapture log(Log::Verbosity::info);
    HotKey first(Key::k, ModifierFlags::command);
    HotKey second(Key::j, ModifierFlags::command);
    EXPECT_EQ(first.registration(), GlobalHotKey::Result::unavailable);
    EXPECT_EQ(second.registration(), GlobalHotKey::Result::unavailable);
    EXPECT_EQ(log.lines().filter(QStringLiteral("The global shortcut is not available")).size(), 1);
}

TEST_F(HotKeyTest, ReleasingAHotKeyRemovesItsRegistration)
{
    auto hotKey = std::make_unique<HotKey>(Key::k, ModifierFlags::command);
    const auto identifier = hotKey->identifier();
    const auto number = HotKeysController::box(identifier)->carbonHotKeyID;
    hotKey.reset();
    EXPECT_FALSE(HotKeysController::box(identifier));
    EXPECT_EQ(HotKeysController::hotKey(number), nullptr);
}

TEST_F(HotKeyTest, TheSavedShortcutIsLoadedWithTheMenuAction)
{
    MadeUpMachine machine(QStringLiteral("brew-php-81-82-83"));
    {
        LogCapture log(Log::Verbosity::info);
        App::shared().loadGlobalHotkey();
        EXPECT_EQ(App::shared().shortcutHotkey(), nullptr);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("No global hotkey was saved in preferences. None set.")));
    }

    const auto saved = GlobalKeybindPreference::fromEvent(ModifierFlags::control | ModifierFlags::option, QStringLiteral("k"), 40);
    Preferences::update(PreferenceName::globalHotkey, QVariant(saved.toJson()));
    App::shared().loadGlobalHotkey();
    ASSERT_NE(App::shared().shortcutHotkey(), nullptr);
    EXPECT_EQ(App::shared().shortcutHotkey()->keyCombo(), KeyCombo(40, 0x1800));
    EXPECT_TRUE(App::shared().shortcutHotkey()->keyDownHandler);
    EXPECT_FALSE(App::shared().shortcutHotkey()->keyUpHandler);

    // A saved object without the required members: the earlier hot key goes too.
    const auto identifier = App::shared().shortcutHotkey()->identifier();
    Preferences::update(PreferenceName::globalHotkey, QVariant(QStringLiteral(R"({"keyCode": 40})")));
    LogCapture log(Log::Verbosity::info);
    App::shared().loadGlobalHotkey();
    EXPECT_EQ(App::shared().shortcutHotkey(), nullptr);
    EXPECT_FALSE(HotKeysController::box(identifier));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[E] No global hotkey loaded, could not be parsed!")));
}

#ifdef KESTRIN_HAS_XCB

// An X server of the test's own on a free display, with a second client that plays "another
// program". Skips the test where none can be started.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return;
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("640x480x24")});
        QDeadlineTimer deadline(10000);
        QByteArray printed;
        while (!deadline.hasExpired() && !printed.contains('\n') && m_server.state() != QProcess::NotRunning) {
            m_server.waitForReadyRead(200);
            printed += m_server.readAllStandardOutput();
        }
        if (!printed.contains('\n'))
            return;
        m_name = QLatin1Char(':') + QString::fromLatin1(printed.trimmed());
        m_other = xcb_connect(qPrintable(m_name), nullptr);
        if (xcb_connection_has_error(m_other)) {
            xcb_disconnect(m_other);
            m_other = nullptr;
            m_name.clear();
        }
    }

    ~VirtualDisplay()
    {
        if (m_other)
            xcb_disconnect(m_other);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(3000);
        }
    }

    QString name() const { return m_name; }

    // Types the keys, as a user would, and lets the events arrive.
    bool press(const QString &keys) const
    {
        QProcess tool;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
        const bool done = tool.waitForFinished(5000) && tool.exitCode() == 0;
        if (!done)
            tool.kill();
        tool.waitForFinished(1000);
        return done;
    }

    // Whether another program could take Control-Alt and the key now; it gives it back at once
    // unless `keep` is set.
    bool otherProgramCanGrab(char letter, bool keep = false)
    {
        const auto code = keycode(letter);
        const auto root = xcb_setup_roots_iterator(xcb_get_setup(m_other)).data->root;
        const auto mask = quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        auto *error = xcb_request_check(m_other, xcb_grab_key_checked(m_other, 1, root, mask, code, XCB_GRAB_MODE_ASYNC,
                                                                      XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        if (!keep) {
            xcb_ungrab_key(m_other, code, root, mask);
            xcb_flush(m_other);
        }
        return true;
    }

    void otherProgramReleases(char letter)
    {
        const auto root = xcb_setup_roots_iterator(xcb_get_setup(m_other)).data->root;
        xcb_ungrab_key(m_other, keycode(letter), root, quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(m_other, xcb_get_input_focus(m_other), nullptr));
    }

    quint8 keycode(char letter) const
    {
        const auto *setup = xcb_get_setup(m_other);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(m_other, xcb_get_keyboard_mapping(m_other, setup->min_keycode, count), nullptr);
        quint8 found = 0;
        if (reply) {
            const auto *symbols = xcb_get_keyboard_mapping_keysyms(reply);
            for (int code = 0; code < count && !found; ++code)
                if (symbols[code * reply->keysyms_per_keycode] == quint32(letter))
                    found = quint8(setup->min_keycode + code);
            std::free(reply);
        }
        return found;
    }

    QProcess m_server;
    QString m_name;
    xcb_connection_t *m_other = nullptr;
};

// Runs the event loop until `done` holds or two seconds have passed.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST_F(HotKeyTest, OnAnX11DisplayTheShortcutIsGrabbedAndRestsWhileTheMenuIsOpen)
{
    VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "No virtual X server or xdotool on this machine";
    GlobalHotKey::useDisplayForTests(display.name());
    MadeUpMachine machine(QStringLiteral("brew-php-81-82-83"));

    int presses = 0;
    App::shared().setShortcutHotkey(std::make_unique<HotKey>(Key::k, ModifierFlags::control | ModifierFlags::option,
                                                             [&presses] { ++presses; }));
    auto *hotKey = App::shared().shortcutHotkey();
    ASSERT_EQ(hotKey->registration(), GlobalHotKey::Result::registered);
    EXPECT_EQ(HotKeysController::box(hotKey->identifier())->carbonHotKeyID, 1u);
    EXPECT_FALSE(display.otherProgramCanGrab('k'));

    ASSERT_TRUE(display.press(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(waitFor([&presses] { return presses == 1; }));
    // With Num Lock on the combination is still the shortcut.
    ASSERT_TRUE(display.press(QStringLiteral("Num_Lock")));
    ASSERT_TRUE(display.press(QStringLiteral("ctrl+alt+k")));
    ASSERT_TRUE(display.press(QStringLiteral("Num_Lock")));
    EXPECT_TRUE(waitFor([&presses] { return presses == 2; }));

    // Resuming a registered hot key changes nothing.
    hotKey->setPaused(false);
    EXPECT_EQ(HotKeysController::box(hotKey->identifier())->carbonHotKeyID, 1u);

    auto &statusItem = MainMenu::shared().statusItem();
    emit statusItem.menuWillOpen();
    EXPECT_TRUE(hotKey->isPaused());
    EXPECT_TRUE(display.otherProgramCanGrab('k'));
    ASSERT_TRUE(display.press(QStringLiteral("ctrl+alt+k")));
    waitFor([] { return false; });
    EXPECT_EQ(presses, 2);

    emit statusItem.menuDidClose();
    EXPECT_FALSE(hotKey->isPaused());
    EXPECT_EQ(HotKeysController::box(hotKey->identifier())->carbonHotKeyID, 2u);
    EXPECT_FALSE(display.otherProgramCanGrab('k'));
    ASSERT_TRUE(display.press(QStringLiteral("ctrl+alt+k")));
    EXPECT_TRUE(waitFor([&presses] { return presses == 3; }));
    MainMenu::resetShared();
}

TEST_F(HotKeyTest, AShortcutAnotherProgramHoldsIsReportedAndTriedAgainOnResume)
{
    VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "No virtual X server or xdotool on this machine";
    GlobalHotKey::useDisplayForTests(display.name());
    ASSERT_TRUE(display.otherProgramCanGrab('j', true));

    LogCapture log(Log::Verbosity::warning);
    HotKey hotKey(Key::j, ModifierFlags::control | ModifierFlags::option);
    EXPECT_EQ(hotKey.registration(), GlobalHotKey::Result::taken);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("[W] The global shortcut ⌃⌥J could not be registered: another program already uses it.")));

    display.otherProgramReleases('j');
    hotKey.setPaused(true);
    hotKey.setPaused(false);
    EXPECT_EQ(hotKey.registration(), GlobalHotKey::Result::registered);
    EXPECT_FALSE(display.otherProgramCanGrab('j'));
}

#endif

} // namespace
