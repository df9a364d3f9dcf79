#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line: the flags it knows, the kestrin:// URLs to
// act on, or a request for its help or version, which it answers without a display.
class CommandLine
{
public:
    enum class Request { run, help, version, refuse };

    struct Parsed
    {
        Request request = Request::run;
        // In their order; only the first is acted on.
        QStringList urls;
        // Why the command line was refused, in one line.
        QString refusal;
    };

    // The whole command line, the program's name first: "--help" or "--version" anywhere after
    // the name (the first of them counts), else every other argument a known flag or a
    // kestrin:// URL of one short line.
    static Parsed parse(const QStringList &arguments);

    static QString helpText();
    static QString versionText();
    // The one line printed when there is no graphical session to show the tray icon in.
    static QString noDisplayText();
};
