/*
 * Shows, records and clears the global shortcut, keeping three things in step: the stored
 * preference, the hot key held by App, and the row's texts. Whether the row listens is stored in
 * its pane, not here. registerShortcut() starts listening and rests the current hot key,
 * recordShortcut() replaces preference and hot key, and endListening() wakes the hot key again.
 * refresh() redraws the row from what is stored.
 */
#include "views/HotkeyPreferenceView.h"

#include "app/App.h"
#include "app/GlobalKeybindPreference.h"
#include "app/HotKey.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "platform/GlobalHotKey.h"
#include "views/GenericPreferenceVC.h"
#include "views/Palette.h"
#include "views/PreferenceRowStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
// Empty when no shortcut is stored; refresh() then offers to set one.
std::optional<GlobalKeybindPreference> saved()
{
    const auto value = Preferences::shared().cachedPreferences().value(PreferenceName::globalHotkey);
    if (!value)
        return std::nullopt;
    return GlobalKeybindPreference::fromJson(value->toString());
}
} // namespace

HotkeyPreferenceView::HotkeyPreferenceView(QWidget *parent) : QWidget(parent)
{
    labelSection = PreferenceRowStyle::sectionLabel();
    labelDescription = PreferenceRowStyle::descriptionLabel();
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    buttonSetShortcut = new QPushButton;
    buttonSetShortcut->setMinimumWidth(160);
    buttonClearShortcut = new QPushButton;
    row->addWidget(buttonSetShortcut);
    row->addWidget(buttonClearShortcut);
    row->addStretch(1);
    labelProblem = new QLabel;
    labelProblem->setTextFormat(Qt::PlainText);
    labelProblem->setWordWrap(true);
    labelProblem->setFixedWidth(380);
    auto palette = labelProblem->palette();
    palette.setColor(QPalette::WindowText, Palette::color(QStringLiteral("StatusColorRed")));
    labelProblem->setPalette(palette);
    labelProblem->hide();
    PreferenceRowStyle::layOut(this, labelSection, buttons, labelDescription, labelProblem);
    connect(buttonSetShortcut, &QPushButton::clicked, this, [this] { registerShortcut(); });
    connect(buttonClearShortcut, &QPushButton::clicked, this, [this] { unregisterShortcut(); });
}

HotkeyPreferenceView *HotkeyPreferenceView::make(const QString &sectionText, const QString &descriptionText,
                                                 GenericPreferenceVC *delegate)
{
    auto *row = new HotkeyPreferenceView;
    row->labelSection->setText(sectionText);
    row->labelDescription->setText(descriptionText);
    row->buttonClearShortcut->setText(localized(QStringLiteral("prefs.shortcut_clear")));
    row->delegate = delegate;
    row->refresh();
    return row;
}

bool HotkeyPreferenceView::isListening() const
{
    // The pane holds one pointer, so a second row that starts listening takes over from the first.
    // A row whose pane is gone counts as not listening.
    return delegate && delegate->listeningForHotkeyView == this;
}

void HotkeyPreferenceView::refresh()
{
    if (const auto shortcut = saved()) {
        buttonSetShortcut->setText(shortcut->nativeText());
        buttonClearShortcut->setEnabled(true);
    } else {
        buttonSetShortcut->setText(localized(QStringLiteral("prefs.shortcut_set")));
        buttonClearShortcut->setEnabled(false);
    }
    // Recording is pointless where the session refuses grabs, but a stored shortcut can still be
    // cleared.
    buttonSetShortcut->setEnabled(!GlobalHotKey::sessionRefusesGrabs());
    showRegistrationProblem();
}

