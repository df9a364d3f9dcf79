/*
 * Runs a table of argument lists through CommandLine::parse() and checks the request, the
 * addresses passed on and whether a refusal text is given.
 */
#include "app/CommandLine.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

namespace {

using Request = CommandLine::Request;

TEST(CommandLineTest, KnownFlagsAndKestrinUrlsRunEverythingElseIsRefused)
{
    // The digits alone reach the maximum line length, so with the prefix the address is certainly
    // too long.
    const QString longUrl =
        QStringLiteral("kestrin://switch/php/") + QString(SingleInstance::maximumLineLength, QLatin1Char('8'));
    // Help and version win over other arguments, even an unknown flag in front, and drop the
    // addresses. The scheme matches in any case, and the address is passed on as written.
    const struct
    {
        QStringList arguments;
        Request request;
        QStringList urls;
    } cases[] = {
        {{}, Request::run, {}},
        {{"--v", "--cli", "--demo"}, Request::run, {}},
        {{"kestrin://list", "--v", "KESTRIN://phpinfo"}, Request::run, {"kestrin://list", "KESTRIN://phpinfo"}},
        {{"kestrin://list", "--help"}, Request::help, {}},
        {{"--bogus", "--version"}, Request::version, {}},
        {{"-v"}, Request::refuse, {}},
        {{"kestrin://list", "--verbose"}, Request::refuse, {}},
        {{"/home/user/site"}, Request::refuse, {}},
        {{"kestrin://switch/php/8.3\nkestrin://services/stop"}, Request::refuse, {}},
        {{longUrl}, Request::refuse, {}},
    };
    for (const auto &c : cases) {
        const auto parsed = CommandLine::parse(QStringList{QStringLiteral("Kestrin")} + c.arguments);
        const auto shown = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(parsed.request, c.request) << shown;
        EXPECT_EQ(parsed.urls, c.urls) << shown;
        // A refusal text is present exactly when the request is refused.
        EXPECT_EQ(parsed.refusal.isEmpty(), c.request != Request::refuse) << shown;
    }
}

} // namespace
