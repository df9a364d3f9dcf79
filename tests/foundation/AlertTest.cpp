/*
 * Opens message boxes through Alert::confirm on a real window and checks their buttons, texts,
 * closing behaviour and width. The fixture holds the window and a counter that the confirmation's
 * callback raises, so a test can tell whether the action ran. Sheets are found by searching the
 * window's children, so one must be closed and its deferred deletion flushed before the next is
 * opened, or the search could return the old one. Clicks and key events are delivered directly,
 * without a running event loop.
 */
#include "foundation/Alert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class AlertTest : public testing::Test
{
protected:
    // Shows a confirmation on the window and returns its sheet.
    QMessageBox *confirm(const QString &secondTitle, bool destructive = false,
                         Alert::Style style = Alert::Style::Warning)
    {
        Alert::confirm(&window, "Remove it?", "This cannot be undone.", "Remove", destructive, secondTitle, style,
                       [this] { ++confirmed; });
        // Null when the window has no message box below it, so callers assert on the result before
        // using it.
        return window.findChild<QMessageBox *>();
    }

    // Lets a closed sheet go, as the event loop would.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget window;
    // A count rather than a flag, so a callback that ran twice would fail the check for 1.
    int confirmed = 0;

    void SetUp() override { window.show(); }
};

TEST_F(AlertTest, RunsTheFunctionOnlyWhenTheFirstButtonIsPressed)
{
    // 0 presses "Remove" and must leave the counter at 1; 1 presses "Cancel" and must leave it at
    // 0.
    for (const int pressed : {0, 1}) {
        confirmed = 0;
        QMessageBox *sheet = confirm("Cancel");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(confirmed, 0) << "the confirmation returns before an answer";

        const QList<QAbstractButton *> buttons = sheet->buttons();
        ASSERT_EQ(buttons.size(), 2);
        const QStringList titles = {buttons[0]->text(), buttons[1]->text()};
        // The order of buttons() is not relied on: the titles are looked up in either position,
        // and the button to click is picked by its text.
        EXPECT_TRUE(titles.contains("Remove") && titles.contains("Cancel"));
        for (QAbstractButton *button : buttons)
            if (button->text() == (pressed == 0 ? "Remove" : "Cancel"))
                button->click();

        EXPECT_EQ(confirmed, pressed == 0 ? 1 : 0);
        EXPECT_FALSE(sheet->isVisible());
        settle();
        // Being hidden is not enough: the sheet must also be destroyed, or closed sheets would
        // pile up under the window.
        EXPECT_EQ(window.findChild<QMessageBox *>(), nullptr);
    }
}

TEST_F(AlertTest, ShowsTheTextsStyleAndRoleItWasGiven)
{
    const struct
    {
        Alert::Style style;
        QMessageBox::Icon icon;
        bool destructive;
        QMessageBox::ButtonRole role;
    } cases[] = {
        {Alert::Style::Warning, QMessageBox::Warning, true, QMessageBox::DestructiveRole},
        {Alert::Style::Informational, QMessageBox::Information, false, QMessageBox::AcceptRole},
        {Alert::Style::Critical, QMessageBox::Critical, true, QMessageBox::DestructiveRole},
    };
    for (const auto &c : cases) {
        QMessageBox *sheet = confirm("Cancel", c.destructive, c.style);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->text(), "Remove it?");
        EXPECT_EQ(sheet->informativeText(), "This cannot be undone.");
        EXPECT_EQ(sheet->icon(), c.icon);
        // The action stays the default button even when it is destructive; only its role changes,
        // so true expects DestructiveRole and false AcceptRole.
        EXPECT_EQ(sheet->buttonRole(sheet->defaultButton()), c.role);
        EXPECT_EQ(sheet->defaultButton()->text(), "Remove");
        sheet->escapeButton()->click();
        settle();
    }
    // Still 0 after three rounds, so the escape button never ran the action.
    EXPECT_EQ(confirmed, 0);
}

TEST_F(AlertTest, EmptySecondTitleShowsOneButtonThatEscapeAndClosingDoNotPress)
{
    QMessageBox *sheet = confirm("");
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->buttons().size(), 1);

    // QMessageBox by itself treats a lone button as its escape button, so Escape or close() would
    // count as pressing it. Here that button runs a function, so both must leave the sheet open.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(confirmed, 0);

    sheet->buttons().first()->click();
    EXPECT_EQ(confirmed, 1);
    settle();
}

// A notice (one button that runs nothing) closes with Escape as its OK would; its window is
// titled after the window it belongs to (its message is its first line, not said twice), and
// its width follows its text instead of a narrow column.
TEST_F(AlertTest, ANoticeClosesWithEscapeIsNamedAndIsAsWideAsItsText)
{
    const QString shortText = QStringLiteral("Done.");
    const QString longText =
        QStringLiteral("Kestrin was built for a Homebrew that is older than the one on this machine. "
                       "Check for a newer Kestrin before you use the PHP Version Manager.");
    window.setWindowTitle(QStringLiteral("PHP Version Manager"));
    QList<int> widths;
    for (const auto &text : {shortText, longText}) {
        // Called directly because the fixture's helper always passes a callback; the empty
        // function is what sets this case apart from the lone button that Escape must not press.
        Alert::confirm(&window, "Kestrin may be out of date", text, "OK", false, QString(), Alert::Style::Warning, {});
        auto *sheet = window.findChild<QMessageBox *>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), "PHP Version Manager");
        EXPECT_EQ(sheet->text(), "Kestrin may be out of date");
        EXPECT_EQ(sheet->windowType(), Qt::Dialog);
        EXPECT_FALSE(sheet->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        // Brings the layout up to date with the text before the width is read.
        sheet->adjustSize();
        widths.append(sheet->width());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(sheet, &escape);
        EXPECT_FALSE(sheet->isVisible());
        settle();
    }
    // The widths are in loop order: index 0 is the short text, index 1 the long one.
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_GE(widths[1], 400) << "a long text gets a paragraph's width, not a narrow column";
}

} // namespace