void HotkeyPreferenceView::showRegistrationProblem()
{
    const auto *hotKey = App::shared().shortcutHotkey();
    // A resting hot key's result is passed over, so callers that want it reported must call this
    // before pausing or after resuming. Without a result, only the session's refusal can still
    // produce a message.
    const auto registration = hotKey && !hotKey->isPaused() ? hotKey->registration() : std::nullopt;
    QString problem;
    if (registration == GlobalHotKey::Result::taken)
        problem = localized(QStringLiteral("prefs.shortcut_taken"));
    else if (registration == GlobalHotKey::Result::failed)
        problem = localized(QStringLiteral("prefs.shortcut_failed"));
    else if (registration == GlobalHotKey::Result::unavailable || GlobalHotKey::sessionRefusesGrabs())
        problem = localized(QStringLiteral("prefs.shortcut_unavailable"));
    labelProblem->setText(problem);
    labelProblem->setVisible(!problem.isEmpty());
}

void HotkeyPreferenceView::unregisterShortcut()
{
    // Cleared first, so that key presses are no longer meant for this row once the shortcut is
    // gone.
    if (delegate)
        delegate->listeningForHotkeyView = nullptr;
    App::shared().setShortcutHotkey(nullptr);
    buttonSetShortcut->setText(localized(QStringLiteral("prefs.shortcut_set")));
    Preferences::update(PreferenceName::globalHotkey, std::nullopt);
    showRegistrationProblem();
}

void HotkeyPreferenceView::registerShortcut()
{
    if (delegate)
        delegate->listeningForHotkeyView = this;
    // The saved shortcut stays until another is recorded; it rests meanwhile, so that its own
    // keys reach this window.
    if (auto *hotKey = App::shared().shortcutHotkey())
        hotKey->setPaused(true);
    // Takes the focus off the button just clicked, which would otherwise treat Space as another
    // press of itself instead of leaving it to the window.
    if (auto *top = window()) {
        top->setFocusPolicy(Qt::StrongFocus);
        top->setFocus(Qt::OtherFocusReason);
    }
    buttonSetShortcut->setText(localized(QStringLiteral("prefs.shortcut_listening")));
    labelProblem->hide();
}

void HotkeyPreferenceView::endListening()
{
    // The pane may already listen for another row; that one must not be cut off.
    if (delegate && delegate->listeningForHotkeyView == this)
        delegate->listeningForHotkeyView = nullptr;
    if (auto *hotKey = App::shared().shortcutHotkey(); hotKey && hotKey->isPaused())
        hotKey->setPaused(false);
    // Comes after the hot key is resumed, because a paused one would have its registration problem
    // left out. It also replaces the listening text with the saved shortcut.
    refresh();
}

void HotkeyPreferenceView::recordShortcut(const QKeyEvent &event)
{
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    const auto key = Keys::fromQtKey(event.key(), keypad);
    // Pressing Ctrl alone ends here: nothing is stored and the row goes on listening for the full
    // combination.
    if (!key || Keys::isModifier(*key))
        return;
    const auto characters = Keys::characters(*key);
    if (characters.isEmpty())
        return;

    const auto flags = HotKeysController::modifierFlags(GlobalHotKey::modifiersFromQt(event.modifiers()));
    const auto preference = GlobalKeybindPreference::fromEvent(flags, characters, Keys::carbonKeyCode(*key));
    // Stored before the hot key is made, so the choice is kept even when the system then refuses
    // the registration.
    Preferences::update(PreferenceName::globalHotkey, QVariant(preference.toJson()));
    buttonSetShortcut->setText(preference.nativeText());
    buttonClearShortcut->setEnabled(true);

    auto hotKey = std::make_unique<HotKey>(preference.keyCombo());
    hotKey->keyDownHandler = App::openMenuAction();
    // Ownership moves to App in the next step, which empties the unique_ptr; this plain pointer is
    // what remains for pausing the hot key below.
    auto *registered = hotKey.get();
    App::shared().setShortcutHotkey(std::move(hotKey));
    // Tell at once whether the system took it, then let it rest while the row still listens.
    showRegistrationProblem();
    // Recording does not end listening, so a further key press replaces this shortcut in turn. The
    // new hot key has to rest until endListening(), or pressing it would open the menu.
    if (isListening())
        registered->setPaused(true);
}
