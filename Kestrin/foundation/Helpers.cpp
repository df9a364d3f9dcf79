#include "foundation/Helpers.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Paths.h"
#include "platform/Platform.h"

#include <QRegularExpression>

namespace {

QString backslashed(const QString &text, QStringView specials)
{
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (specials.contains(c))
            result += QLatin1Char('\\');
        result += c;
    }
    return result;
}

} // namespace

QString shellQuote(const QString &value)
{
    // A word of characters that no POSIX shell reads specially stays bare, so that lines of
    // constants and checked values read as they are written everywhere else.
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9@%+=:,./_-]+$"));
    if (bare.match(value).hasMatch())
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

ShellOutput brew(const QString &arguments, Privileges privileges)
{
    const QString line = (privileges == Privileges::administrator ? QStringLiteral("sudo ") : QString()) + Paths::brew()
        + QLatin1Char(' ') + arguments;
    return ActiveShell::shared().pipe(line);
}

void sed(const QString &file, const QString &search, const QString &replacement)
{
    // Whole lines only, so that turning off "extension=x.so" leaves "zend_extension=x.so" alone;
    // every character a basic regular expression or its replacement would read specially is escaped.
    const QString expression = QStringLiteral("s/^") + backslashed(search, u"\\.*[]^$/") + QStringLiteral("$/")
        + backslashed(replacement, u"\\&/") + QStringLiteral("/g");
    const QString gsed = Paths::binPath() + QStringLiteral("/gsed");
    const QString program = ActiveFileSystem::shared().fileExists(gsed)
        ? gsed + QStringLiteral(" -i --follow-symlinks")
        : QStringLiteral("sed ") + Platform::sedInPlaceFlag();
    ActiveShell::shared().quiet(program + QLatin1Char(' ') + shellQuote(expression) + QLatin1Char(' ')
                                + shellQuote(file));
}
