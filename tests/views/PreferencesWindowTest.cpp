/*
 * Drives the preferences window as a user would, through its tabs, checkboxes, lists and key
 * presses, and compares what the rows show with what is stored. on() chooses the machine first,
 * since the rows depend on it; opened() then shows the window, and the helpers built on it find
 * rows by pane and type. For the shortcut row a key press goes from the window to the listening
 * row, then into the saved preference and the App's hot key, and the tests look at these places
 * together.
 */
#include "WindowTest.h"

#include "app/App.h"
#include "app/GlobalKeybindPreference.h"
#include "app/HotKey.h"
#include "app/MainMenu.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"
#include "foundation/StringExtension.h"
#include "foundation/TemporaryHome.h"
#include "platform/GlobalHotKey.h"
#include "platform/Platform.h"
#include "valet/Valet.h"
#include "views/CheckboxPreferenceView.h"
#include "views/GenericPreferenceVC.h"
#include "views/HotkeyPreferenceView.h"
#include "views/PreferencesWindowController.h"
#include "views/SelectPreferenceView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class PreferencesWindowTest : public WindowTest
{
protected:
    // Shows the window at each call, and so do pane(), rows() and shortcutRow(), which go through
    // here. A test that has closed the window brings it back by using any of them.
    PreferencesWindowController &opened()
    {
        PreferencesWindowController::show();
        return *App::shared().preferencesWindowController();
    }

    GenericPreferenceVC *pane(int index) { return opened().tabVCs().at(index).viewController; }

    // Picks the rows of one type from a pane and keeps their order, so first() and last() mean the
    // upper and the lower row of that type. qobject_cast gives null for a row of another type,
    // which is passed over.
    template <typename Row> QList<Row *> rows(int paneIndex)
    {
        QList<Row *> found;
        for (auto *row : pane(paneIndex)->views)
            if (auto *typed = qobject_cast<Row *>(row))
                found.append(typed);
        return found;
    }

    // The first pane must hold such a row, because first() may not be called on an empty list.
    HotkeyPreferenceView *shortcutRow() { return rows<HotkeyPreferenceView>(0).first(); }

    // Sends the key to the window itself, whichever child has the focus. sendEvent() returns after
    // the key has been handled, so the outcome can be checked on the next line.
    static void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window, &event);
    }

    // Gives nothing both when no shortcut is stored and when the stored text cannot be read. It
    // reads the preferences, not the row or the hot key, which the tests check separately.
    static std::optional<GlobalKeybindPreference> saved()
    {
        const auto value = Preferences::shared().cachedPreferences().value(PreferenceName::globalHotkey);
        return value ? GlobalKeybindPreference::fromJson(value->toString()) : std::nullopt;
    }

    TemporaryHome home;
};

TEST_F(PreferencesWindowTest, ThePanesHoldTheirRowsAndValetDecidesSome)
{
    // Valet adds rows to the last two panes only: 7 become 9 and 4 become 7, while the first two
    // stay at 8 and 3.
    for (const auto &[name, counts] : QList<std::pair<const char *, QList<int>>>{
             {"brew-php-81-82-83", {8, 3, 7, 4}}, {"valet4-php-81-82-83", {8, 3, 9, 7}}}) {
        on(name);
        auto &controller = opened();
        ASSERT_EQ(controller.tabView()->count(), 4);
        QList<int> found;
        for (int i = 0; i < 4; ++i)
            found.append(int(pane(i)->views.size()));
        EXPECT_EQ(found, counts) << name;
        EXPECT_EQ(controller.tabView()->tabText(0), localized(QStringLiteral("prefs.tabs.general")));
        EXPECT_EQ(controller.window()->windowTitle(), localized(QStringLiteral("prefs.title")));
        EXPECT_EQ(App::shared().openWindows(), QStringList{QStringLiteral("Preferences")});
    }
}

