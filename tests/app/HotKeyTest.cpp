/*
 * Checks that a hot key delivers its events only to its own handler, gives up its registration
 * when paused or destroyed, and is loaded from preferences into the app's shortcut. The plain
 * fixture works without a display: tests pass events to the controller directly or read the state
 * left by a hot key that could not be grabbed. The X11 fixture adds a virtual server and a second
 * X client, which shows from outside whether the combination is held. Registry, app and display
 * choice are shared by the whole process, so they are reset before and after each test.
 */
#include "support/MadeUpMachine.h"
#include "support/VirtualDisplay.h"

#include "app/App.h"
#include "app/GlobalKeybindPreference.h"
#include "app/HotKey.h"
#include "app/MainMenu.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "platform/GlobalHotKey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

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

    // App comes first because it owns the shortcut hot key, and destroying a hot key takes its box
    // out of the controller's registry. The display choice is emptied last, so nothing set by an
    // earlier test decides where the next one looks for keys.
    static void reset()
    {
        App::resetShared();
        HotKeysController::resetForTests();
        GlobalHotKey::resetShared();
        GlobalHotKey::useDisplayForTests({});
    }
};

// No display is needed here: a hot key gets its box and number even when the platform cannot grab
// the key, so events can be handed to the controller as if they had arrived.
TEST_F(HotKeyTest, EventsReachOnlyTheHandlerTheyAskFor)
{
    int downs = 0;
    HotKey hotKey(Key::k, ModifierFlags::control, [&downs] { ++downs; });
    const auto number = HotKeysController::box(hotKey.identifier())->carbonHotKeyID;
    const auto signature = HotKeysController::signature();
    EXPECT_EQ(signature, 0x5154486bu);

    EXPECT_EQ(HotKeysController::handleEvent(signature, number, HotKeysController::pressedKind),
              HotKeysController::noErr);
    EXPECT_EQ(downs, 1);
    // Another program's signature, a number without a box, a release without its handler, another kind.
    EXPECT_EQ(HotKeysController::handleEvent(0x41424344, number, HotKeysController::pressedKind),
              HotKeysController::eventNotHandledErr);
    // The registry was empty before this hot key, so the number after its own belongs to nobody.
    EXPECT_EQ(HotKeysController::handleEvent(signature, number + 1, HotKeysController::pressedKind),
              HotKeysController::eventNotHandledErr);
    EXPECT_EQ(HotKeysController::handleEvent(signature, number, HotKeysController::releasedKind),
              HotKeysController::eventNotHandledErr);
    EXPECT_EQ(HotKeysController::handleEvent(signature, number, 7), HotKeysController::eventNotHandledErr);
    // Still one: none of the four refused events reached the handler on its way to the error.
    EXPECT_EQ(downs, 1);

    // Pausing empties the registration result and makes the controller refuse the very event it
    // accepted above, though the hot key itself still exists.
    hotKey.setPaused(true);
    EXPECT_FALSE(hotKey.registration());
    EXPECT_EQ(HotKeysController::handleEvent(signature, number, HotKeysController::pressedKind),
              HotKeysController::eventNotHandledErr);
}

