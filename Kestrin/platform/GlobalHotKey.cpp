/*
 * Grabs keys on the X root window over a private xcb connection and turns their events into
 * pressed() and released() signals. grab() translates a Qt key to a keysym and then to a key code,
 * grabs it once for each lock state and records it under the caller's id; readEvents() matches
 * incoming events against those records. A socket notifier drives the reading, so signals need a
 * running event loop. When the connection breaks, the records are dropped and the object stays
 * unavailable.
 */
#include "platform/GlobalHotKey.h"

#include "platform/Platform.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>

#ifdef KESTRIN_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Returned by reference so that shared() can fill the pointer and resetShared() can empty it.
std::unique_ptr<GlobalHotKey> &instance()
{
    static std::unique_ptr<GlobalHotKey> hotKey;
    return hotKey;
}

QString &displayForTests()
{
    static QString display;
    return display;
}

#ifdef KESTRIN_HAS_XCB
// The X keysym of a Qt key: Latin-1 keys are their own code, the others from a short table.
quint32 keysymOf(int qtKey, bool keypad)
{
    // Keypad keys have keysyms of their own: Key_5 gives 0xffb5 here but 0x35 below. A result of 0
    // means no keysym, which grab() reports as failed.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0xffb0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Clear:
            return 0xff0b;
        case Qt::Key_Period:
            return 0xffae;
        case Qt::Key_Slash:
            return 0xffaf;
        case Qt::Key_Enter:
            return 0xff8d;
        case Qt::Key_Equal:
            return 0xffbd;
        case Qt::Key_Minus:
            return 0xffad;
        case Qt::Key_Asterisk:
            return 0xffaa;
        case Qt::Key_Plus:
            return 0xffab;
        default:
            return 0;
        }
    }
    // Qt codes letters in upper case while the unshifted X symbol is lower case, so Key_A (0x41)
    // becomes 0x61. This must precede the wider range below, which also contains the letters.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'a' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde)
        return quint32(qtKey);
    // Function keys are consecutive in both systems: Key_F5 is 0xffbe + 4 = 0xffc2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return 0xffbe + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Help:
        return 0xff6a;
    case Qt::Key_Clear:
        return 0xff0b;
    case Qt::Key_VolumeUp:
        return 0x1008ff13;
    case Qt::Key_VolumeDown:
        return 0x1008ff11;
    case Qt::Key_VolumeMute:
        return 0x1008ff12;
    case Qt::Key_Shift:
        return 0xffe1;
    case Qt::Key_Control:
        return 0xffe3;
    case Qt::Key_CapsLock:
        return 0xffe5;
    case Qt::Key_Meta:
        return 0xffeb;
    case Qt::Key_Alt:
        return 0xffe9;
    case Qt::Key_AltGr:
        return 0xfe03;
    default:
        return 0;
    }
}

// Num Lock is taken to sit on Mod2, the customary place; the server's modifier map is not
// consulted.
constexpr quint16 numLockMask = XCB_MOD_MASK_2;
// The modifiers that tell one shortcut from another. Caps Lock and Num Lock are left out so that
// readEvents() can ignore their state.
constexpr quint16 relevantMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Maps command to Mod4 and option to Mod1, the usual places of Super and Alt. Command with shift
// (1 + 8) becomes 0x40 | 0x01 = 0x41.
quint16 xMask(quint32 modifiers)
{
    quint16 mask = 0;
    if (modifiers & GlobalHotKey::command)
        mask |= XCB_MOD_MASK_4;
    if (modifiers & GlobalHotKey::option)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & GlobalHotKey::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & GlobalHotKey::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}
#endif

} // namespace

// The X side of the object, kept out of the header so that users of the class need no xcb. It owns
// the connection, and without xcb support it is empty.
struct GlobalHotKey::Connection
{
#ifdef KESTRIN_HAS_XCB
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    struct Grab
    {
        quint8 keycode;
        quint16 mask;
    };
    // Keyed by the caller's id. The mask is stored without lock bits, and an entry exists only
    // while all its variants are grabbed.
    QHash<quint32, Grab> grabs;

