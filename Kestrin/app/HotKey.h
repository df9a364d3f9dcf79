#pragma once

#include "app/KeyCombo.h"
#include "platform/GlobalHotKey.h"

#include <QUuid>

#include <functional>
#include <optional>

// One registered system-wide shortcut. Creating it registers it, destroying it unregisters it;
// while paused it is not registered.
class HotKey
{
public:
    using Handler = std::function<void()>;

    explicit HotKey(const KeyCombo &keyCombo, Handler keyDownHandler = {}, Handler keyUpHandler = {});
    HotKey(quint32 carbonKeyCode, quint32 carbonModifiers, Handler keyDownHandler = {}, Handler keyUpHandler = {});
    HotKey(Key key, quint32 modifierFlags, Handler keyDownHandler = {}, Handler keyUpHandler = {});
    ~HotKey();
    HotKey(const HotKey &) = delete;
    HotKey &operator=(const HotKey &) = delete;

    const QUuid &identifier() const { return m_identifier; }
    const KeyCombo &keyCombo() const { return m_keyCombo; }

    Handler keyDownHandler;
    Handler keyUpHandler;

    bool isPaused() const { return m_paused; }
    // Every assignment, the same value included: true unregisters, false registers (again).
    void setPaused(bool paused);

    // How the last registration went; none while it is not registered.
    std::optional<GlobalHotKey::Result> registration() const;

private:
    QUuid m_identifier;
    KeyCombo m_keyCombo;
    bool m_paused = false;
};

// The registry of the hot keys: it hands each registration a number, grabs the key through the
// platform and routes the key's presses to its hot key. Type-level state only.
class HotKeysController
{
public:
    // Hot-key event kinds and handler answers, as the event system numbers them.
    static constexpr quint32 pressedKind = 5;
    static constexpr quint32 releasedKind = 6;
    static constexpr int noErr = 0;
    static constexpr int eventNotHandledErr = -9874;

    struct HotKeyBox
    {
        QUuid identifier;
        HotKey *hotKey;
        quint32 carbonHotKeyID;
        // How the platform answered; a box whose registration failed keeps its number.
        GlobalHotKey::Result result;
    };

    // "QTHk", packed big-endian.
    static quint32 signature();

    // Registers a hot key that has no registration yet. One whose earlier registration failed
    // is tried again under a new number. A failure is logged.
    static void registerHotKey(HotKey *hotKey);
    static void unregisterHotKey(HotKey *hotKey);
    // The hot key registered under the number; an entry whose hot key is gone is removed.
    static HotKey *hotKey(quint32 carbonHotKeyID);
    static std::optional<HotKeyBox> box(const QUuid &identifier);
    static quint32 hotKeyCounter();

    // Runs the handler the event selects: noErr when one ran, else eventNotHandledErr.
    static int handleEvent(quint32 eventSignature, quint32 carbonHotKeyID, quint32 kind);

    // The modifier flags of a key event as the platform's grab names them, and back.
    static quint32 platformModifiers(quint32 modifierFlags);
    static quint32 modifierFlags(quint32 platformModifiers);

    // Forgets every registration and the counter (tests only).
    static void resetForTests();
};
