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

TEST(QZAlertVC, EscapePressesTheSecondaryButtonOnlyWhenItIsShown)
{
    for (const bool withSecondary : {true, false}) {
        QZAlertVC vc;
        int secondaryPresses = 0;
        if (withSecondary)
            vc.actionSecondary = [&](QZAlertVC &alert) {
                ++secondaryPresses;
                alert.close(QZAlertVC::SecondButton);
            };
        vc.show();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&vc, &escape);
        vc.close();
        EXPECT_EQ(secondaryPresses, withSecondary ? 1 : 0);
        EXPECT_EQ(vc.isVisible(), !withSecondary);
    }
}

TEST(QZAlertVC, ShowsTheProgramsIcon)
{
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
