/*
 * Exercises the shared widgets, the named colour table and the image set through their public
 * accessors and rendered pixels. Two helpers turn colours into a contrast ratio, which the palette
 * test applies to the table in both themes. Image and button tests render to an image and scan it
 * for an expected colour, so they check what is painted as well as what is reported. The tests
 * that change the application palette or the environment put it back before they end, since both
 * are shared by the whole process.
 */
#include "views/BlockingOverlayView.h"
#include "views/BusyStatus.h"
#include "views/CustomButtonStyle.h"
#include "views/HeaderView.h"
#include "views/ImageSet.h"
#include "views/Palette.h"
#include "views/UnavailableContentView.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Undoes the sRGB curve for each channel, then weights the results. The weights add up to 1, so
// black gives 0 and white gives 1. Alpha plays no part.
double luminance(const QColor &color)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every opaque colour of the table reads on a plain light and a plain dark window, in the theme
// it is drawn for; translucent ones are grounds and fills, not marks.
TEST(PaletteTest, EveryNamedColourReadsOnLightAndDarkThemes)
{
    const QColor lightWindow(0xef, 0xef, 0xef), darkWindow(0x2b, 0x2b, 0x2b);
    // An empty table would skip the loop and let the test pass without checking a colour.
    ASSERT_FALSE(Palette::names().isEmpty());
    for (const auto &name : Palette::names()) {
        for (const bool dark : {false, true}) {
            const auto color = Palette::color(name, dark);
            ASSERT_TRUE(color.isValid()) << name.toStdString();
            if (color.alphaF() < 1.0)
                continue;
            // The light window has a luminance of about 0.86, so a colour passes there at roughly
            // 0.32 or less. The dark one has about 0.024, so a colour needs roughly 0.135 or more.
            EXPECT_GE(contrast(color, dark ? darkWindow : lightWindow), 2.5)
                << name.toStdString() << (dark ? " on dark" : " on light");
        }
    }
    EXPECT_EQ(Palette::color(QStringLiteral("AppColor")), Palette::appColor());
}

TEST(PaletteTest, TheThemeFollowsTheApplicationPalette)
{
    // The palette belongs to the application, so it is kept here and restored below. The checks in
    // between are EXPECT, because a failing ASSERT would return before the restore.
    const auto original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    EXPECT_TRUE(Palette::isDark());
    EXPECT_EQ(Palette::color(QStringLiteral("IconColorRed")), Palette::color(QStringLiteral("IconColorRed"), true));
    QApplication::setPalette(original);
    // Holds only if the run starts with a light palette.
    EXPECT_FALSE(Palette::isDark());
}

TEST(PaletteTest, TheDebugPaintIsReadOnceFromThePresenceOfTheVariable)
{
    EXPECT_EQ(Palette::debugPaintFor(true), QColor(Qt::yellow));
    EXPECT_EQ(Palette::debugPaintFor(false).alpha(), 0);
    // This read has to come before the variable is set: the second read must still give the same
    // colour, which shows that a later change to the environment is not picked up.
    const auto first = Palette::debugPaint();
    qputenv("PAINT_KESTRIN_SWIFTUI_VIEWS", "");
    EXPECT_EQ(Palette::debugPaint(), first);
    qunsetenv("PAINT_KESTRIN_SWIFTUI_VIEWS");
    EXPECT_EQ(first.alpha(), 0) << "the tests run without the variable";
}

TEST(ImageSetTest, EveryNamedImageIsThereAndTakesItsColour)
{
    for (const char *name :
         {"php", "Checkmark", "Isolated", "IconLinked", "IconParked", "IconDefault", "IconProxy", "lock", "globe",
          "checkmark.circle.fill", "questionmark.circle.fill", "exclamationmark.circle.fill", "info.circle.fill"}) {
        ASSERT_TRUE(ImageSet::has(QString::fromLatin1(name))) << name;
        const auto pixmap = ImageSet::tinted(QString::fromLatin1(name), QColor(0, 200, 0), 32).toImage();
        // One fully opaque pixel of the exact tint is enough, and both loops stop at it.
        // Half-transparent edge pixels are passed over, and an image without pixels leaves this
        // false and fails.
        bool sawTint = false;
        for (int y = 0; y < pixmap.height() && !sawTint; ++y)
            for (int x = 0; x < pixmap.width() && !sawTint; ++x) {
                const auto pixel = pixmap.pixelColor(x, y);
                sawTint = pixel.alpha() == 255 && pixel.green() == 200 && pixel.red() == 0;
            }
        EXPECT_TRUE(sawTint) << name;
    }
    EXPECT_FALSE(ImageSet::has(QStringLiteral("NoSuchImage")));
}

TEST(HeaderViewTest, MenuHeadersShowCapitalsAndCaptionsShowTheTextAsGiven)
{
    EXPECT_EQ(HeaderView(QStringLiteral("Site isolation")).shownText(), QStringLiteral("SITE ISOLATION"));
    EXPECT_EQ(SectionHeaderView(QStringLiteral("memory limit")).shownText(), QStringLiteral("memory limit"));

    // The caller owns the returned action, and deleting it also deletes its default widget.
    std::unique_ptr<QWidgetAction> item(HeaderView::menuItem(QStringLiteral("actions")));
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(item->defaultWidget()->height(), 24);
}

