#include "demo/DemoSed.h"

#include "foundation/ActiveFileSystem.h"
#include "foundation/KestrinError.h"

#include <QRegularExpression>

std::optional<DemoAnswer> DemoSed::run(const QStringList &words)
{
    static const QRegularExpression wholeLine(QStringLiteral(R"(^s/\^((?:[^\\/]|\\.)*)\$/((?:[^\\/]|\\.)*)/g$)"));
    const auto match = wholeLine.match(words.value(words.size() - 2));
    if (words.size() < 4 || !words.contains(QStringLiteral("-i")) || !match.hasMatch())
        return std::nullopt;
    static const QRegularExpression escape(QStringLiteral(R"(\\(.))"));
    const QString search = match.captured(1).replace(escape, QStringLiteral("\\1"));
    const QString replacement = match.captured(2).replace(escape, QStringLiteral("\\1"));
    const QString &file = words.last();
    auto &disk = ActiveFileSystem::shared();
    try {
        QStringList lines = disk.getStringFromFile(file).split(QLatin1Char('\n'));
        for (auto &line : lines) {
            if (line == search)
                line = replacement;
        }
        disk.writeAtomicallyToFile(file, lines.join(QLatin1Char('\n')));
    } catch (const KestrinError &error) {
        return DemoAnswer::failed(QStringLiteral("sed: ") + file + QStringLiteral(": ") + error.message());
    }
    return DemoAnswer::done();
}
