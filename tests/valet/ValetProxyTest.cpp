#include "InMemoryFiles.h"
#include "QtPrinters.h"
#include "TemporarySettings.h"

#include "valet/FakeValetProxy.h"
#include "valet/Favorites.h"
#include "valet/ValetProxy.h"

#include <gtest/gtest.h>

namespace {

const QString certificates = QStringLiteral("/Users/kes/.config/valet/Certificates/");

class ValetProxyTest : public testing::Test
{
protected:
    TemporarySettings settings;
    InMemoryFiles files;
};

TEST_F(ValetProxyTest, AnswersTheRowQuestions)
{
    const ValetProxy proxy("api.shop", "test", "http://127.0.0.1:8080");
    EXPECT_EQ(proxy.favoriteSignature(), "proxy:domain:api.shop.test|target:http://127.0.0.1:8080");
    EXPECT_EQ(proxy.getListableName(), "api.shop");
    EXPECT_EQ(proxy.getListablePhpVersion(), "");
    EXPECT_EQ(proxy.getListableKind(), "proxy");
    EXPECT_EQ(proxy.getListableType(), "proxy");
    EXPECT_FALSE(proxy.getListableSecured());
    EXPECT_FALSE(proxy.getListableFavorited());
    EXPECT_EQ(proxy.getListableUrl(), QUrl("http://api.shop.test"));
}

TEST_F(ValetProxyTest, IsSecuredOnlyByAKeyFile)
{
    files.text(certificates + "secure.test.key", "-----BEGIN PRIVATE KEY-----");
    files.text(certificates + "crtonly.test.crt", "-----BEGIN CERTIFICATE-----");
    files.folder(certificates + "folder.test.key");

    const ValetProxy secure("secure", "test", "http://127.0.0.1:8080");
    EXPECT_TRUE(secure.getListableSecured());
    EXPECT_EQ(secure.getListableUrl(), QUrl("https://secure.test"));

    for (const auto *domain : {"crtonly", "folder", "missing"})
        EXPECT_FALSE(ValetProxy(domain, "test", "http://127.0.0.1:8080").secured) << domain;
}

TEST_F(ValetProxyTest, DetermineSecuredFollowsTheKeyFile)
{
    ValetProxy proxy("api", "test", "http://127.0.0.1:8080");
    files.text(certificates + "api.test.key", "key");
    proxy.determineSecured();
    EXPECT_TRUE(proxy.secured);
    files.fileSystem->remove(certificates + "api.test.key");
    proxy.determineSecured();
    EXPECT_FALSE(proxy.secured);
}

TEST_F(ValetProxyTest, ADomainThatMakesNoAddressGivesNoUrl)
{
    EXPECT_EQ(ValetProxy("my shop", "test", "http://127.0.0.1:8080").getListableUrl(), std::nullopt);
}

TEST_F(ValetProxyTest, AFavouriteStaysMarkedUntilItsTargetChanges)
{
    Favorites::shared().toggle(ValetProxy("api", "test", "http://127.0.0.1:8080").favoriteSignature());
    settings.restart();

    EXPECT_TRUE(ValetProxy("api", "test", "http://127.0.0.1:8080").favorited);
    EXPECT_FALSE(ValetProxy("api", "test", "http://127.0.0.1:9090").favorited);
    EXPECT_FALSE(ValetProxy("api", "dev", "http://127.0.0.1:8080").favorited);
    // A site of the same domain is a different favourite.
    EXPECT_FALSE(Favorites::shared().items().contains("site:domain:api.test|path:/Users/kes/Sites/api"));
}

TEST_F(ValetProxyTest, ADemonstrationProxyKeepsItsOwnFlags)
{
    files.text(certificates + "demo.test.key", "key");
    Favorites::shared().toggle("proxy:domain:demo.test|target:http://127.0.0.1:90");

    FakeValetProxy proxy("demo", "test", "http://127.0.0.1:90");
    EXPECT_FALSE(proxy.secured);
    EXPECT_FALSE(proxy.favorited);

    proxy.secured = true;
    ValetProxy &asProxy = proxy;
    asProxy.determineSecured();
    EXPECT_TRUE(proxy.secured);
}

} // namespace
