/*
 * Runs real programs through RealCommand and compares the text it returns. Apart from the echo and
 * missing-program cases, a small shell script supplies the output, so the expected bytes are known
 * exactly. A message handler installed during the standard error test also shows that Qt printed
 * no complaints while the commands ran.
 */
#include "foundation/RealCommand.h"

#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The executable is /bin/sh running a small script, so that each case prints exactly its bytes.
QString run(const QString &script, bool trimNewlines, bool withStandardError = false)
{
    RealCommand command;
    return command.execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script},
                           trimNewlines ? CommandProtocol::Newlines::trim : CommandProtocol::Newlines::keep,
                           withStandardError ? CommandProtocol::StandardError::included
                                             : CommandProtocol::StandardError::leftOut);
}

TEST(RealCommandTest, TrimNewlinesDropsBlankLinesAndTheLineBreaksAtBothEnds)
{
    struct Case
    {
        QString script;
        QString untrimmed;
        QString trimmed;
    };
    // The doubled backslashes leave the escapes for the shell's printf to expand. In the third
    // case \r\n and a lone \r both count as line breaks, so a, b and c end up joined by single \n.
    const QList<Case> cases{
        {QStringLiteral("printf 'line\\n'"), QStringLiteral("line\n"), QStringLiteral("line")},
        {QStringLiteral("printf 'one\\n\\ntwo\\n'"), QStringLiteral("one\n\ntwo\n"), QStringLiteral("one\ntwo")},
        {QStringLiteral("printf '\\na\\r\\nb\\rc\\n\\n'"), QStringLiteral("\na\r\nb\rc\n\n"),
         QStringLiteral("a\nb\nc")},
        {QStringLiteral("true"), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        EXPECT_EQ(run(c.script, false), c.untrimmed);
        EXPECT_EQ(run(c.script, true), c.trimmed);
    }
}

// Qt's own warnings, from any thread, while the object lives.
class QtWarnings
{
public:
    // Qt's handler is a plain function without room for an object pointer, so the state is static.
    // Only one object may live at a time: a second would save this handler as the previous one.
    QtWarnings() { previous = qInstallMessageHandler(&QtWarnings::note); }
    ~QtWarnings() { qInstallMessageHandler(previous); }
    static QStringList noted()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }

private:
    static void note(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Only debug output is ignored; information messages and anything more serious are noted.
        if (type == QtDebugMsg)
            return;
        QMutexLocker lock(&mutex);
        lines.append(message);
    }
    static inline QtMessageHandler previous = nullptr;
    static inline QMutex mutex;
    static inline QStringList lines;
};

TEST(RealCommandTest, StandardErrorIsPartOfTheResultOnlyWhenAskedFor)
{
    QtWarnings warnings;
    const QString script = QStringLiteral("echo a; echo b >&2; echo c");
    // The b must appear between a and c, in the order written, which calls for one shared channel:
    // two pipes read separately would lose that order.
    EXPECT_EQ(run(script, false, true), QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(run(script, false, false), QStringLiteral("a\nc\n"));
    EXPECT_EQ(run(QStringLiteral("echo only-error >&2"), true, true), QStringLiteral("only-error"));

    RealCommand command;
    // Leaves out the last argument to pin its default: standard error is not included.
    EXPECT_EQ(
        command.execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, CommandProtocol::Newlines::keep),
        QStringLiteral("a\nc\n"));
    EXPECT_EQ(QtWarnings::noted(), QStringList()) << "Qt has nothing to warn about";
}

TEST(RealCommandTest, ArgumentsReachTheExecutableUnchanged)
{
    RealCommand command;
    // No shell stands between, so $HOME, the double space and the quote arrive as given. The one
    // space between the two arguments comes from echo itself.
    EXPECT_EQ(command.execute(QStringLiteral("/bin/echo"), {QStringLiteral("$HOME"), QStringLiteral("a  b;'")},
                              CommandProtocol::Newlines::trim),
              QStringLiteral("$HOME a  b;'"));
}

TEST(RealCommandTest, AMissingExecutableGivesAnEmptyText)
{
    RealCommand command;
    // A failed start neither throws nor reports here; the result equals that of a program that
    // prints nothing.
    EXPECT_EQ(
        command.execute(QStringLiteral("/nonexistent/php"), {QStringLiteral("-v")}, CommandProtocol::Newlines::trim),
        QString());
}

} // namespace
