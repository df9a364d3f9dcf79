#include "app/MenuBarIcon.h"
#include "app/MenuBarImageGenerator.h"
#include "foundation/LogCapture.h"
#include "foundation/Preferences.h"

#include <gtest/gtest.h>

namespace {

const QString invalidIconWarning = QStringLiteral("[W] Invalid icon type found, using the default");

class MenuBarImageGeneratorTest : public testing::Test
{
protected:
    void SetUp() override { Preferences::resetShared(); }
    void TearDown() override { Preferences::resetShared(); }

    static void chooseIcon(const QString &type) { Preferences::update(PreferenceName::iconTypeToDisplay, QVariant(type)); }
};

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

        LogCapture log;
        const auto textImage = MenuBarImageGenerator::textToImage(QStringLiteral("8.3"));
        const auto image = MenuBarImageGenerator::textWithIconToImage(QStringLiteral("8.3"));
        EXPECT_FALSE(log.lines().contains(invalidIconWarning)) << type.toStdString();

        const int iw = iconImage.width();
        EXPECT_EQ(image.height(), 18) << type.toStdString();
        EXPECT_EQ(image.width(), iw + 3 + textImage.width()) << type.toStdString();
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

    for (const auto *type : {"PHP", "Elephant", "elephant ", "banana", ""}) {
        chooseIcon(QString::fromLatin1(type));
        LogCapture log;
        const auto image = MenuBarImageGenerator::textWithIconToImage(QStringLiteral("???"));
        EXPECT_TRUE(log.lines().contains(invalidIconWarning)) << '"' << type << '"';
        EXPECT_EQ(image, phpForm) << '"' << type << '"';
    }
}

} // namespace