TEST_F(HotKeyTest, ASessionWithoutGrabsSaysSoOnceAndRegistersNothing)
{
    // The capture has to exist before the hot keys, as they try to register while being
    // constructed. Both fail, yet the message is counted once.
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
    // Identifier and number are copied out first, since the hot key cannot be asked after its
    // destruction. Both lookups are then checked: by identifier for the box, by number for the hot
    // key.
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

    // The preference is written as JSON text and read back through the same path as a user's saved
    // choice. Control and option with key code 40 must come back as KeyCombo(40, 0x1800), with a
    // handler for the press only.
    const auto saved =
        GlobalKeybindPreference::fromEvent(ModifierFlags::control | ModifierFlags::option, QStringLiteral("k"), 40);
    Preferences::update(PreferenceName::globalHotkey, QVariant(saved.toJson()));
    App::shared().loadGlobalHotkey();
    ASSERT_NE(App::shared().shortcutHotkey(), nullptr);
    EXPECT_EQ(App::shared().shortcutHotkey()->keyCombo(), KeyCombo(40, 0x1800));
    EXPECT_TRUE(App::shared().shortcutHotkey()->keyDownHandler);
    EXPECT_FALSE(App::shared().shortcutHotkey()->keyUpHandler);

    // A saved object without the required members: the earlier hot key goes too.
    const auto identifier = App::shared().shortcutHotkey()->identifier();
    // This JSON parses, but it has the key code alone. Loading must therefore fail on the content
    // and still clear the shortcut set above, along with its box.
    Preferences::update(PreferenceName::globalHotkey, QVariant(QStringLiteral(R"({"keyCode": 40})")));
    LogCapture log(Log::Verbosity::info);
    App::shared().loadGlobalHotkey();
    EXPECT_EQ(App::shared().shortcutHotkey(), nullptr);
    EXPECT_FALSE(HotKeysController::box(identifier));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("[E] No global hotkey loaded, could not be parsed!")));
}

#ifdef KESTRIN_HAS_XCB