// A tab is read as its pane's name, and its tool tip says what choosing it shows.
TEST_F(PreferencesWindowTest, EachTabIsNamedAfterItsPane)
{
    on("brew-php-81-82-83");
    auto &controller = opened();
    auto *tabs = controller.tabView();
    ASSERT_EQ(tabs->count(), 4);
    // One tool tip is compared with its full English text, which would reveal a wrong pattern. The
    // loop builds its expected texts from the same translation and could not.
    EXPECT_EQ(tabs->tabToolTip(0), QStringLiteral("Show the General preferences"));
    for (int i = 0; i < tabs->count(); ++i) {
        const auto label = controller.tabVCs().at(i).label;
        EXPECT_EQ(tabs->tabToolTip(i), localized(QStringLiteral("prefs.tabs.tooltip")).arg(label));
        EXPECT_EQ(tabs->tabBar()->accessibleTabName(i), label);
        EXPECT_EQ(tabs->widget(i)->accessibleName(), label);
        // The tool tip must not turn up again as a description, or a screen reader would read it
        // after the name.
        EXPECT_TRUE(tabs->widget(i)->accessibleDescription().isEmpty()) << label.toStdString();
    }
}

TEST_F(PreferencesWindowTest, EveryCheckboxChangesItsOwnSettingAndNoOther)
{
    on("valet4-php-81-82-83");
    for (int paneIndex = 0; paneIndex < 4; ++paneIndex) {
        for (auto *row : rows<CheckboxPreferenceView>(paneIndex)) {
            const auto *behavior = dynamic_cast<CheckboxPreferenceBehavior *>(row->behavior.get());
            // Checkbox rows with another behavior, such as the login item, store no preference and
            // have a test of their own.
            if (!behavior)
                continue;
            // A copy of all the settings is taken before the click. With the one changed entry put
            // in, it has to equal the settings afterwards, so a click that also touched another
            // setting would show up.
            auto before = Preferences::shared().cachedPreferences();
            const bool was = Preferences::isEnabled(behavior->preference);
            EXPECT_EQ(row->buttonCheckbox->isChecked(), was);
            row->buttonCheckbox->click();
            EXPECT_EQ(Preferences::isEnabled(behavior->preference), !was)
                << PreferenceNames::caseName(behavior->preference).toStdString();
            before.insert(behavior->preference, !was);
            EXPECT_EQ(Preferences::shared().cachedPreferences(), before)
                << PreferenceNames::caseName(behavior->preference).toStdString();
        }
    }
}

TEST_F(PreferencesWindowTest, TheLoginItemRowRegistersTheProgramAndShowsWhatTheSystemSays)
{
    on("brew-php-81-82-83");
    // The login item is the last checkbox of the first pane. The assertion on its behavior stops
    // the test if the rows have been put in another order.
    const auto login = rows<CheckboxPreferenceView>(0).last();
    ASSERT_TRUE(dynamic_cast<CheckboxLaunchItemBehavior *>(login->behavior.get()));
    const auto before = Preferences::shared().cachedPreferences();
    EXPECT_FALSE(login->buttonCheckbox->isChecked());
    login->buttonCheckbox->click();
    // A new LoginItemManager is asked each time, so the answer cannot come from something the
    // row's own object remembers.
    EXPECT_TRUE(LoginItemManager().isEnabled());
    EXPECT_TRUE(login->buttonCheckbox->isChecked());
    login->buttonCheckbox->click();
    EXPECT_FALSE(LoginItemManager().isEnabled());
    // The registration is kept apart from the preferences: switching it on and off leaves them as
    // they were.
    EXPECT_EQ(Preferences::shared().cachedPreferences(), before);
}

TEST_F(PreferencesWindowTest, SelectRowsStoreTheOptionsValueAndShowTheStoredOne)
{
    on("brew-php-81-82-83");
    auto *icon = rows<SelectPreferenceView>(1).first();
    QStringList titles;
    for (int i = 0; i < icon->popupButton->count(); ++i)
        titles.append(icon->popupButton->itemText(i));
    EXPECT_EQ(titles,
              QStringList({localized(QStringLiteral("prefs.icon_options.php")),
                           localized(QStringLiteral("prefs.icon_options.elephant")),
                           localized(QStringLiteral("prefs.icon_options.none"))}));
    icon->popupButton->setCurrentIndex(1);
    // A combo box emits activated() for a user's choice but not for setCurrentIndex(), so the
    // row's handler is called directly.
    icon->valueChanged();
    EXPECT_EQ(Preferences::shared().cachedPreferences().value(PreferenceName::iconTypeToDisplay),
              QVariant(QStringLiteral("elephant")));

    // A stored value that matches no option leaves the list without a choice, index -1, instead of
    // showing the first option as if it were stored.
    Preferences::update(PreferenceName::iconTypeToDisplay, QVariant(QStringLiteral("something else")));
    icon->selectStoredValue();
    EXPECT_EQ(icon->popupButton->currentIndex(), -1);
}

