/*
 * Checks the doctor's list of warnings and the card that shows a single one. The view takes two
 * callbacks, one that returns the published warnings and one that runs the checks, and here both
 * work on a shared Checks object. A press on refresh runs the checks, which post a call to
 * warningsPublished(), and the widget then shows the new list, so a test serves events before it
 * looks again.
 */
#include "ManagerFixture.h"

#include "support/RecordingWorkspace.h"

#include "managers/PhpDoctorView.h"
#include "managers/PhpDoctorWidget.h"
#include "views/NoWarningsView.h"
#include "views/WarningView.h"

#include <QFrame>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QTextDocument>

namespace {

// A stand-in for the set-up's checks: what they publish, and how often they ran.
struct Checks
{
    // Guards `published`, which the test replaces while the view's callback may read it.
    QMutex mutex;
    QList<DoctorWarning> published;
    std::atomic<int> runs{0};
};

TEST(PhpDoctorTest, ListsACardAndADividerPerWarningOrTheAllClear)
{
    auto checks = std::make_shared<Checks>();
    // The second callback needs the view that is still being built, so it captures this pointer by
    // reference and the pointer is filled in afterwards. The checks must not run before that.
    PhpDoctorView *viewPointer = nullptr;
    PhpDoctorView view(
        [checks] {
            QMutexLocker lock(&checks->mutex);
            return checks->published;
        },
        [checks, &viewPointer] {
            ++checks->runs;
            Async::post([&viewPointer] { viewPointer->warningsPublished(); });
        });
    viewPointer = &view;
    PhpDoctorWidget widget(view);
    auto items = widget.listItems();
    // With nothing published the list holds the all-clear view alone, without a divider.
    ASSERT_EQ(items.size(), 1);
    EXPECT_NE(qobject_cast<NoWarningsView *>(items[0]), nullptr);

    {
        QMutexLocker lock(&checks->mutex);
        checks->published = {{QStringLiteral("first"),
                              {QStringLiteral("a"), QStringLiteral("b")},
                              QStringLiteral("https://example.org/a")},
                             {QStringLiteral("second"), {}, std::nullopt},
                             {QStringLiteral("third"), {QStringLiteral("c")}, QStringLiteral("https://example.org/c")}};
    }
    // Two quick presses run the checks twice; the list shows what was published.
    widget.refreshButton()->click();
    widget.refreshButton()->click();
    // Waits for both conditions, since the count goes up before the posted publication has reached
    // the view.
    ASSERT_TRUE(serveUntil([&] { return checks->runs == 2 && view.warnings().size() == 3; }));
    MadeUpMachine::finishBackgroundWork();
    items = widget.listItems();
    // Three warnings give a card and a divider each: cards at 0, 2 and 4, dividers at 1, 3 and 5.
    ASSERT_EQ(items.size(), 6);
    QStringList titles;
    for (int i = 0; i < 6; i += 2) {
        auto *card = qobject_cast<WarningView *>(items[i]);
        ASSERT_NE(card, nullptr);
        titles.append(card->titleLabel()->text());
        EXPECT_NE(qobject_cast<QFrame *>(items[i + 1]), nullptr) << "a divider after each card";
    }
    EXPECT_EQ(titles, (QStringList{"first", "second", "third"}));
    EXPECT_EQ(qobject_cast<WarningView *>(items[0])->paragraphLabels().size(), 2);
    EXPECT_EQ(qobject_cast<WarningView *>(items[2])->learnMoreButton(), nullptr) << "no address, no button";
}

TEST(WarningViewTest, EachLineOfAParagraphStaysOnALineOfItsOwn)
{
    // The missing files are listed one path per line under the sentence that names them.
    WarningView card(
        QStringLiteral("title"),
        {QStringLiteral(
            "These files are missing:\n• /opt/php-fpm.conf\n• /opt/valet-fpm.conf\n\n**Run** brew reinstall.")},
        std::nullopt);
    ASSERT_EQ(card.paragraphLabels().size(), 1);
    // The label's text is Markdown, so it is rendered here to compare the lines a reader sees,
    // with the bold marks gone.
    QTextDocument shown;
    shown.setMarkdown(card.paragraphLabels()[0]->text());
    // The paths carry invisible word joiners that keep them on one line.
    EXPECT_EQ(shown.toPlainText().remove(QChar(0x2060)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"These files are missing:", "• /opt/php-fpm.conf", "• /opt/valet-fpm.conf",
                           "Run brew reinstall."}));
}

TEST(WarningViewTest, LearnMoreOpensAValidAddressOnly)
{
    auto workspace = RecordingWorkspace::install();
    WarningView card(QStringLiteral("title"), {}, QStringLiteral("https://example.org/doc"));
    ASSERT_NE(card.learnMoreButton(), nullptr);
    card.learnMoreButton()->click();
    WarningView broken(QStringLiteral("title"), {}, QStringLiteral("not a url at all"));
    // Any given address brings a button, even a malformed one, but only the first click may reach
    // the workspace.
    broken.learnMoreButton()->click();
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/doc"))});
    EXPECT_TRUE(card.paragraphLabels().isEmpty());
    // The recording workspace is shared by the process, so the real one is put back for later
    // tests.
    Workspace::reset();
}

} // namespace
