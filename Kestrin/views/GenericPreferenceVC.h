#pragma once

#include <QPointer>
#include <QWidget>

class HotkeyPreferenceView;
class QVBoxLayout;
class SelectPreferenceView;

// One pane of the preferences window: a vertical stack of rows. While its shortcut row records,
// the window routes key presses to that row.
class GenericPreferenceVC : public QWidget
{
    Q_OBJECT

public:
    explicit GenericPreferenceVC(QWidget *parent = nullptr);
    ~GenericPreferenceVC() override;

    QVBoxLayout *stackView;
    // The rows in display order, filled by the builder before the pane is first shown.
    QList<QWidget *> views;
    QPointer<HotkeyPreferenceView> listeningForHotkeyView;

    // Puts the rows into the stack; the window does it once, when it builds the pane.
    void viewDidLoad();

    // The language row: "System Default" (the empty text), then each shipped language by name.
    SelectPreferenceView *makeLanguageRow();
    // The menu-bar icon row: php, elephant or none.
    SelectPreferenceView *makeIconTypeRow();

    // The shipped languages, by code.
    static QStringList languageCodes();

protected:
    // Leaving the pane (another tab, the window closing) ends listening.
    void hideEvent(QHideEvent *event) override;
};

// The four panes; each builds the template pane with its own rows.
struct GeneralPreferencesVC
{
    static GenericPreferenceVC *fromStoryboard();
};
struct AppearancePreferencesVC
{
    static GenericPreferenceVC *fromStoryboard();
};
struct MenuStructurePreferencesVC
{
    static GenericPreferenceVC *fromStoryboard();
};
struct NotificationPreferencesVC
{
    static GenericPreferenceVC *fromStoryboard();
};
