/*
 * Keeps a process-wide table of global shortcuts and runs their handlers when the platform reports
 * a key. A HotKey registers itself on construction and leaves the table on destruction or while
 * paused. Registering takes a fresh number, asks the platform to grab the keys under it, and
 * stores the result even if it failed. Press and release signals come back with that number, which
 * leads through the table to the HotKey and its handler.
 */
#include "app/HotKey.h"

#include "foundation/Log.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <limits>

namespace {

struct Registry
{
    // Keyed by the number given to the platform. Failed registrations are in here too, so an entry
    // alone does not mean the keys are grabbed.
    QHash<quint32, HotKeysController::HotKeyBox> hotKeys;
    // The last number handed out. It is raised before use, so the first shortcut gets 1, and a
    // retried one gets a new number.
    quint32 counter = 0;
    // Turns null by itself when the platform object is destroyed, so a later one is connected even
    // if it has the same address.
    QPointer<GlobalHotKey> connectedTo;
    bool toldUnavailable = false;
};

Registry &registry()
{
    static Registry state;
    return state;
}

// The platform's key events reach the registry as hot-key events of this program.
void connectPlatform()
{
    auto &state = registry();
    auto &platform = GlobalHotKey::shared();
    // Connecting the same object twice would run each handler twice per key press.
    if (state.connectedTo == &platform)
        return;
    state.connectedTo = &platform;
    QObject::connect(&platform, &GlobalHotKey::pressed, &platform, [](quint32 id) {
        HotKeysController::handleEvent(HotKeysController::signature(), id, HotKeysController::pressedKind);
    });
    QObject::connect(&platform, &GlobalHotKey::released, &platform, [](quint32 id) {
        HotKeysController::handleEvent(HotKeysController::signature(), id, HotKeysController::releasedKind);
    });
    QObject::connect(&platform, &GlobalHotKey::connectionLost, &platform, [&platform] {
        Log::error(QStringLiteral("The global shortcut no longer works: ") + platform.unavailableReason()
                   + QLatin1Char('.'));
    });
}

} // namespace

HotKey::HotKey(const KeyCombo &keyCombo, Handler keyDownHandler, Handler keyUpHandler)
    : keyDownHandler(std::move(keyDownHandler)),
      keyUpHandler(std::move(keyUpHandler)),
      m_identifier(QUuid::createUuid()),
      m_keyCombo(keyCombo)
{
    HotKeysController::registerHotKey(this);
}

HotKey::HotKey(quint32 carbonKeyCode, quint32 carbonModifiers, Handler keyDownHandler, Handler keyUpHandler)
    : HotKey(KeyCombo(carbonKeyCode, carbonModifiers), std::move(keyDownHandler), std::move(keyUpHandler))
{}

HotKey::HotKey(Key key, quint32 modifierFlags, Handler keyDownHandler, Handler keyUpHandler)
    : HotKey(KeyCombo(key, modifierFlags), std::move(keyDownHandler), std::move(keyUpHandler))
{}

HotKey::~HotKey()
{
    // Releases the keys and removes the entry while the identifier is still valid, so no later
    // event looks up a destroyed shortcut.
    HotKeysController::unregisterHotKey(this);
}

void HotKey::setPaused(bool paused)
{
    // Pausing gives the keys back to other programs. Calling it with false is harmless for a
    // registered shortcut and makes a new attempt for one whose registration failed.
    m_paused = paused;
    if (paused)
        HotKeysController::unregisterHotKey(this);
    else
        HotKeysController::registerHotKey(this);
}

std::optional<GlobalHotKey::Result> HotKey::registration() const
{
    // No entry, and so no result, while the shortcut is paused or when the numbers had run out.
    if (const auto found = HotKeysController::box(m_identifier))
        return found->result;
    return std::nullopt;
}

