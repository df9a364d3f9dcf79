#include "php/ActivePhpInstallation.h"

#include "foundation/ActiveCommand.h"
#include "foundation/Async.h"
#include "foundation/Paths.h"
#include "php/PhpEnvironments.h"

#include <QRegularExpression>

ActivePhpInstallation::ActivePhpInstallation()
{
    // Every read only looks, so the limits and the ini files are read while php-config answers,
    // and are set aside when its answer shows the error state: one wait in place of two.
    Limits limits;
    PhpInstallation::IniFiles iniFiles;
    Async::together({
        [&] { getVersion(); },
        [&] { limits.memory_limit = getByteCount(QStringLiteral("memory_limit")); },
        [&] { limits.upload_max_filesize = getByteCount(QStringLiteral("upload_max_filesize")); },
        [&] { limits.post_max_size = getByteCount(QStringLiteral("post_max_size")); },
        [&] { iniFiles = PhpInstallation::loadIniFiles(Paths::php()); },
    });
    if (m_hasErrorState) {
        const QString unknown = QStringLiteral("???");
        m_limits = Limits{unknown, unknown, unknown};
        return;
    }
    m_limits = limits;
    m_iniFiles = std::move(iniFiles);
}

std::optional<QString> ActivePhpInstallation::formula() const
{
    // A version read as digits always has a major.minor form.
    const auto version = m_version ? PhpVersion::from(m_version->shortText()) : std::nullopt;
    if (!version)
        return std::nullopt;
    return PhpEnvironments::formulaFor(*version);
}

void ActivePhpInstallation::getVersion()
{
    const QString output = ActiveCommand::shared().execute(Paths::phpConfig(), {QStringLiteral("--version")},
                                                           CommandProtocol::Newlines::trim);
    m_hasErrorState =
        output.isEmpty() || output.contains(QLatin1String("Warning")) || output.contains(QLatin1String("Error"));
    try {
        m_version = VersionNumber::make(output);
    } catch (const VersionParseError &) {
        // No version-like run: the version stays unknown.
    }
}

QString ActivePhpInstallation::iniValue(const QString &key)
{
    const QString code = QStringLiteral("echo ini_get('") + key + QStringLiteral("');");
    return ActiveCommand::shared().execute(Paths::php(), {QStringLiteral("-r"), code}, CommandProtocol::Newlines::keep);
}

QString ActivePhpInstallation::getByteCount(const QString &key)
{
    const QString output = iniValue(key);
    if (output == QLatin1String("-1"))
        return QStringLiteral("\u221E");
    // Anchored at the very ends, so that a line end or a warning around the value is no size.
    static const QRegularExpression size(QRegularExpression::anchoredPattern(QStringLiteral("([0-9]*)(K|M|G|)")));
    if (!output.isEmpty() && size.match(output).hasMatch())
        return output + QLatin1Char('B');
    return QStringLiteral("\u26A0\uFE0F");
}
