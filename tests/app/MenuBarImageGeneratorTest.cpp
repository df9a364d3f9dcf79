/*
 * Renders version text and icons through MenuBarImageGenerator and judges the results pixel by
 * pixel. The first tests cover the menu bar forms: black text alone, and text behind the icon that
 * the stored preference selects. The later ones cover the square tray forms, which visibleRows and
 * the grey-level counts lay over light and dark panels to see whether they can still be read. The
 * icon choice travels through the shared Preferences, not an argument, so it has to be set before
 * an image is made.
 */
#include "app/MenuBarIcon.h"
#include "app/MenuBarImageGenerator.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Compared as a whole entry, since contains() on a string list needs an exact match, level prefix
// included.
const QString invalidIconWarning = QStringLiteral("[W] Invalid icon type found, using the default");

class MenuBarImageGeneratorTest : public testing::Test
{
protected:
    // The preferences are shared between tests, so they are reset on both sides: an icon chosen
    // elsewhere must not reach this test, nor this test's choice a later one.
    void SetUp() override { Preferences::resetShared(); }
    void TearDown() override { Preferences::resetShared(); }

    static void chooseIcon(const QString &type)
    {
        Preferences::update(PreferenceName::iconTypeToDisplay, QVariant(type));
    }
};

// An image without rows passes, so a null image has to be ruled out separately. x must lie inside
// the image.
bool columnIsTransparent(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (qAlpha(image.pixel(x, y)) != 0)
            return false;
    return true;
}

// Whether the image holds drawn pixels, and all of them black.
bool hasOnlyBlackInk(const QImage &image, int fromX = 0)
{
    bool ink = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ink = true;
            // QImage::pixel returns unpremultiplied colour, so an antialiased edge of black text
            // still reads as 0, 0, 0 with partial alpha and passes.
            if (qRed(pixel) || qGreen(pixel) || qBlue(pixel))
                return false;
        }
    }
    return ink;
}

TEST_F(MenuBarImageGeneratorTest, TextImageIsBlackTextWithRoomOnEitherSide)
{
    const auto image = MenuBarImageGenerator::textToImage(QStringLiteral("8.3"));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.height(), 14);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_TRUE(hasOnlyBlackInk(image));
    for (int x : {0, 1, image.width() - 2, image.width() - 1})
        EXPECT_TRUE(columnIsTransparent(image, x)) << "column " << x;

    const auto longer = MenuBarImageGenerator::textToImage(QStringLiteral("8.3.10"));
    EXPECT_GT(longer.width(), image.width());
    EXPECT_EQ(longer.height(), image.height());
}

TEST_F(MenuBarImageGeneratorTest, IconFormIsTheIconThenTheTextThreePixelsLaterEighteenHigh)
{
    for (const auto icon : MenuBarIcons::all()) {
        const auto type = MenuBarIcons::rawValue(icon);
        chooseIcon(type);
        const auto iconImage = MenuBarIcons::image(icon);
        ASSERT_EQ(iconImage.height(), 18) << type.toStdString();

        // Created after the preference is set and anew for each icon, so a warning belongs to the
        // calls just below.
        LogCapture log;
        const auto textImage = MenuBarImageGenerator::textToImage(QStringLiteral("8.3"));
        const auto image = MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3"));
        EXPECT_FALSE(log.lines().contains(invalidIconWarning)) << type.toStdString();

        const int iw = iconImage.width();
        EXPECT_EQ(image.height(), 18) << type.toStdString();
        EXPECT_EQ(image.width(), iw + 3 + textImage.width()) << type.toStdString();
        // QImage equality also needs equal size and format, so the icon must be copied in unscaled
        // and untinted.
        EXPECT_EQ(image.copy(0, 0, iw, 18), iconImage) << type.toStdString();
        for (int x = iw; x < iw + 3; ++x)
            EXPECT_TRUE(columnIsTransparent(image, x)) << type.toStdString() << " column " << x;
        EXPECT_TRUE(hasOnlyBlackInk(image, iw + 3)) << type.toStdString();
    }
}

TEST_F(MenuBarImageGeneratorTest, AnUnknownIconTypeWarnsAndDrawsThePhpIcon)
{
    chooseIcon(QStringLiteral("php"));
    const auto phpForm = MenuBarImageGenerator::textWithIconToImage(QStringLiteral("???"));

    // Raw values have to match exactly: a difference in case or a trailing space makes a type as
    // unknown as "banana".
    for (const auto *type : {"PHP", "Elephant", "elephant ", "banana", ""}) {
        chooseIcon(QString::fromLatin1(type));
        LogCapture log;
        const auto image = MenuBarImageGenerator::textWithIconToImage(QStringLiteral("???"));
        EXPECT_TRUE(log.lines().contains(invalidIconWarning)) << '"' << type << '"';
        EXPECT_EQ(image, phpForm) << '"' << type << '"';
    }
}

} // namespace

