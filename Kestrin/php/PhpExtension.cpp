#include "php/PhpExtension.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "php/PhpConfigurationFile.h"
#include "php/PhpExtensionEvents.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &extensionLinePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"re(^(extension|zend_extension|;(\s?)extension|;(\s?)zend_extension)(\s?)(=)(\s?)(?<name>["]?(?:\/?.\/?)+(?:\.so)"?)$)re"));
    if (!pattern.isValid())
        qFatal("Kestrin/PhpExtension: the extension line pattern does not compile");
    return pattern;
}

bool isOff(const QString &line)
{
    return line.startsWith(QLatin1Char(';'));
}

// The line with its state flipped: on lines get "; " in front; off lines lose their ";" and the
// one blank the pattern allows after it, also where there is no blank.
QString toggled(const QString &line)
{
    if (!isOff(line))
        return QStringLiteral("; ") + line;
    const bool blankFollows = line.size() > 1 && line.at(1).isSpace();
    return line.mid(blankFollows ? 2 : 1);
}

} // namespace

PhpExtension::PhpExtension(const QString &line, const QString &file)
    : m_file(file), m_name(nameIn(line).value_or(QString())), m_line(line), m_enabled(!isOff(line))
{}

QList<std::shared_ptr<PhpExtension>> PhpExtension::from(const QStringList &lines, const QString &file)
{
    QList<std::shared_ptr<PhpExtension>> extensions;
    for (const auto &line : lines) {
        if (nameIn(line))
            extensions.append(std::make_shared<PhpExtension>(line, file));
    }
    return extensions;
}

std::optional<QString> PhpExtension::nameIn(const QString &line)
{
    // The "\r" of a CRLF file is part of the line end, not of the value.
    const auto match = extensionLinePattern().match(PhpConfigurationFile::withoutLineEnd(line));
    if (!match.hasMatch())
        return std::nullopt;
    QString value = match.captured(QStringLiteral("name"));
    value.remove(QLatin1Char('"'));
    value.remove(QStringLiteral(".so"));
    const auto pieces = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A value of quotes, slashes and ".so" only names no extension.
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

QString PhpExtension::line() const
{
    QMutexLocker lock(&m_mutex);
    return m_line;
}

bool PhpExtension::enabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

QString PhpExtension::iniFileName() const
{
    const auto pieces = m_file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QStringLiteral("php.ini") : pieces.last();
}

bool PhpExtension::toggle()
{
    const QString oldLine = line();
    const QString newLine = toggled(oldLine);
    // sed would replace a file the user made read-only: such a file is left alone.
    if (!ActiveFileSystem::shared().isWriteableFile(m_file)) {
        Log::warning(
            QStringLiteral("`%1` is read-only: the extension line `%2` was not switched.").arg(m_file, oldLine));
        emit PhpExtensionEvents::shared().toggled();
        return false;
    }
    sed(m_file, oldLine, newLine);

    // sed reports nothing, so the file itself tells whether the line was switched.
    const auto now = PhpConfigurationFile::from(m_file);
    const bool switched = now && now->lines().contains(newLine) && !now->lines().contains(oldLine);
    if (switched) {
        QMutexLocker lock(&m_mutex);
        m_line = newLine;
        m_enabled = !isOff(newLine);
    } else {
        Log::warning(QStringLiteral("Could not switch the extension line `%1` in `%2`.").arg(oldLine, m_file));
    }
    emit PhpExtensionEvents::shared().toggled();
    return switched;
}

QString PhpExtension::notSwitchedProblem() const
{
    return localized(QStringLiteral("alert.php_config_not_changed.extension")).arg(m_name, m_file);
}