// Another program on the display: an X client of its own that tries the key grabs.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &display) : m_connection(xcb_connect(qPrintable(display), nullptr))
    {
        // A key grab belongs to a window, so this client has to compete on the root window of the
        // screen; the first screen is used.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // Whether it could take Control-Alt and the letter now; it gives it back at once unless
    // `keep` is set.
    bool canGrab(char letter, bool keep = false)
    {
        const auto code = keycode(letter);
        // The checked request waits for the server's answer. A combination held by another client
        // comes back as an error, which the caller must free; no error means the grab now belongs
        // to this connection.
        auto *error = xcb_request_check(
            m_connection,
            xcb_grab_key_checked(m_connection, 1, m_root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            std::free(error);
            return false;
        }
        if (!keep)
            release(letter);
        return true;
    }

    void release(char letter)
    {
        xcb_ungrab_key(m_connection, keycode(letter), m_root, mask);
        // A round trip, so that the server has done it when this returns.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    // Exactly Control and Mod1, the usual place of Alt. Lock keys count as further modifiers in X,
    // so a grab with this mask does not cover the combination with Num Lock on.
    static constexpr quint16 mask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

    // Searches the server's table for the first key whose unshifted symbol is the letter, as X
    // keysyms for Latin letters equal their character codes. With 8 as the lowest keycode and 7
    // symbols per key, a match at position 2 is read from symbols[14] and gives keycode 10.
    // Without a match or a reply the result is 0.
    quint8 keycode(char letter) const
    {
        const auto *setup = xcb_get_setup(m_connection);
        // Both ends are included: keycodes 8 to 255 make 248 entries.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        quint8 found = 0;
        if (reply) {
            const auto *symbols = xcb_get_keyboard_mapping_keysyms(reply);
            for (int code = 0; code < count && !found; ++code)
                if (symbols[code * reply->keysyms_per_keycode] == quint32(letter))
                    found = quint8(setup->min_keycode + code);
            // The symbols lie inside the reply, so it can be freed only after the search.
            std::free(reply);
        }
        return found;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

// Runs the event loop until `done` holds or two seconds have passed.
bool waitFor(const std::function<bool()> &done)
{
    // Pending events are handled between the checks, because a handler run by the event loop would
    // never be called during a plain sleep.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more, so that a condition met in the last pass before the deadline still counts.
    return done();
}

// The tests on a display of their own, with another program beside Kestrin.
class X11HotKeyTest : public HotKeyTest
{
protected:
    // The base class empties the display choice, so the virtual display must be set after it.
    // Skipping comes before the client is made, which needs a display name to connect to.
    void SetUp() override
    {
        HotKeyTest::SetUp();
        if (display.name.isEmpty())
            GTEST_SKIP() << "No virtual X server or xdotool on this machine";
        other = std::make_unique<OtherProgram>(display.name);
        ASSERT_TRUE(other->connected());
        GlobalHotKey::useDisplayForTests(display.name);
    }
    // The app's hot key is let go while the second client and the server are still there.
    void TearDown() override
    {
        HotKeyTest::TearDown();
        other.reset();
    }

    VirtualDisplay display;
    std::unique_ptr<OtherProgram> other;
};

TEST_F(X11HotKeyTest, TheShortcutIsGrabbedAndRestsWhileTheMenuIsOpen)
{
    MadeUpMachine machine(QStringLiteral("brew-php-81-82-83"));

    int presses = 0;
    App::shared().setShortcutHotkey(
        std::make_unique<HotKey>(Key::k, ModifierFlags::control | ModifierFlags::option, [&presses] { ++presses; }));
    // App keeps the ownership; this pointer is good until the shortcut is replaced or App is
    // reset.
    auto *hotKey = App::shared().shortcutHotkey();
    ASSERT_EQ(hotKey->registration(), GlobalHotKey::Result::registered);
    // Numbers start again at 1 after the reset, so the number tells below whether the key was
    // registered anew.
    EXPECT_EQ(HotKeysController::box(hotKey->identifier())->carbonHotKeyID, 1u);
    EXPECT_FALSE(other->canGrab('k'));

    ASSERT_TRUE(display.tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    EXPECT_TRUE(waitFor([&presses] { return presses == 1; }));
    // With Num Lock on the combination is still the shortcut.
    ASSERT_TRUE(display.tool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    ASSERT_TRUE(display.tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    ASSERT_TRUE(display.tool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    EXPECT_TRUE(waitFor([&presses] { return presses == 2; }));

    // Resuming a registered hot key changes nothing.
    hotKey->setPaused(false);
    EXPECT_EQ(HotKeysController::box(hotKey->identifier())->carbonHotKeyID, 1u);

    // The signals are emitted by hand, so no real menu has to open.
    auto &statusItem = MainMenu::shared().statusItem();
    emit statusItem.menuWillOpen();
    EXPECT_TRUE(hotKey->isPaused());
    // Pausing must free the key on the server, not merely ignore it. The other client gives it
    // back at once, or the resume below would find it taken.
    EXPECT_TRUE(other->canGrab('k'));
    ASSERT_TRUE(display.tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    // The condition never holds, so this waits the full two seconds: a press that wrongly got
    // through has time to be counted.
    waitFor([] { return false; });
    EXPECT_EQ(presses, 2);

    emit statusItem.menuDidClose();
    EXPECT_FALSE(hotKey->isPaused());
    // Resuming registers again under the next number, 2, instead of reusing 1.
    EXPECT_EQ(HotKeysController::box(hotKey->identifier())->carbonHotKeyID, 2u);
    EXPECT_FALSE(other->canGrab('k'));
    ASSERT_TRUE(display.tool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    EXPECT_TRUE(waitFor([&presses] { return presses == 3; }));
    // The shared reset does not cover the menu, so the test that created it drops it.
    MainMenu::resetShared();
}

TEST_F(X11HotKeyTest, AShortcutAnotherProgramHoldsIsReportedAndTriedAgainOnResume)
{
    // The grab is kept, so the hot key below meets a combination already in use.
    ASSERT_TRUE(other->canGrab('j', true));

    LogCapture log(Log::Verbosity::warning);
    HotKey hotKey(Key::j, ModifierFlags::control | ModifierFlags::option);
    EXPECT_EQ(hotKey.registration(), GlobalHotKey::Result::taken);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("[W] The global shortcut ⌃⌥J could not be registered: another program already uses it.")));

    // The release waits for the server, so the key is free before the next attempt. Pausing first
    // gives the hot key something to resume, and resuming makes that attempt.
    other->release('j');
    hotKey.setPaused(true);
    hotKey.setPaused(false);
    EXPECT_EQ(hotKey.registration(), GlobalHotKey::Result::registered);
    EXPECT_FALSE(other->canGrab('j'));
}

#endif

} // namespace
