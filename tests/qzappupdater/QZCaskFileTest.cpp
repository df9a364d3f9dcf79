/*
 * Checks which cask texts QZCaskFile::from accepts and what it logs when it refuses one. The
 * fixture diverts the updater's log into a list, and its read helper puts a text into a temporary
 * file and loads it through a file URL. Several cases start from one valid text and change a
 * single detail, so a refusal can be put down to that change.
 */
#include "QZAppUpdater/Log.h"
#include "QZAppUpdater/QZCaskFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using QZAppUpdater::QZCaskFile;

// The # comment after end belongs to the valid form: the last line has to begin with end, not to
// equal it.
const QString valid = QStringLiteral("cask 'kestrin' do\n"
                                     "  version '6.1_1300'\n"
                                     "  sha256 'abc'\n"
                                     "\n"
                                     "  url 'https://example.com/6.1/Kestrin.zip'\n"
                                     "  name 'Kestrin'\n"
                                     "end # of the cask\n");

class QZCaskFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The handler holds this fixture's address, so TearDown has to take it out before the
        // fixture is destroyed.
        QZAppUpdater::Log::setHandler([this](const QString &text) { lines.append(text); });
    }
    void TearDown() override { QZAppUpdater::Log::resetHandler(); }

    std::optional<QZCaskFile> read(const QString &text)
    {
        // The folder is deleted when read returns, so the cask must have taken in all it needs by
        // then.
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("kestrin.rb")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        return QZCaskFile::from(QUrl::fromLocalFile(file.fileName()));
    }

    QStringList lines;
};

TEST_F(QZCaskFileTest, ReadsTheSingleQuotedProperties)
{
    const auto cask = read(valid);
    ASSERT_TRUE(cask);
    EXPECT_EQ(cask->version(), QStringLiteral("6.1_1300"));
    EXPECT_EQ(cask->url(), QStringLiteral("https://example.com/6.1/Kestrin.zip"));
    EXPECT_EQ(cask->sha256(), QStringLiteral("abc"));
    EXPECT_EQ(cask->name(), QStringLiteral("Kestrin"));
    EXPECT_EQ(cask->properties.value(QStringLiteral("cask")), QStringLiteral("kestrin"));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(QZCaskFileTest, RefusesWhatBreaksARuleWithOneLine)
{
    // The third text has three lines and a final line break, which does not count as a fourth
    // line. Windows line ends make even the seven-line text count as too short.
    const std::pair<QString, QString> cases[] = {
        {QString(valid).replace(QLatin1Char('\n'), QStringLiteral("\r\n")),
         QStringLiteral("The CaskFile is <4 lines long, which is too short")},
        {QString(), QStringLiteral("The CaskFile is <4 lines long, which is too short")},
        {QStringLiteral("cask 'k' do\n version '1.0'\nend\n"),
         QStringLiteral("The CaskFile is <4 lines long, which is too short")},
        {QString(valid).replace(QStringLiteral("end #"), QStringLiteral("fin #")),
         QStringLiteral("The CaskFile does not start with 'cask' or does not end with 'end'")},
        {QString(valid).replace(QStringLiteral("url 'https://example.com/6.1/Kestrin.zip'"),
                                QStringLiteral("url \"https://example.com\"")),
         QStringLiteral("Property 'url' expected on CaskFile, assuming CaskFile is invalid")},
        {QString(valid).replace(QStringLiteral("sha256 'abc'"), QStringLiteral("sha256 :no_check")),
         QStringLiteral("Property 'sha256' expected on CaskFile, assuming CaskFile is invalid")},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        // The list gathers lines across the whole loop, and the comparison below is against
        // exactly one.
        lines.clear();
        EXPECT_FALSE(read(text));
        EXPECT_EQ(lines, QStringList{message});
    }
}

TEST_F(QZCaskFileTest, TheLaterOfTwoEqualKeysWins)
{
    // The second version line lands just before name, so it follows the 6.1_1300 line.
    const auto cask = read(QString(valid).replace(QStringLiteral("  name"), QStringLiteral("  version '6.2'\n  name")));
    ASSERT_TRUE(cask);
    EXPECT_EQ(cask->version(), QStringLiteral("6.2"));
}

TEST_F(QZCaskFileTest, RefusesAMissingFileAndAnInsecureAddress)
{
    EXPECT_FALSE(QZCaskFile::from(QUrl::fromLocalFile(QStringLiteral("/nonexistent/kestrin.rb"))));
    EXPECT_FALSE(QZCaskFile::from(QUrl(QStringLiteral("http://example.invalid/kestrin.rb"))));
    // One line per refusal, in the order of the two calls; first and last rely on that.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("The content of the URL for the CaskFile could not be retrieved"));
    EXPECT_TRUE(lines.last().contains(QStringLiteral("not a secure (https) address")));
}

} // namespace