TEST_F(PreferencesWindowTest, TheLanguageRowChangesTheTextsAndSaysSo)
{
    on("brew-php-81-82-83");
    auto &controller = opened();
    auto *language = rows<SelectPreferenceView>(0).first();
    QStringList values;
    for (const auto &option : language->options)
        values.append(option.value);
    EXPECT_EQ(values, QStringList({QString(), QStringLiteral("de"), QStringLiteral("en")}));
    EXPECT_EQ(language->popupButton->itemText(0), QStringLiteral("System Default"));
    EXPECT_EQ(language->popupButton->itemText(1), QStringLiteral("German"));

    // Index 1 is "de". The new language applies to the next localized() call, and the message
    // about the change is already in German.
    language->popupButton->setCurrentIndex(1);
    language->valueChanged();
    EXPECT_EQ(localized(QStringLiteral("prefs.tabs.general")), QStringLiteral("Allgemein"));
    const auto sheets = controller.window()->findChildren<QMessageBox *>();
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets.first()->text(), QStringLiteral("Die Sprache wurde geändert"));
    sheets.first()->close();

    language->popupButton->setCurrentIndex(0);
    language->valueChanged();
    EXPECT_EQ(Preferences::shared().cachedPreferences().value(PreferenceName::languageOverride), QVariant(QString()));
    EXPECT_EQ(localized(QStringLiteral("prefs.tabs.general")), QStringLiteral("General"));
    // Message boxes that are still children of the window are deleted, so that none stays open
    // after the test.
    qDeleteAll(controller.window()->findChildren<QMessageBox *>());
}

// With the larger font of some desktops the window still fits its screen (the tests' screen is
// 800 by 600, smaller than 1024 by 768): each pane scrolls where it is taller than the window,
// no line of any row is cut, and nothing needs scrolling sideways.
TEST_F(PreferencesWindowTest, WithALargeFontTheWindowFitsItsScreenAndEveryLineCanBeRead)
{
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(13);
    // The font belongs to the whole application. It is set before the window is built, so the
    // window is sized with it, and put back at the end for the tests that follow.
    QApplication::setFont(large);
    on("valet4-php-81-82-83");
    auto &controller = opened();
    auto *window = controller.window();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->frameGeometry().width(), screen.width());
    EXPECT_LE(window->frameGeometry().height(), screen.height());
    EXPECT_TRUE(screen.contains(window->geometry())) << "placed within the screen";
    for (int index = 0; index < 4; ++index) {
        controller.tabView()->setCurrentIndex(index);
        // Changing the tab only schedules the layout. The events are processed first, so that the
        // sizes below are those of the pane now shown.
        QApplication::processEvents();
        auto *shown = controller.currentPane();
        ASSERT_EQ(shown, pane(index));
        // The pane's parent is the part of the scroll area that can be seen: a pane wider than it
        // would need scrolling sideways.
        auto *viewport = shown->parentWidget();
        EXPECT_LE(shown->width(), viewport->width()) << index << ": no sideways scrolling";
        // Wrapped text makes a pane taller the narrower it is, so the height needed is asked for
        // at its present width.
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()))
            << index << ": the whole pane can be scrolled to";
        for (auto *label : shown->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(shown) || label->text().isEmpty())
                continue;
            // A wrapped label needs the height of its lines at the width it got, and a label on
            // one line needs its size hint.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needed) << index << ": " << label->text().toStdString();
            // A wrapped label may be narrower than its whole text but not than its minimum hint,
            // while a label on one line needs its full width.
            EXPECT_GE(label->width(), label->wordWrap() ? label->minimumSizeHint().width() : label->sizeHint().width())
                << index << ": " << label->text().toStdString();
            // A label's position counts from its own parent, so it is mapped into the pane before
            // the two rectangles are compared.
            const QRect inPane(label->mapTo(shown, QPoint(0, 0)), label->size());
            EXPECT_TRUE(shown->rect().contains(inPane)) << index << ": " << label->text().toStdString();
        }
    }
    QApplication::setFont(before);
}