quint32 HotKeysController::signature()
{
    // Packs the four letters into one number, first letter highest: 0x51, 0x54, 0x48 and 0x6B give
    // 0x5154486B. Going through quint8 prevents a signed char from spreading its sign bit.
    const char *text = "QTHk";
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

// Searches by identifier, as the number changes with each registration. It returns a copy, so
// callers may remove the entry and still use what they found.
std::optional<HotKeysController::HotKeyBox> HotKeysController::box(const QUuid &identifier)
{
    for (const auto &entry : std::as_const(registry().hotKeys))
        if (entry.identifier == identifier)
            return entry;
    return std::nullopt;
}

void HotKeysController::registerHotKey(HotKey *hotKey)
{
    auto &state = registry();
    if (const auto existing = box(hotKey->identifier())) {
        if (existing->result == GlobalHotKey::Result::registered)
            return;
        // A registration that failed is tried again rather than kept as a dead entry.
        state.hotKeys.remove(existing->carbonHotKeyID);
    }
    // One more step would wrap the counter to 0 and start reusing numbers that may still be in the
    // table.
    if (state.counter == std::numeric_limits<quint32>::max()) {
        Log::error(QStringLiteral("No more global shortcuts can be registered in this run."));
        return;
    }
    connectPlatform();
    const auto number = ++state.counter;
    const auto combo = hotKey->keyCombo();
    auto &platform = GlobalHotKey::shared();
    // Stays "failed" without asking the platform when the combination's key code names no known
    // key.
    GlobalHotKey::Result result = GlobalHotKey::Result::failed;
    if (const auto key = combo.key())
        result = platform.grab(number, Keys::qtKey(*key), Keys::isKeypad(*key), platformModifiers(combo.modifiers()));
    // Stored whatever the result, so registration() can report it and the next call knows to try
    // again.
    state.hotKeys.insert(number, {hotKey->identifier(), hotKey, number, result});

    const auto described = combo.description();
    switch (result) {
    case GlobalHotKey::Result::registered:
        Log::performance(QStringLiteral("The global shortcut %1 is registered.").arg(described));
        break;
    case GlobalHotKey::Result::taken:
        Log::warning(QStringLiteral("The global shortcut %1 could not be registered: another program already uses it.")
                         .arg(described));
        break;
    case GlobalHotKey::Result::failed:
        Log::warning(
            QStringLiteral("The global shortcut %1 could not be registered; it is tried again when the menu closes.")
                .arg(described));
        break;
    case GlobalHotKey::Result::unavailable:
        // Said once: every later registration would fail for the same reason.
        if (!state.toldUnavailable) {
            state.toldUnavailable = true;
            Log::warning(QStringLiteral("The global shortcut is not available: ") + platform.unavailableReason()
                         + QLatin1Char('.'));
        }
        break;
    }
}

void HotKeysController::unregisterHotKey(HotKey *hotKey)
{
    const auto found = box(hotKey->identifier());
    if (!found)
        return;
    // Only a successful grab has something to release; other entries are just removed.
    if (found->result == GlobalHotKey::Result::registered)
        GlobalHotKey::shared().ungrab(found->carbonHotKeyID);
    registry().hotKeys.remove(found->carbonHotKeyID);
}

HotKey *HotKeysController::hotKey(quint32 carbonHotKeyID)
{
    auto &hotKeys = registry().hotKeys;
    const auto found = hotKeys.constFind(carbonHotKeyID);
    // An entry whose HotKey is gone is dropped below and treated as unknown; removing a number
    // that is not there does nothing.
    if (found != hotKeys.constEnd() && found->hotKey)
        return found->hotKey;
    hotKeys.remove(carbonHotKeyID);
    return nullptr;
}

quint32 HotKeysController::hotKeyCounter()
{
    return registry().counter;
}

int HotKeysController::handleEvent(quint32 eventSignature, quint32 carbonHotKeyID, quint32 kind)
{
    if (eventSignature != signature())
        return eventNotHandledErr;
    auto *found = hotKey(carbonHotKeyID);
    if (!found)
        return eventNotHandledErr;
    // A copy, so a handler that destroys its own HotKey does not destroy the function that is
    // still running.
    HotKey::Handler handler;
    if (kind == pressedKind)
        handler = found->keyDownHandler;
    else if (kind == releasedKind)
        handler = found->keyUpHandler;
    else
        return eventNotHandledErr;
    // Covers an event that arrives although the shortcut is paused, and a shortcut without a
    // handler for this kind of event.
    if (found->isPaused() || !handler)
        return eventNotHandledErr;
    handler();
    return noErr;
}

namespace {
// One table for both directions, so the two conversions stay each other's inverse for these four
// keys. Other flags, such as Caps Lock, have no pair and are dropped.
const QList<std::pair<quint32, quint32>> &modifierPairs()
{
    static const QList<std::pair<quint32, quint32>> pairs{{ModifierFlags::command, GlobalHotKey::command},
                                                          {ModifierFlags::option, GlobalHotKey::option},
                                                          {ModifierFlags::control, GlobalHotKey::control},
                                                          {ModifierFlags::shift, GlobalHotKey::shift}};
    return pairs;
}
} // namespace

quint32 HotKeysController::platformModifiers(quint32 modifierFlags)
{
    quint32 modifiers = 0;
    for (const auto &[flag, modifier] : modifierPairs())
        if (modifierFlags & flag)
            modifiers |= modifier;
    return modifiers;
}

quint32 HotKeysController::modifierFlags(quint32 platformModifiers)
{
    quint32 flags = 0;
    for (const auto &[flag, modifier] : modifierPairs())
        if (platformModifiers & modifier)
            flags |= flag;
    return flags;
}

void HotKeysController::resetForTests()
{
    auto &state = registry();
    // The grabs are released before the table is cleared, since their numbers are known only from
    // its entries.
    for (const auto &entry : std::as_const(state.hotKeys))
        if (entry.result == GlobalHotKey::Result::registered)
            GlobalHotKey::shared().ungrab(entry.carbonHotKeyID);
    state.hotKeys.clear();
    state.counter = 0;
    state.connectedTo = nullptr;
    state.toldUnavailable = false;
}
