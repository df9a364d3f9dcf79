/*
 * Gets a cask file's text from disk or over https and keeps its single-quoted properties. from()
 * fetches the text and hands it to parse(), which cuts it into trimmed lines without the empty
 * ones, checks the first and last line, collects the pairs and then looks for the four required
 * keys. The first broken rule ends the reading with nothing. Values are only known to be
 * non-empty; their form is not checked here.
 */
#include "QZAppUpdater/QZCaskFile.h"

#include "QZAppUpdater/Log.h"
#include "foundation/ProcessRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace QZAppUpdater {

namespace {

QStringList splitLines(const QString &text, QZCaskFile::LineEnds lineEnds)
{
    if (lineEnds == QZCaskFile::LineEnds::everyLineFeed)
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // "a\r\nb\nc" gives two pieces here, "a\r\nb" and "c", and three when split at every line
    // feed. A text with only "\r\n" endings stays one piece and fails the four-line rule in
    // parse().
    static const QRegularExpression loneLineFeed(QStringLiteral("(?<!\r)\n"));
    return text.split(loneLineFeed, Qt::SkipEmptyParts);
}

} // namespace

std::optional<QZCaskFile> QZCaskFile::parse(const QString &text, LineEnds lineEnds,
                                            const std::function<void(const QString &)> &report)
{
    QStringList lines;
    for (const QString &piece : splitLines(text, lineEnds)) {
        const QString line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    if (lines.size() < 4) {
        report(QStringLiteral("The CaskFile is <4 lines long, which is too short"));
        return std::nullopt;
    }
    // Only the beginnings are compared, so a first line such as "cask 'example' do" passes.
    if (!lines.first().startsWith(QLatin1String("cask")) || !lines.last().startsWith(QLatin1String("end"))) {
        report(QStringLiteral("The CaskFile does not start with 'cask' or does not end with 'end'"));
        return std::nullopt;
    }

    static const QRegularExpression property(QStringLiteral(R"((\w+)\s+'([^']+)')"));
    QZCaskFile cask;
    for (const QString &line : lines) {
        // Takes the first pair of a line and no more: "version '1.2'" stores 1.2 under version. A
        // value in double quotes does not match, and lines without a pair are passed over.
        const auto match = property.match(line);
        if (match.hasMatch())
            cask.properties.insert(match.captured(1), match.captured(2));
    }
    // The order of the keys decides which missing one is reported, as the first ends the search.
    for (const char *key : {"version", "sha256", "url", "name"}) {
        if (!cask.properties.contains(QLatin1String(key))) {
            report(QStringLiteral("Property '%1' expected on CaskFile, assuming CaskFile is invalid")
                       .arg(QLatin1String(key)));
            return std::nullopt;
        }
    }
    return cask;
}

std::optional<QZCaskFile> QZCaskFile::from(const QUrl &url)
{
    QString text;
    if (url.scheme() == QLatin1String("file")) {
        QFile file(url.toLocalFile());
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        // The decoder converts only when its result is assigned, so the assignment must come
        // before hasError() is asked. Malformed UTF-8 counts as a failed read, like a file that
        // does not open.
        if (!file.open(QIODevice::ReadOnly) || (text = decoder(file.readAll()), decoder.hasError())) {
            Log::text(QStringLiteral("The content of the URL for the CaskFile could not be retrieved"));
            return std::nullopt;
        }
    } else if (url.scheme() == QLatin1String("https")) {
        // The address is one argument after the end of the options, so it can never act as one.
        QProcess curl;
        curl.setProgram(QStringLiteral("curl"));
        // "=https" permits no other protocol, and --fail keeps the page of an HTTP error from
        // being read as a cask file.
        curl.setArguments({QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--proto"),
                           QStringLiteral("=https"), QStringLiteral("--max-time"), QStringLiteral("10"),
                           QStringLiteral("--"), url.toString(QUrl::FullyEncoded)});
        // A fetch without output leaves an empty text, which parse() then reports as too short.
        text = QString::fromUtf8(ProcessRun::run(curl, {}, 15.0).out);
    } else {
        Log::text(QStringLiteral("The CaskFile address is not a secure (https) address: ") + url.toString());
        return std::nullopt;
    }
    return parse(text, LineEnds::loneLineFeed, Log::text);
}

} // namespace QZAppUpdater
