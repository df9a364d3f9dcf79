/*
 * Tests how NginxConfigurationFile reads a Valet site file: domain and top-level domain from the
 * file name, proxy address and isolated PHP version from the contents. The pattern tests build the
 * object straight from a string. The tests of from() go through a file system, in memory for most
 * of them and on disk for the one about text encoding.
 */
#include "InMemoryFiles.h"
#include "QtPrinters.h"
#include "foundation/LogCapture.h"

#include "valet/NginxConfigurationFile.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/Paths.h"
#include "foundation/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

// The full form of "~/.config/valet/Nginx/" under the home folder that InMemoryFiles uses, so
// files stored here are found through the tilde path.
const QString nginx = QStringLiteral("/Users/kes/.config/valet/Nginx/");

// For tests where only the contents matter; the path is fixed and no file is read.
NginxConfigurationFile withContents(const QString &contents)
{
    return NginxConfigurationFile(nginx + QStringLiteral("site.test"), contents);
}

TEST(NginxConfigurationFileTest, SplitsTheFileNameIntoDomainAndTopLevelDomain)
{
    // The split is at the last dot, so "api.shop.test" keeps "api.shop" as its domain. A name
    // without a dot serves as both parts.
    const QList<std::tuple<QString, QString, QString>> rows{
        {"shop.test", "shop", "test"},
        {"api.shop.test", "api.shop", "test"},
        {"my.testing.test", "my.testing", "test"},
        {"default", "default", "default"},
    };
    for (const auto &[name, domain, tld] : rows) {
        const NginxConfigurationFile file(nginx + name, QString());
        EXPECT_EQ(file.domain, domain) << name.toStdString();
        EXPECT_EQ(file.tld, tld) << name.toStdString();
    }
}

TEST(NginxConfigurationFileTest, ProxyIsTheAddressOfTheFirstProxyLineThatEndsInAPort)
{
    const QList<std::pair<QString, std::optional<QString>>> rows{
        {"proxy_pass http://127.0.0.1:8080;", "http://127.0.0.1:8080"},
        {"proxy_pass http://127.0.0.1:8080/;", "http://127.0.0.1:8080"},
        {"proxy_pass http://127.0.0.1:8080//;", "http://127.0.0.1:8080"},
        {"proxy_pass http://localhost;", std::nullopt},
        {"proxy_pass http://localhost:3000/api;", std::nullopt},
        {"proxy_pass  http://localhost:3000;", " http://localhost:3000"},
        {"proxy_pass http://a:1;\nproxy_pass http://b:2;", "http://a:1"},
        {"proxy_pass http://localhost;\nproxy_pass http://b:2;", "http://b:2"},
        {"# 🦅 made by hand\nproxy_pass http://[::1]:5173;", "http://[::1]:5173"},
        {"server {}", std::nullopt},
    };
    for (const auto &[contents, proxy] : rows)
        EXPECT_EQ(withContents(contents).proxy(), proxy) << contents.toStdString();
}

TEST(NginxConfigurationFileTest, IsolatedVersionIsOneDigitEachSide)
{
    // The dot and the "php@" before the digits are optional, so "81" reads as 8.1. Only two digits
    // are taken: "8.10" gives 8.1 and "10.0" gives 1.0.
    const QList<std::pair<QString, std::optional<QString>>> rows{
        {"# ISOLATED_PHP_VERSION=php@8.1", "8.1"},
        {"# ISOLATED_PHP_VERSION=php8.1", "8.1"},
        {"# ISOLATED_PHP_VERSION=8.1", "8.1"},
        {"# ISOLATED_PHP_VERSION=81", "8.1"},
        {"# ISOLATED_PHP_VERSION=php@8.10", "8.1"},
        {"# ISOLATED_PHP_VERSION=10.0", "1.0"},
        {"# ISOLATED_PHP_VERSION=php@", std::nullopt},
        {"fastcgi_pass unix:/Users/kes/.config/valet/valet.sock;", std::nullopt},
    };
    for (const auto &[contents, version] : rows)
        EXPECT_EQ(withContents(contents).isolatedVersion(), version) << contents.toStdString();
}