namespace {

// The rows in which the image, laid over `background`, differs clearly from it.
struct Coverage
{
    // -1 means that no row has differed yet, which height() turns into 0. Otherwise the height
    // spans first to last row, gaps included: top 3 and bottom 18 give 16.
    int top = -1;
    int bottom = -1;
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

Coverage visibleRows(const QImage &icon, const QColor &background)
{
    QImage shown(icon.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(background);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // pixels are read.
    QPainter(&shown).drawImage(0, 0, icon);
    Coverage rows;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(qGray(shown.pixel(x, y)) - qGray(background.rgb())) >= 100) {
                if (rows.top < 0)
                    rows.top = y;
                rows.bottom = y;
            }
    return rows;
}

TEST_F(MenuBarImageGeneratorTest, TrayFormIsTheVersionAsTallAsTheSquareReadableOnLightAndDarkPanels)
{
    // Two of the four pairings have almost no contrast of their own: ink 242 on panel 236 differs
    // by 6 and black on 43 by 43, both under the 100 that visibleRows asks for. They pass only if
    // the image adds contrasting pixels around its ink.
    for (const QColor ink : {QColor(Qt::black), QColor(0xf2, 0xf2, 0xf2)}) {
        for (const auto *text : {"8.3", "???", "8.3.14"}) {
            for (int size : {22, 32}) {
                const auto image = MenuBarImageGenerator::squareTextImage(QString::fromLatin1(text), size, ink);
                ASSERT_EQ(image.size(), QSize(size, size));
                for (const QColor panel : {QColor(0xec, 0xec, 0xec), QColor(0x2b, 0x2b, 0x2b)}) {
                    const auto rows = visibleRows(image, panel);
                    // Longer text has to shrink to fit the width, so less height is asked of it.
                    // At 22 px, "8.3" needs 16 rows and "8.3.14" needs 7; at 32 px, 24 and 10.
                    const int wanted = QString::fromLatin1(text).size() > 3 ? size / 3 : size * 3 / 4;
                    EXPECT_GE(rows.height(), wanted)
                        << text << " at " << size << " px, ink " << qGray(ink.rgb()) << " on " << qGray(panel.rgb());
                }
            }
        }
    }
}

// Where the panel's colour is unknown the version is light on a dark plate of its own: the same
// light digits on the same dark ground on a light and on a dark panel.
TEST_F(MenuBarImageGeneratorTest, WithoutAnInkTheTrayFormReadsOnAnyPanel)
{
    for (int size : {22, 24, 32}) {
        const auto image = MenuBarImageGenerator::squareTextImage(QStringLiteral("8.3"), size, std::nullopt);
        for (const QColor panel : {QColor(0xf0, 0xf0, 0xf0), QColor(0x20, 0x20, 0x20)}) {
            QImage shown(image.size(), QImage::Format_ARGB32);
            shown.fill(panel);
            QPainter(&shown).drawImage(0, 0, image);
            int ink = 0;
            int ground = 0;
            // A sixth is left out on each side so that panel showing at the border isn't counted.
            // At 22 px that is 3 pixels, leaving 16 by 16.
            for (int y = size / 6; y < size - size / 6; ++y)
                for (int x = size / 6; x < size - size / 6; ++x) {
                    // Greys from 71 to 199 count as neither, which keeps blended edges out of both
                    // sums. For the 256 inner pixels at 22 px, at least 32 must be light and 85
                    // dark.
                    const int grey = qGray(shown.pixel(x, y));
                    ink += grey >= 200;
                    ground += grey <= 70;
                }
            const int inner = (size - 2 * (size / 6)) * (size - 2 * (size / 6));
            EXPECT_GE(ink, inner / 8) << size << " px on " << qGray(panel.rgb());
            EXPECT_GE(ground, inner / 3) << size << " px on " << qGray(panel.rgb());
            // The reference colour is taken from the image near its top centre, not from the
            // panel, so the rows measured are those that stand out from the plate.
            EXPECT_GE(visibleRows(shown, QColor(shown.pixel(size / 2, 2))).height(), size / 2)
                << size << " px: the digits are tall";
        }
    }
}

TEST_F(MenuBarImageGeneratorTest, TrayIconHasAPixmapForEachTraySizeAndTheBusyMarkFits)
{
    const auto icon = MenuBarImageGenerator::trayIcon(QStringLiteral("8.2"), Qt::black);
    // QIcon::pixmap may return less than the requested size but doesn't scale up, so equality
    // shows that the icon really holds a pixmap large enough.
    for (int size : MenuBarImageGenerator::traySizes())
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;

    const auto busy =
        MenuBarImageGenerator::trayIcon(QImage(QStringLiteral(":/resources/images/StatusBarIcon.png")), Qt::black);
    const auto image = busy.pixmap(22).toImage();
    // The black ink alone would differ from the dark panel by only 32, so the mark too needs a
    // lighter edge to be seen there.
    EXPECT_GE(visibleRows(image, Qt::white).height(), 3);
    EXPECT_GE(visibleRows(image, QColor(0x20, 0x20, 0x20)).height(), 3);
}

} // namespace
