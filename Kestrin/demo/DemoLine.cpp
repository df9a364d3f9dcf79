/*
 * Splits a command line in one pass over its characters, closing the current word at blanks and
 * the current command at separators.
 */
#include "demo/DemoLine.h"

DemoLine DemoLine::read(const QString &line)
{
    DemoLine result;
    QStringList words;
    QString word;
    // Tells an empty quoted word from none: '' adds an empty argument, a run of blanks adds
    // nothing.
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord)
            words.append(word);
        word.clear();
        inWord = false;
    };
    const auto endCommand = [&] {
        endWord();
        if (!words.isEmpty())
            result.commands.append(words);
        words.clear();
    };
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\''))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('\'')) {
            quoted = inWord = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            // The escaped character joins the current word, so 'it'\''s' reads as the single word
            // it's.
            word += line.at(++i);
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
        } else if (c == QLatin1Char(';') || c == QLatin1Char('\n')) {
            endCommand();
        } else if (c == QLatin1Char('&') && line.mid(i, 2) == QLatin1String("&&") && !inWord) {
            // Reached only between words: a&&b without blanks stays one word.
            endCommand();
            ++i;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last command needs no separator after it.
    endCommand();
    return result;
}
