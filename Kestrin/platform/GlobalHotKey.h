#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

// System-wide key grabs, for the shortcut that opens the menu from any application. On an X11
// session the key is grabbed on the root window through a connection of its own; where no grab
// is possible (Wayland, no display, macOS) nothing is registered and unavailableReason() says why.
class GlobalHotKey : public QObject
{
    Q_OBJECT

public:
    enum Modifier : quint32 { command = 1, option = 2, control = 4, shift = 8 };

    enum class Result {
        registered,
        // Another program holds the same combination.
        taken,
        // The key has no place on this keyboard, or the display refused for another reason.
        failed,
        // This session allows no grabs.
        unavailable,
    };

    // Created on first use, on the GUI thread; it connects to the session's X11 display when
    // the program runs on one.
    static GlobalHotKey &shared();
    // Forgets the shared instance and its grabs (tests only).
    static void resetShared();
    // The next shared instance connects to this X11 display, whatever the session (tests only).
    static void useDisplayForTests(const QString &display);

    ~GlobalHotKey() override;

    bool isAvailable() const;
    // Whether the session lets no program grab keys at all (Wayland), so that nothing need be
    // recorded to know it.
    static bool sessionRefusesGrabs();
    // Why no key can be grabbed; empty while grabs are possible.
    QString unavailableReason() const { return m_unavailableReason; }

    // Grabs the Qt key (from the keypad or not) with the modifiers under `id`.
    Result grab(quint32 id, int qtKey, bool keypad, quint32 modifiers);
    void ungrab(quint32 id);

    // The modifiers of a Qt key event: Control, Alt, Shift, and the Super key as Command (Qt
    // names Command "Control" on macOS).
    static quint32 modifiersFromQt(Qt::KeyboardModifiers modifiers);

signals:
    void pressed(quint32 id);
    void released(quint32 id);
    // The display went away with every grab.
    void connectionLost();

private:
    explicit GlobalHotKey(const QString &display, bool connect);
    void readEvents();

    struct Connection;
    std::unique_ptr<Connection> m_x;
    QString m_unavailableReason;
};
