/*
 * Reads "key=value" lines into the entries of an RcFile, skipping lines that do not fit instead of
 * failing. The path is only carried along; the text comes from the caller.
 */
#include "valet/RcFile.h"

#include <QStringList>

namespace {

bool isBlank(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

// Trims spaces and tabs only, then drops every double quote.
QString cleaned(const QString &piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isBlank(piece.at(start)))
        ++start;
    while (end > start && isBlank(piece.at(end - 1)))
        --end;
    return piece.sliced(start, end - start).remove(QLatin1Char('"'));
}

} // namespace

RcFile parseRcFile(const QString &path, const QString &text)
{
    RcFile file{path, {}};
    for (const auto &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QLatin1Char('=')))
            continue;
        const auto pieces = line.split(QLatin1Char('='), Qt::SkipEmptyParts);
        // Empty pieces are dropped by the split, so "KEY=" and "=value" leave one piece and are
        // skipped.
        if (pieces.size() < 2)
            continue;
        const auto key = cleaned(pieces.at(0));
        // Tested after trimming, so an indented comment that holds "=" is skipped too.
        if (key.startsWith(QLatin1Char('#')))
            continue;
        file.entries.insert(key, cleaned(pieces.at(1)));
    }
    return file;
}
