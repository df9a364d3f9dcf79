/*
 * Drives an alert without a user and checks which response or button handler results. The first
 * two tests call the button actions directly, with no handler set. The table test installs
 * handlers that note which button was taken, then sends Escape or closes the window and compares
 * the note with the expected button. The last test shows an alert while the application has a
 * window icon. A QApplication has to exist before these tests run, since each creates a widget.
 */
#include "QZAlert/QZAlertVC.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

TEST(QZAlertVC, SecondaryButtonWithoutActionClosesWithTheSecondResponse)
{
    QZAlertVC vc;
    vc.show();
    vc.secondaryButtonAction();
    EXPECT_FALSE(vc.isVisible());
    EXPECT_EQ(vc.result(), QZAlertVC::SecondButton);
}

TEST(QZAlertVC, TertiaryButtonWithoutActionDoesNothing)
{
    QZAlertVC vc;
    vc.show();
    vc.tertiaryButtonAction();
    EXPECT_TRUE(vc.isVisible());
}

// Escape and the close button answer as the alert's Cancel would: its secondary button, the OK
// of a notice, or the button chosen for it; an alert whose only other answer is a second choice
// (a titled tertiary button) waits for the user.
TEST(QZAlertVC, EscapeAndTheCloseButtonPressTheAlertsWayOut)
{
    enum Button { none, primary, secondary, tertiary };
    const struct
    {
        const char *name;
        bool secondaryButton;
        const char *tertiaryTitle; // null: no tertiary button
        bool escapeOnTertiary;
        // The handler expected to run, or none where the alert must leave the decision to the
        // user.
        Button pressed;
    } cases[] = {
        {"Cancel", true, nullptr, false, secondary},  {"Cancel beside a choice", true, "Stay", false, secondary},
        {"a notice", false, nullptr, false, primary}, {"a notice with help", false, "", false, primary},
        {"two choices", false, "Stay", false, none},  {"a dismiss button", true, "Dismiss", true, tertiary},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool byKey : {true, false}) {
            QZAlertVC vc;
            Button pressed = none;
            vc.actionPrimary = [&](QZAlertVC &alert) {
                pressed = primary;
                alert.close(QZAlertVC::FirstButton);
            };
            if (c.secondaryButton)
                vc.actionSecondary = [&](QZAlertVC &) { pressed = secondary; };
            if (c.tertiaryTitle) {
                // The empty title stands for a help button: although it has a handler, it is no
                // second choice, so Escape still reaches the primary button.
                if (*c.tertiaryTitle == 0)
                    vc.buttonTertiary->setProperty("helpButton", true);
                vc.buttonTertiary->setText(QString::fromLatin1(c.tertiaryTitle));
                vc.actionTertiary = [&](QZAlertVC &) { pressed = tertiary; };
            }
            if (c.escapeOnTertiary)
                vc.escapeButton = vc.buttonTertiary;
            EXPECT_EQ(vc.windowType(), Qt::Dialog);
            EXPECT_FALSE(vc.windowFlags() & Qt::WindowMaximizeButtonHint) << "an alert is a dialog";
            vc.show();
            if (byKey) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&vc, &escape);
            } else {
                // No response is given here, unlike in the primary handler's close, so the alert
                // has to find the button itself.
                vc.close();
            }
            EXPECT_EQ(pressed, c.pressed) << (byKey ? "Escape" : "close button");
        }
    }
}

TEST(QZAlertVC, ShowsTheProgramsIcon)
{
    // The window icon belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QIcon previous = QApplication::windowIcon();
    QPixmap icon(64, 64);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));

    QZAlertVC vc;
    vc.show();
    EXPECT_FALSE(vc.imageView->pixmap().isNull());

    QApplication::setWindowIcon(previous);
}

} // namespace
