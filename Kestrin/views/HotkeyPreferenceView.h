#pragma once

#include <QPointer>
#include <QWidget>

class GenericPreferenceVC;
class QKeyEvent;
class QLabel;
class QPushButton;

// The preferences row of the global shortcut: one button shows the saved shortcut and starts
// recording a new one, the other clears it.
//
// While the row listens the saved shortcut stays saved (and rests, so that pressing it records
// it rather than opening the menu); a recorded key replaces it. Listening ends when the pane
// disappears or Escape or Space is pressed, and the row then shows what is saved. A shortcut
// that another program holds, or a session that allows none, is said in the row.
class HotkeyPreferenceView : public QWidget
{
    Q_OBJECT

public:
    // Texts already localized; `delegate` is the pane that routes key presses to the row.
    static HotkeyPreferenceView *make(const QString &sectionText, const QString &descriptionText,
                                      GenericPreferenceVC *delegate);

    explicit HotkeyPreferenceView(QWidget *parent = nullptr);

    QPointer<GenericPreferenceVC> delegate;
    QLabel *labelSection;
    QLabel *labelDescription;
    QPushButton *buttonSetShortcut;
    QPushButton *buttonClearShortcut;
    // Where the registration's trouble is told; hidden while there is none.
    QLabel *labelProblem;

    // Shows the saved shortcut, or the invitation to set one.
    void refresh();
    // The set button: starts listening.
    void registerShortcut();
    // The clear button: ends listening, releases the hot key and removes the saved shortcut.
    void unregisterShortcut();
    // Listening ended without a clear (Escape, Space, the pane went away).
    void endListening();
    // A key press while listening; keys without characters (a modifier alone) change nothing.
    void recordShortcut(const QKeyEvent &event);

    bool isListening() const;

private:
    void showRegistrationProblem();
};
