#pragma once

#include "foundation/ActiveFileSystem.h"
#include "foundation/TestableFileSystem.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What `sed -i 's/^line$/other/g' file` does to a made-up machine's files: the whole-line
// replacements the program's sed helper asks for, on the in-memory file system. Hand `run` to a
// RecordingShell's onRun.
namespace ScriptedSed {

// The words of a shell line, single quotes (with '\'' inside) undone.
inline QStringList words(const QString &line)
{
    QStringList result;
    QString word;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char('\\') && !quoted && i + 1 < line.size()) {
            word += line.at(++i);
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any || !word.isEmpty())
                result.append(word);
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.isEmpty())
        result.append(word);
    return result;
}

// The pieces of s/^search$/replacement/g between unescaped "/", escapes removed.
inline QStringList pieces(const QString &expression)
{
    QStringList result{QString()};
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (c == QLatin1Char('\\') && i + 1 < expression.size())
            result.last() += expression.at(++i);
        else if (c == QLatin1Char('/'))
            result.append(QString());
        else
            result.last() += c;
    }
    return result;
}

inline void run(const QString &line)
{
    if (!line.startsWith(QLatin1String("sed ")))
        return;
    const auto parts = words(line);
    const auto expression = pieces(parts.value(parts.size() - 2));
    if (expression.size() != 4 || expression.at(0) != QLatin1String("s"))
        return;
    QString search = expression.at(1);
    search = search.mid(1, search.size() - 2); // ^...$
    auto *files = ActiveFileSystem::sharedAs<TestableFileSystem>();
    const auto file = files ? files->files.value(parts.last()) : nullptr;
    if (!file)
        return;
    QStringList lines = file->content.value_or(QString()).split(QLatin1Char('\n'));
    for (auto &text : lines)
        if (text == search)
            text = expression.at(2);
    file->content = lines.join(QLatin1Char('\n'));
}

} // namespace ScriptedSed
