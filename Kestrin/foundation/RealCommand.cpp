/*
 * Runs a program through ProcessRun and returns its output as text, blocking without a time limit
 * until it ends. The exit code is not passed on, so a program that could not start gives an empty
 * text.
 */
#include "foundation/RealCommand.h"

#include "foundation/ProcessRun.h"

#include <QRegularExpression>

QString RealCommand::execute(const QString &path, const QStringList &arguments, Newlines newlines,
                             StandardError standardError)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    // When not included, error output goes to this program's own error channel and stays out of
    // the result.
    process.setProcessChannelMode(standardError == StandardError::included ? QProcess::MergedChannels
                                                                           : QProcess::ForwardedErrorChannel);
    QString text = QString::fromUtf8(ProcessRun::run(process).out);
    if (newlines == Newlines::keep)
        return text;
    // Splitting on single characters and skipping empty parts also drops blank lines: "a\r\n\nb\n"
    // becomes "a\nb".
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(lineBreaks, Qt::SkipEmptyParts).join(QLatin1Char('\n'));
}