TEST(CustomButtonStyleTest, PressedWinsOverDisabled)
{
    CustomButtonStyle button(QStringLiteral("Add"));
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 1.0);
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.2);
    // The button is still disabled here, so both states hold at once and 0.4 has to win over 0.2.
    // Disabling comes first because Qt releases a pressed button when it is disabled.
    button.setDown(true);
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.4);
}

// "Upgrade all" carries an image: it is drawn before the label, and the button makes room for it.
TEST(CustomButtonStyleTest, AnImageIsDrawnBeforeTheLabel)
{
    // Sizes the button to its hint, since no layout does so here, and paints it without showing
    // it. Returns the number of mostly red pixels and the rightmost column holding one, or 0 and
    // -1 if there are none.
    const auto redPixels = [](CustomButtonStyle &button) {
        button.resize(button.sizeHint());
        const QImage picture = button.grab().toImage();
        int count = 0, rightmost = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QColor c(picture.pixel(x, y)); c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                    ++count;
                    rightmost = qMax(rightmost, x);
                }
        return std::make_pair(count, rightmost);
    };
    CustomButtonStyle plain(QStringLiteral("Upgrade all"));
    CustomButtonStyle withImage(QStringLiteral("Upgrade all"));
    QPixmap red(32, 32);
    red.fill(Qt::red);
    withImage.setIcon(QIcon(red));
    EXPECT_GT(withImage.sizeHint().width(), plain.sizeHint().width());
    // The baseline: without an image nothing in the button counts as red, so the red found below
    // comes from the icon.
    EXPECT_EQ(redPixels(plain).first, 0);
    const auto [count, rightmost] = redPixels(withImage);
    // More than 50 pixels rules out stray ones: a 7 by 7 patch (49) fails, an 8 by 8 one (64)
    // passes.
    EXPECT_GT(count, 50);
    EXPECT_LT(rightmost, withImage.width() / 3) << "the image sits before the label";
}

TEST(UnavailableContentViewTest, TheButtonIsThereOnlyWithATitleAndRunsTheActionWhenGiven)
{
    UnavailableContentView plain(QStringLiteral("Nothing"), QStringLiteral("No sites"), QStringLiteral("globe"));
    EXPECT_EQ(plain.button(), nullptr);
    EXPECT_EQ(plain.titleLabel()->text(), QStringLiteral("Nothing"));

    UnavailableContentView withoutAction(QStringLiteral("Nothing"), QStringLiteral("No sites"), QStringLiteral("globe"),
                                         QStringLiteral("Add"));
    ASSERT_NE(withoutAction.button(), nullptr);
    // Has no expectation of its own: the click only has to return normally when no action was
    // given.
    withoutAction.button()->click();

    int pressed = 0;
    UnavailableContentView withAction(QStringLiteral("Nothing"), QStringLiteral("No sites"), QStringLiteral("globe"),
                                      QStringLiteral("Add"), [&] { ++pressed; });
    withAction.button()->click();
    EXPECT_EQ(pressed, 1);
}

TEST(BlockingOverlayViewTest, ABusyStatusHidesTheContentInItsPlaceAndBlocksInput)
{
    auto *content = new QPushButton(QStringLiteral("Install"));
    BlockingOverlayView overlay(content);
    overlay.resize(400, 300);
    // Needed for the visibility checks, because a child widget counts as visible only while its
    // parents are shown.
    overlay.show();
    BusyStatus status(false, QString(), QString());
    overlay.bind(&status);
    const auto place = content->geometry();

    EXPECT_FALSE(overlay.isBlocking());
    EXPECT_DOUBLE_EQ(overlay.contentOpacity(), 1.0);
    EXPECT_TRUE(content->isEnabled());
    EXPECT_FALSE(overlay.overlay()->isVisible());

    int changed = 0;
    QObject::connect(&status, &BusyStatus::changed, [&] { ++changed; });
    status.setTitle(QStringLiteral("Installing PHP 8.3"));
    status.setDescription(QStringLiteral("This can take a while."));
    status.setBusy(true);
    // Three setters, each with a new value, give one signal apiece.
    EXPECT_EQ(changed, 3);
    EXPECT_TRUE(overlay.isBlocking());
    EXPECT_DOUBLE_EQ(overlay.contentOpacity(), 0.0);
    EXPECT_FALSE(content->isEnabled());
    EXPECT_TRUE(overlay.overlay()->isVisible());
    EXPECT_EQ(overlay.titleLabel()->text(), QStringLiteral("Installing PHP 8.3"));
    EXPECT_EQ(overlay.detailLabel()->text(), QStringLiteral("This can take a while."));
    // The hidden content keeps its geometry, so nothing moves when the overlay comes and goes.
    EXPECT_EQ(content->geometry(), place);

    status.setBusy(false);
    EXPECT_TRUE(content->isEnabled());
    EXPECT_DOUBLE_EQ(overlay.contentOpacity(), 1.0);
}

} // namespace
