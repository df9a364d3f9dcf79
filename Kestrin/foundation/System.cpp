/*
 * Runs helper programs to their end and returns what they wrote to standard output, while their
 * error output goes to this program's own error channel. The user queries trim the line break that
 * such output ends with.
 */
#include "foundation/System.h"

#include "foundation/ProcessRun.h"
#include "platform/Platform.h"

#include <QStringDecoder>

namespace {
QByteArray standardOutputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return ProcessRun::run(process).out;
}
}

void System::systemQuiet(const QString &command)
{
    standardOutputOf(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
}

QString System::system(const QString &command)
{
    return QString::fromUtf8(standardOutputOf(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}));
}

QString System::currentUserName()
{
    const auto bytes = standardOutputOf(QStringLiteral("/usr/bin/id"), {QStringLiteral("-un")});
    // Unlike QString::fromUtf8(), a decoder remembers that it met invalid bytes, so hasError() has
    // to be asked after the decoding.
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString name = decoder(bytes);
    if (decoder.hasError())
        qFatal("Could not retrieve username via `id -un`!");
    return name.trimmed();
}

QString System::userLoginShell()
{
    return system(Platform::loginShellQuery()).trimmed();
}
