#pragma once

#include "foundation/ShellProtocol.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

// php-cgi as the shell meets it: the run given the script renders `page` into the named file,
// or fails with `exitCode`. Every line is noted.
class ScriptedPhpCgi : public ShellProtocol
{
public:
    QString PATH() const override { return {}; }
    ShellOutput sync(const QString &command) override { return pipe(command); }
    void quiet(const QString &command) override { pipe(command); }
    ShellOutput attach(const QString &command, const ShellOutputHandler &, double) override { return pipe(command); }

    ShellOutput pipe(const QString &command) override
    {
        QMutexLocker lock(&m_mutex);
        lines.append(command);
        static const QRegularExpression run(
            QStringLiteral("^/opt/homebrew/bin/php-cgi -q '?(?<script>[^' ]+)'? > '?(?<page>[^' ]+)'?$"));
        const auto match = run.match(command);
        if (!match.hasMatch())
            return ShellOutput{{}, {}, 127};
        QFile script(match.captured(QStringLiteral("script")));
        scriptContent = script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
        // The shell's redirection makes the page before php-cgi runs.
        QFile out(match.captured(QStringLiteral("page")));
        if (out.open(QIODevice::WriteOnly))
            out.write(page.toUtf8());
        return ShellOutput{{}, exitCode == 0 ? QString() : QStringLiteral("PHP Fatal error"), exitCode};
    }

    QStringList lines;
    QString scriptContent;
    QString page = QStringLiteral("<html><body>phpinfo</body></html>");
    int exitCode = 0;

private:
    QMutex m_mutex;
};
