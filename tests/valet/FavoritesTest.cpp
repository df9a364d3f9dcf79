/*
 * Checks how Favorites keeps its list of signatures: the order after toggling, what survives a
 * restart of the settings store, and how odd stored values are treated. Tests either go through
 * toggle() or write the stored value themselves, then call restart() so that the next read comes
 * from the store.
 */
#include "QtPrinters.h"
#include "TemporarySettings.h"

#include "valet/Favorites.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

class FavoritesTest : public testing::Test
{
protected:
    void restart() { settings.restart(); }

    // Writes past Favorites to the same file and key, which allows contents that toggle() would
    // not produce. The sync puts them on disk before a restart reads them.
    void storeDirectly(const QVariant &value)
    {
        QSettings direct(settings.file, QSettings::IniFormat);
        direct.setValue(QStringLiteral("user_favorites"), value);
        direct.sync();
    }

    TemporarySettings settings;
};

const QString shop = QStringLiteral("site:domain:shop.test|path:/Users/kes/Sites/shop");
const QString api = QStringLiteral("proxy:domain:api.test|target:http://127.0.0.1:8080");
// The comma, quotes, semicolon-free spaces and equals sign test the escaping, since the INI form
// uses such characters for its own syntax.
const QString odd = QStringLiteral("site:domain:odd.test|path:/Users/kes/Sites/a, \"b\" = c");

TEST_F(FavoritesTest, NothingStoredGivesNoFavourites)
{
    EXPECT_TRUE(Favorites::shared().items().isEmpty());
}

TEST_F(FavoritesTest, ToggleAddsAtTheEndAndRemovesTheFirstCopy)
{
    auto &favorites = Favorites::shared();
    favorites.toggle(shop);
    favorites.toggle(api);
    EXPECT_EQ(favorites.items(), QStringList({shop, api}));

    // An absent signature toggled twice leaves the list as it was.
    favorites.toggle(odd);
    favorites.toggle(odd);
    EXPECT_EQ(favorites.items(), QStringList({shop, api}));

    // A present one toggled twice moves to the end.
    favorites.toggle(shop);
    favorites.toggle(shop);
    EXPECT_EQ(favorites.items(), QStringList({api, shop}));
}

TEST_F(FavoritesTest, SurvivesARestartOfTheSettingsStore)
{
    // One element is the case the INI form stores as a plain text.
    const QList<QStringList> lists{{shop}, {shop, api, odd}};
    for (const auto &list : lists) {
        // Clears what the previous round stored; otherwise toggling shop again would remove it
        // instead of adding it.
        storeDirectly(QVariant());
        restart();
        for (const auto &signature : list)
            Favorites::shared().toggle(signature);

        // Without this the check could be met from memory alone.
        restart();
        EXPECT_EQ(Favorites::shared().items(), list);
    }

    // Unmarking the last favourite is stored too.
    restart();
    for (const auto &signature : Favorites::shared().items())
        Favorites::shared().toggle(signature);
    restart();
    EXPECT_TRUE(Favorites::shared().items().isEmpty());
}

TEST_F(FavoritesTest, AStoredDuplicateLosesOnlyItsFirstCopy)
{
    storeDirectly(QStringList{shop, api, shop});
    restart();
    Favorites::shared().toggle(shop);
    // Of shop, api, shop the first entry goes, leaving api, shop; the signature therefore still
    // counts as a favourite after the toggle.
    EXPECT_EQ(Favorites::shared().items(), QStringList({api, shop}));
    restart();
    EXPECT_TRUE(Favorites::shared().items().contains(shop));
}

TEST_F(FavoritesTest, AStoredElementThatIsNoTextDiscardsTheListUntilTheNextToggle)
{
    // The first element is a valid signature, yet it is dropped along with the map beside it.
    storeDirectly(QVariantList{shop, QVariantMap{{QStringLiteral("x"), 1}}});
    restart();
    EXPECT_TRUE(Favorites::shared().items().isEmpty());

    // The toggle starts from the empty list and stores it anew, so api alone replaces the unusable
    // value.
    Favorites::shared().toggle(api);
    restart();
    EXPECT_EQ(Favorites::shared().items(), QStringList({api}));
}

} // namespace