TEST(NginxConfigurationFileTest, EachPatternRunsOnce)
{
    auto file = withContents("proxy_pass http://a:1;\n# ISOLATED_PHP_VERSION=8.2");
    EXPECT_EQ(file.proxy(), "http://a:1");
    EXPECT_EQ(file.isolatedVersion(), "8.2");
    // With the contents emptied, the same answers can only come from the results kept by the first
    // calls.
    file.contents = QString();
    EXPECT_EQ(file.proxy(), "http://a:1");
    EXPECT_EQ(file.isolatedVersion(), "8.2");

    // A computed absence is kept as well.
    auto plain = withContents("server {}");
    EXPECT_EQ(plain.proxy(), std::nullopt);
    // Now there is a line that would match, but the earlier answer of "no proxy" must hold.
    plain.contents = "proxy_pass http://a:1;";
    EXPECT_EQ(plain.proxy(), std::nullopt);
}

TEST(NginxConfigurationFileTest, ReadsValetSiteFiles)
{
    InMemoryFiles files;
    // fixture() gives an empty text when it cannot open the file, so a missing fixture shows up as
    // a failed proxy or version check below.
    files.text(nginx + "api.shop.test", InMemoryFiles::fixture("valet/Nginx/api.shop.test"));
    files.text(nginx + "legacy.test", InMemoryFiles::fixture("valet/Nginx/legacy.test"));

    const auto proxy = NginxConfigurationFile::from("~/.config/valet/Nginx/api.shop.test");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->domain, "api.shop");
    EXPECT_EQ(proxy->tld, "test");
    EXPECT_EQ(proxy->proxy(), "http://127.0.0.1:8080");
    EXPECT_EQ(proxy->isolatedVersion(), std::nullopt);

    const auto isolated = NginxConfigurationFile::from("~/.config/valet/Nginx/legacy.test");
    ASSERT_TRUE(isolated);
    EXPECT_EQ(isolated->domain, "legacy");
    EXPECT_EQ(isolated->proxy(), std::nullopt);
    EXPECT_EQ(isolated->isolatedVersion(), "8.1");
}

TEST(NginxConfigurationFileTest, AnUnreadableFileGivesNothingAndAWarning)
{
    InMemoryFiles files;
    // Must exist before the call, so that the warning is caught.
    LogCapture log;
    EXPECT_EQ(NginxConfigurationFile::from("~/.config/valet/Nginx/gone.test"), nullptr);
    // The message carries the path as the caller wrote it, with the tilde not expanded.
    EXPECT_EQ(log.lines(),
              QStringList("[W] Could not read the nginx configuration file at: `~/.config/valet/Nginx/gone.test`"));
}

TEST(NginxConfigurationFileTest, OnlyALeadingTildeNamesTheHomeFolder)
{
    InMemoryFiles files;
    // A second tilde inside the file name must stay a plain character; replacing it too would look
    // for another path and find no file.
    files.text(nginx + "a~b.test", "# ISOLATED_PHP_VERSION=php@7.4");
    const auto file = NginxConfigurationFile::from("~/.config/valet/Nginx/a~b.test");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->domain, "a~b");
    EXPECT_EQ(file->isolatedVersion(), "7.4");
}

} // namespace

namespace {

// A site file with one byte that is not UTF-8 (a Latin-1 comment) keeps its isolation.
TEST(NginxConfigurationFileOnDiskTest, AFileThatIsNotUtf8IsReadAsLatin1)
{
    // The temporary home comes first, then the resets, so that the tilde path below leads to real
    // files in this folder and not to an earlier test's file system or paths.
    TemporaryHome home;
    ActiveFileSystem::reset();
    Paths::reset();
    struct Case
    {
        const char *what;
        // Raw bytes, because the Latin-1 case could not pass through a UTF-8 text unchanged.
        QByteArray bytes;
        QString comment;
    };
    // The same letter is c3 a9 in UTF-8 and the single byte e9 in Latin-1. That byte followed by a
    // line break is not valid UTF-8, so the second case needs the other reading; both must end up
    // as U+00E9.
    const QList<Case> cases{
        {"UTF-8", "# caf\xc3\xa9\nISOLATED_PHP_VERSION=php@8.1\n", QStringLiteral("# caf\u00e9")},
        {"Latin-1", "# caf\xe9\nISOLATED_PHP_VERSION=php@8.1\n", QStringLiteral("# caf\u00e9")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round writes to the same path, replacing the previous bytes.
        home.write(QStringLiteral(".config/valet/Nginx/legacy.test"), c.bytes);
        const auto file = NginxConfigurationFile::from(QStringLiteral("~/.config/valet/Nginx/legacy.test"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->isolatedVersion(), std::optional<QString>(QStringLiteral("8.1")));
        // The version is plain ASCII and would survive a wrong decoding, so the comment's accented
        // letter is what proves the right one.
        EXPECT_TRUE(file->contents.startsWith(c.comment));
    }
    Paths::reset();
}

} // namespace
