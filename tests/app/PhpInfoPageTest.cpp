/*
 * Renders the phpinfo page through a scripted php-cgi on the real file system and checks where it
 * lands, who may open it and when it goes away. The fixture points TMPDIR at an empty folder of
 * its own, so what is found there was left by PhpInfoPage. A test sets the scripted exit code or
 * page first, calls render(), then looks at the folder and the recorded command lines. A rendered
 * page outlives render(), so the tests finish with removePages() or with a failed render.
 */
#include "php/PhpMachine.h"
#include "support/ScriptedPhpCgi.h"

#include "app/PhpInfoPage.h"
#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "foundation/RealFileSystem.h"
#include "foundation/ScopedVariable.h"
#include "foundation/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real file system, with the user's home and temporary folder pointed at empty ones.
class PhpInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ActiveFileSystem::set(std::make_shared<RealFileSystem>());
        ActiveShell::set(phpCgi);
    }

    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

    MadeUpMachine machine{QStringLiteral("valet4-php-81-82-83")};
    TemporaryHome home;
    QTemporaryDir temp;
    // Must stay below temp: members are built in the order they are declared, and this one reads
    // temp.path().
    ScopedVariable tmpdir{"TMPDIR", temp.path().toUtf8()};
    std::shared_ptr<ScriptedPhpCgi> phpCgi = std::make_shared<ScriptedPhpCgi>();
};

TEST_F(PhpInfoTest, RendersThePageIntoAFreshFolderOnlyTheUserCanEnter)
{
    const QUrl first = PhpInfoPage::render();
    ASSERT_TRUE(first.isLocalFile());
    const QFileInfo page(first.toLocalFile());
    QFile rendered(page.absoluteFilePath());
    ASSERT_TRUE(rendered.open(QIODevice::ReadOnly));
    EXPECT_EQ(rendered.readAll(), phpCgi->page.toUtf8());
    // Read before the second render, which removes this folder together with its page.
    const auto permissions = QFile::permissions(page.absolutePath());
    const QUrl second = PhpInfoPage::render();

    EXPECT_EQ(page.fileName(), "kestrin_phpinfo.html");
    EXPECT_EQ(QFileInfo(page.absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(page.dir().dirName().startsWith(QStringLiteral("kestrin-phpinfo-")));
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Together with the owner's three flags above this is mode 0700: not one bit for group or
    // others.
    EXPECT_FALSE(permissions
                 & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                    | QFileDevice::WriteOther | QFileDevice::ExeOther));
    EXPECT_NE(QFileInfo(second.toLocalFile()).absolutePath(), page.absolutePath())
        << "every page gets a folder of its own";

    const QString folder = page.absolutePath();
    // The second render has added a line of its own, so the first page's command is the first one.
    // Script and output share the page's folder.
    EXPECT_EQ(phpCgi->lines.first(),
              QStringLiteral("/opt/homebrew/bin/php-cgi -q ")
                  + shellQuote(folder + QStringLiteral("/kestrin_phpinfo.php")) + QStringLiteral(" > ")
                  + shellQuote(folder + QStringLiteral("/kestrin_phpinfo.html")));
    EXPECT_EQ(phpCgi->scriptContent, "<?php phpinfo();");
    PhpInfoPage::removePages();
}

TEST_F(PhpInfoTest, ThePageStaysUntilTheNextShowingAndTheLastGoesAtQuit)
{
    const QString first = PhpInfoPage::render().toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(first)) << "the browser has yet to read it";
    const QString second = PhpInfoPage::render().toLocalFile();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(second));
    ASSERT_EQ(leftInTemp().size(), 1);

    // A showing that fails takes the earlier page away all the same.
    phpCgi->exitCode = 255;
    EXPECT_THROW(PhpInfoPage::render(), KestrinError);
    EXPECT_EQ(leftInTemp(), QStringList{});

    phpCgi->exitCode = 0;
    PhpInfoPage::render();
    PhpInfoPage::removePages();
    EXPECT_EQ(leftInTemp(), QStringList{});
}

TEST_F(PhpInfoTest, AFailedOrEmptyRenderingIsReportedAndLeavesNothingBehind)
{
    // A failing exit code counts even when some output came, and a zero exit code does not help
    // when the page is empty or a lone line break.
    const struct
    {
        int exitCode;
        const char *page;
    } cases[] = {{255, "<html>half a page"}, {0, ""}, {0, "\n"}};
    for (const auto &c : cases) {
        phpCgi->exitCode = c.exitCode;
        phpCgi->page = QString::fromLatin1(c.page);
        EXPECT_THROW(PhpInfoPage::render(), KestrinError) << c.exitCode << " " << c.page;
        EXPECT_EQ(leftInTemp(), QStringList{}) << c.exitCode << " " << c.page;
    }
    // Three cases, three lines: each rendering ran php-cgi once and was not tried again.
    EXPECT_EQ(phpCgi->lines.size(), 3);
}

} // namespace