    ~Connection()
    {
        // The notifier watches the connection's file descriptor, so it has to go before the
        // disconnect closes it.
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    // The first key code whose unshifted or shifted symbol is `keysym`; 0 when the keyboard has none.
    quint8 keycodeOf(quint32 keysym) const
    {
        const auto *setup = xcb_get_setup(connection);
        const quint8 first = setup->min_keycode;
        // Both ends count: key codes 8 to 255 make 248.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply =
            xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
        if (!reply)
            return 0;
        const auto *symbols = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        quint8 found = 0;
        // The level is the outer loop so that an unshifted match on any key wins over a shifted
        // match on an earlier one.
        for (int level = 0; level < qMin(perCode, 2) && !found; ++level)
            for (int code = 0; code < count; ++code)
                if (symbols[code * perCode + level] == keysym) {
                    found = quint8(first + code);
                    break;
                }
        std::free(reply);
        return found;
    }

    // The combination with every state of Caps Lock and Num Lock, which X counts as modifiers.
    static QList<quint16> variants(quint16 mask)
    {
        return {mask, quint16(mask | XCB_MOD_MASK_LOCK), quint16(mask | numLockMask),
                quint16(mask | XCB_MOD_MASK_LOCK | numLockMask)};
    }
#endif
};

bool GlobalHotKey::sessionRefusesGrabs()
{
    return Platform::isWayland();
}

GlobalHotKey &GlobalHotKey::shared()
{
    auto &hotKey = instance();
    if (!hotKey) {
        // A test display forces a connection; otherwise one is made only when Qt itself runs on
        // xcb.
        const auto &display = displayForTests();
        if (!display.isEmpty())
            hotKey.reset(new GlobalHotKey(display, true));
        else
            hotKey.reset(
                new GlobalHotKey(qEnvironmentVariable("DISPLAY"),
                                 !Platform::isMacOS() && QGuiApplication::platformName() == QLatin1String("xcb")));
    }
    return *hotKey;
}

void GlobalHotKey::resetShared()
{
    instance().reset();
}

void GlobalHotKey::useDisplayForTests(const QString &display)
{
    displayForTests() = display;
}

GlobalHotKey::GlobalHotKey(const QString &display, bool connect) : m_x(std::make_unique<Connection>())
{
#ifdef KESTRIN_HAS_XCB
    if (connect) {
        // A null name lets xcb read DISPLAY itself. xcb_connect() never returns null: a failed
        // attempt still gives an object that must be checked and then released with
        // xcb_disconnect().
        auto *connection = xcb_connect(display.isEmpty() ? nullptr : qPrintable(display), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            m_unavailableReason = QStringLiteral("the X11 display %1 cannot be reached").arg(display);
            return;
        }
        m_x->connection = connection;
        m_x->root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        m_x->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        QObject::connect(m_x->notifier.get(), &QSocketNotifier::activated, this, &GlobalHotKey::readEvents);
        return;
    }
#else
    Q_UNUSED(display);
    Q_UNUSED(connect);
#endif
    // Reached when no connection was wanted or xcb support is not built in.
    m_unavailableReason = QStringLiteral("only an X11 session lets a program grab a key, and this session is not one "
                                         "(Wayland, no display, or macOS)");
}

GlobalHotKey::~GlobalHotKey()
{
#ifdef KESTRIN_HAS_XCB
    // keys() returns a copy, which is needed because ungrab() erases from the hash during the
    // loop.
    for (const auto id : m_x->grabs.keys())
        ungrab(id);
#endif
}

bool GlobalHotKey::isAvailable() const
{
#ifdef KESTRIN_HAS_XCB
    return m_x->connection != nullptr;
#else
    return false;
#endif
}

GlobalHotKey::Result GlobalHotKey::grab(quint32 id, int qtKey, bool keypad, quint32 modifiers)
{
#ifdef KESTRIN_HAS_XCB
    if (!isAvailable())
        return Result::unavailable;
    // An id holds one grab at most. The old one is released first and is not restored if the new
    // one fails.
    ungrab(id);
    const auto keysym = keysymOf(qtKey, keypad);
    const quint8 keycode = keysym ? m_x->keycodeOf(keysym) : quint8{0};
    if (!keycode)
        return Result::failed;
    const auto mask = xMask(modifiers);
    Result result = Result::registered;
    QList<quint16> grabbed;
    for (const auto variant : Connection::variants(mask)) {
        // Asynchronous mode keeps keyboard and pointer events flowing while the key is held. The
        // checked request lets the server's answer be awaited for each variant.
        const auto cookie = xcb_grab_key_checked(m_x->connection, 1, m_x->root, variant, keycode, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC);
        if (auto *error = xcb_request_check(m_x->connection, cookie)) {
            // The server answers with an access error when another client already holds this key
            // and modifier combination.
            result = error->error_code == XCB_ACCESS ? Result::taken : Result::failed;
            std::free(error);
            break;
        }
        grabbed.append(variant);
    }
    // All four variants or none: if the third is refused, the first two are released, so the
    // shortcut never works only in some lock states.
    if (result != Result::registered) {
        for (const auto variant : grabbed)
            xcb_ungrab_key(m_x->connection, keycode, m_x->root, variant);
        xcb_flush(m_x->connection);
    } else {
        m_x->grabs.insert(id, {keycode, mask});
    }
    // The replies may have brought events along; they wait in the connection's queue.
    QTimer::singleShot(0, this, &GlobalHotKey::readEvents);
    return result;
#else
    Q_UNUSED(id);
    Q_UNUSED(qtKey);
    Q_UNUSED(keypad);
    Q_UNUSED(modifiers);
    return Result::unavailable;
#endif
}

void GlobalHotKey::ungrab(quint32 id)
{
#ifdef KESTRIN_HAS_XCB
    // An unknown id is ignored, which lets grab() call this unconditionally.
    const auto found = m_x->grabs.constFind(id);
    if (found == m_x->grabs.constEnd() || !m_x->connection)
        return;
    for (const auto variant : Connection::variants(found->mask))
        xcb_ungrab_key(m_x->connection, found->keycode, m_x->root, variant);
    // No reply is awaited here, so the requests would otherwise stay in the output buffer.
    xcb_flush(m_x->connection);
    m_x->grabs.erase(found);
#else
    Q_UNUSED(id);
#endif
}

void GlobalHotKey::readEvents()
{
#ifdef KESTRIN_HAS_XCB
    // A read queued by grab() can arrive after the connection has been given up.
    if (!m_x->connection)
        return;
    while (auto *event = xcb_poll_for_event(m_x->connection)) {
        // The top bit marks an event sent by another client; without it 0x82 compares as 2, a key
        // press.
        const auto type = event->response_type & ~0x80;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // Press and release events share one layout, so this cast serves both.
            const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
            for (auto it = m_x->grabs.cbegin(); it != m_x->grabs.cend(); ++it) {
                // Command with shift is stored as 0x41. With Num Lock on the state is 0x51, and
                // masking with 0x4d brings it back to 0x41.
                if (it->keycode == key->detail && (key->state & relevantMask) == it->mask) {
                    // The id is copied before the signal and the loop left after it, because a
                    // slot may call grab() or ungrab() and change the hash under the iterator.
                    const auto id = it.key();
                    if (type == XCB_KEY_PRESS)
                        emit pressed(id);
                    else
                        emit released(id);
                    break;
                }
            }
        }
        std::free(event);
    }
    // Tested once the queue is empty, so events that arrived before the break are still delivered.
    if (xcb_connection_has_error(m_x->connection)) {
        // Set before the signal so that a slot can already read the reason.
        m_unavailableReason = QStringLiteral("the connection to the X11 display was lost");
        emit connectionLost();
        m_x->notifier.reset();
        // The server drops a client's grabs with its connection, so there is nothing to release
        // one by one.
        m_x->grabs.clear();
        xcb_disconnect(m_x->connection);
        m_x->connection = nullptr;
    }
#endif
}

quint32 GlobalHotKey::modifiersFromQt(Qt::KeyboardModifiers modifiers)
{
    const bool mac = Platform::isMacOS();
    quint32 result = 0;
    // Qt swaps Control and Meta on macOS, so the two tests swap as well. On Linux, Ctrl+Shift
    // gives control | shift = 12.
    if (modifiers & (mac ? Qt::ControlModifier : Qt::MetaModifier))
        result |= command;
    if (modifiers & (mac ? Qt::MetaModifier : Qt::ControlModifier))
        result |= control;
    if (modifiers & Qt::AltModifier)
        result |= option;
    if (modifiers & Qt::ShiftModifier)
        result |= shift;
    return result;
}