TEST_F(PreferencesWindowTest, ReopeningKeepsTheWindowWhereTheUserLeftIt)
{
    on("brew-php-81-82-83");
    auto &controller = opened();
    controller.window()->move(40, 50);
    controller.window()->close();
    EXPECT_TRUE(App::shared().openWindows().isEmpty());
    PreferencesWindowController::show();
    // Closing keeps the controller and its window. Showing it again does not place it anew, unlike
    // the tour window, which is centred each time.
    EXPECT_EQ(App::shared().preferencesWindowController(), &controller);
    EXPECT_EQ(controller.window()->pos(), QPoint(40, 50));
}

TEST_F(PreferencesWindowTest, RecordingKeepsTheSavedShortcutUntilANewOneIsPressed)
{
    on("brew-php-81-82-83");
    const auto first =
        GlobalKeybindPreference::fromEvent(ModifierFlags::control | ModifierFlags::option, QStringLiteral("j"), 38);
    Preferences::update(PreferenceName::globalHotkey, QVariant(first.toJson()));
    // The saved shortcut is loaded into the App before the window opens, so that there is a hot
    // key to be paused when listening starts.
    App::shared().loadGlobalHotkey();
    auto *window = opened().window();
    auto *row = shortcutRow();
    EXPECT_EQ(row->buttonSetShortcut->text(), QStringLiteral("Ctrl+Alt+J"));

    row->buttonSetShortcut->click();
    EXPECT_EQ(row->buttonSetShortcut->text(), localized(QStringLiteral("prefs.shortcut_listening")));
    EXPECT_EQ(saved(), first);
    ASSERT_NE(App::shared().shortcutHotkey(), nullptr);
    // The old shortcut stays registered in the App but is paused, so pressing it while listening
    // does not set it off.
    EXPECT_TRUE(App::shared().shortcutHotkey()->isPaused());

    // A modifier alone records nothing.
    press(window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(saved(), first);

    // Control, Alt and Meta are stored as control, option and command. The saved text, the button
    // and the App's hot key must agree on the new combination, without loadGlobalHotkey() being
    // called again.
    press(window, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const auto recorded = saved();
    ASSERT_TRUE(recorded);
    EXPECT_TRUE(recorded->control && recorded->option && recorded->command);
    EXPECT_FALSE(recorded->function || recorded->shift || recorded->capsLock);
    EXPECT_EQ(recorded->characters, QStringLiteral("k"));
    EXPECT_EQ(recorded->keyCode, 40u);
    EXPECT_EQ(row->buttonSetShortcut->text(), QStringLiteral("Meta+Ctrl+Alt+K"));
    EXPECT_EQ(App::shared().shortcutHotkey()->keyCombo(), KeyCombo(40, 0x1900));

    // Still listening: the next key replaces it, and a plain key is a shortcut too.
    press(window, Qt::Key_A);
    EXPECT_EQ(saved()->description(), QStringLiteral("A"));
    EXPECT_EQ(App::shared().shortcutHotkey()->keyCombo(), KeyCombo(0, 0));

    // Escape ends the listening and keeps what was recorded.
    {
        LogCapture log(Log::Verbosity::info);
        press(window, Qt::Key_Escape);
        EXPECT_TRUE(log.lines().contains(QStringLiteral("A blacklisted key was pressed, canceling listen!")));
    }
    EXPECT_EQ(pane(0)->listeningForHotkeyView, nullptr);
    EXPECT_EQ(saved()->description(), QStringLiteral("A"));
    EXPECT_EQ(row->buttonSetShortcut->text(), QStringLiteral("A"));
    EXPECT_FALSE(App::shared().shortcutHotkey()->isPaused());
    // Listening has ended, so this key reaches the window without being recorded.
    press(window, Qt::Key_B);
    EXPECT_EQ(saved()->description(), QStringLiteral("A"));
}

TEST_F(PreferencesWindowTest, LeavingThePaneOrTheWindowEndsListeningAndShowsWhatIsSaved)
{
    on("brew-php-81-82-83");
    auto &controller = opened();
    auto *row = shortcutRow();
    const QString invitation = localized(QStringLiteral("prefs.shortcut_set"));

    // The first pass leaves by another tab and the second by closing the window. The row is looked
    // up once, since the same window serves both passes.
    for (const bool closeWindow : {false, true}) {
        // The window is shown and the first tab chosen in each pass, because the pass before has
        // left the third tab open.
        PreferencesWindowController::show();
        controller.tabView()->setCurrentIndex(0);
        row->buttonSetShortcut->click();
        ASSERT_EQ(pane(0)->listeningForHotkeyView, row);
        if (closeWindow)
            controller.window()->close();
        else
            controller.tabView()->setCurrentIndex(2);
        EXPECT_EQ(pane(0)->listeningForHotkeyView, nullptr);
        EXPECT_EQ(row->buttonSetShortcut->text(), invitation);
        // No key was pressed, so ending the listening must store nothing and create no hot key.
        EXPECT_FALSE(saved());
        EXPECT_EQ(App::shared().shortcutHotkey(), nullptr);
    }
}

TEST_F(PreferencesWindowTest, ClearingRemovesTheShortcutAndLeavesTheClearButtonAsItWas)
{
    on("brew-php-81-82-83");
    auto *window = opened().window();
    auto *row = shortcutRow();
    EXPECT_FALSE(row->buttonClearShortcut->isEnabled());
    row->buttonSetShortcut->click();
    press(window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(row->buttonClearShortcut->isEnabled());

    // Clearing during listening does both: it removes what was just recorded and ends the
    // listening.
    row->buttonClearShortcut->click();
    EXPECT_FALSE(saved());
    EXPECT_EQ(App::shared().shortcutHotkey(), nullptr);
    EXPECT_EQ(pane(0)->listeningForHotkeyView, nullptr);
    EXPECT_EQ(row->buttonSetShortcut->text(), localized(QStringLiteral("prefs.shortcut_set")));
    // Clearing itself does not disable the button, though nothing is saved any more. The refresh()
    // below does so when it reads the preferences again.
    EXPECT_TRUE(row->buttonClearShortcut->isEnabled());

    // An unreadable saved text counts as none.
    Preferences::update(PreferenceName::globalHotkey, QVariant(QStringLiteral("{broken")));
    row->refresh();
    EXPECT_EQ(row->buttonSetShortcut->text(), localized(QStringLiteral("prefs.shortcut_set")));
    EXPECT_FALSE(row->buttonClearShortcut->isEnabled());
}

// A Wayland session grabs no keys for any program: the row says so before anything is recorded
// and offers no recording; an X11 session offers it.
TEST_F(PreferencesWindowTest, TheShortcutRowSaysAtOnceWhetherTheSessionGrabsKeys)
{
    // The override holds for the whole process. The guard takes it back however the test is left.
    const auto restore = qScopeGuard([] { Platform::setWaylandOverride(std::nullopt); });
    for (const bool wayland : {true, false}) {
        on("brew-php-81-82-83");
        // The override comes before shortcutRow(), which opens the window, because the row decides
        // about recording when it is set up.
        Platform::setWaylandOverride(wayland);
        auto *row = shortcutRow();
        EXPECT_EQ(row->buttonSetShortcut->isEnabled(), !wayland) << wayland;
        // isHidden() tells whether the label itself was hidden, whatever the state of the window
        // around it.
        EXPECT_EQ(row->labelProblem->isHidden(), !wayland) << wayland;
        EXPECT_EQ(row->labelProblem->text(),
                  wayland ? localized(QStringLiteral("prefs.shortcut_unavailable")) : QString());
        EXPECT_EQ(App::shared().shortcutHotkey(), nullptr) << "nothing was recorded";
    }
}

TEST_F(PreferencesWindowTest, ASessionWithoutGlobalShortcutsIsToldInTheRow)
{
    on("brew-php-81-82-83");
    auto *window = opened().window();
    auto *row = shortcutRow();
    // Unlike in a Wayland session, the row has nothing to report at first: the problem shows only
    // once a registration has been tried and refused.
    EXPECT_TRUE(row->labelProblem->isHidden());
    row->buttonSetShortcut->click();
    press(window, Qt::Key_K, Qt::ControlModifier);
    // The row still listens after the first combination, so Space replaces it, and the
    // registration checked next is that of the later key.
    press(window, Qt::Key_Space);
    EXPECT_EQ(App::shared().shortcutHotkey()->registration(), GlobalHotKey::Result::unavailable);
    EXPECT_FALSE(row->labelProblem->isHidden());
    EXPECT_EQ(row->labelProblem->text(), localized(QStringLiteral("prefs.shortcut_unavailable")));
}

} // namespace
