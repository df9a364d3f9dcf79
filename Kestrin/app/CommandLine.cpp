/*
 * Reads the argument list into one request and supplies the texts that answer it. parse() first
 * looks for help or version, then walks the arguments once and stops at the first it cannot
 * accept. Known flags are only let through: they leave no trace in the result.
 */
#include "app/CommandLine.h"

#include "app/App.h"
#include "platform/SingleInstance.h"

#include <optional>

namespace {

const QString scheme = QStringLiteral("kestrin://");

// The match is exact: "--V" or "--cli=1" is not known and ends as an unknown option.
bool isFlagKnownToTheProgram(const QString &argument)
{
    static const QStringList flags{QStringLiteral("--v"), QStringLiteral("--cli"), QStringLiteral("--demo"),
                                   QStringLiteral("--help"), QStringLiteral("--version")};
    return flags.contains(argument);
}

// The category takes in tabs, line feeds and NUL. A line feed inside a URL would break the single
// line it is sent as.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// "--help" or "--version" anywhere after the program's name, whatever else is there; the first
// of them counts.
std::optional<CommandLine::Request> earlyRequest(const QStringList &arguments)
{
    // mid(1) skips the program's name and gives an empty list when there is nothing after it.
    for (const auto &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--help"))
            return CommandLine::Request::help;
        if (argument == QLatin1String("--version"))
            return CommandLine::Request::version;
    }
    return std::nullopt;
}

} // namespace

CommandLine::Parsed CommandLine::parse(const QStringList &arguments)
{
    Parsed parsed;
    // Comes before any argument is judged, so "--bogus --help" shows the help and is not refused.
    if (const auto early = earlyRequest(arguments)) {
        parsed.request = *early;
        return parsed;
    }
    // URLs accepted before the bad argument are dropped, so a refused command line carries nothing
    // to act on.
    const auto refuse = [&parsed](const QString &reason) {
        parsed.request = Request::refuse;
        parsed.urls.clear();
        parsed.refusal = reason;
        return parsed;
    };
    // Known flags are let through first, since the test for a leading hyphen would otherwise
    // refuse them.
    for (const auto &argument : arguments.mid(1)) {
        if (isFlagKnownToTheProgram(argument))
            continue;
        if (argument.startsWith(QLatin1Char('-')))
            return refuse(QStringLiteral("unknown option \"%1\"").arg(argument));
        if (!argument.startsWith(scheme, Qt::CaseInsensitive))
            return refuse(QStringLiteral("\"%1\" is neither an option nor a kestrin:// URL").arg(argument));
        // A URL travels to a running Kestrin as one short line.
        if (hasControlCharacter(argument) || argument.toUtf8().size() > SingleInstance::maximumLineLength)
            return refuse(QStringLiteral("the URL is too long or holds control characters"));
        // By now the argument has the scheme, no control characters and an allowed length. The
        // length counts UTF-8 bytes, not characters: an "é" takes two.
        parsed.urls.append(argument);
    }
    return parsed;
}

QString CommandLine::helpText()
{
    // The options repeat the list in isFlagKnownToTheProgram(); a new flag belongs in both, or it
    // is accepted without being shown, or shown and refused.
    return QStringLiteral(
        "Usage: Kestrin [options] [kestrin://command]\n"
        "\n"
        "Kestrin switches the linked PHP version and runs Homebrew's and Valet's services from the system tray.\n"
        "Started while it already runs, it hands the command to the running Kestrin and ends.\n"
        "\n"
        "Options:\n"
        "  --v          also log what Kestrin does and how long it takes\n"
        "  --cli        log everything, also to ~/.config/kestrin/last_session.log\n"
        "  --demo       run on a made-up machine instead of this one's Homebrew\n"
        "  --help       show this help and end\n"
        "  --version    show the version and end\n"
        "\n"
        "Commands, while the preference for integrations is on:\n"
        "  kestrin://list                      open the domain list\n"
        "  kestrin://services/stop             stop PHP-FPM, nginx and dnsmasq\n"
        "  kestrin://services/restart/all      restart all three\n"
        "  kestrin://services/restart/nginx    restart nginx\n"
        "  kestrin://services/restart/php      restart PHP-FPM of the linked version\n"
        "  kestrin://services/restart/dnsmasq  restart dnsmasq\n"
        "  kestrin://locate/config             show the linked PHP's configuration folder\n"
        "  kestrin://locate/composer           show the global Composer configuration\n"
        "  kestrin://locate/valet              show Valet's configuration folder\n"
        "  kestrin://phpinfo                   open the phpinfo page of the linked PHP\n"
        "  kestrin://switch/php/8.3            switch the linked PHP to 8.3\n");
}

QString CommandLine::versionText()
{
    // The line end is part of the text, as in the help and the no-display line.
    return QStringLiteral("Kestrin ") + App::version() + QLatin1Char('\n');
}

QString CommandLine::noDisplayText()
{
    return QStringLiteral("Kestrin needs a graphical session with a system tray, and no display was found.\n");
}
