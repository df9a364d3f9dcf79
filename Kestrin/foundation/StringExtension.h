#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The text to show for a localization key: in the language chosen in the settings (else the
// system's), falling back to English, and the key itself when no table has it. Where the
// platform names the preferences window "Settings", a translated text says so too.
QString localized(const QString &key);

// The text of `key` formatted with `count`: for exactly one, the key's singular form
// (`key` + ".one") where a table has it, so a count never reads "1 item(s)".
QString localizedCount(const QString &key, qint64 count);

// The texts written as a list for the log: ["8.3", "8.2"], and [] when there are none.
QString describedList(const QStringList &texts);

// Markdown in which each line break of `text` stays a line break (Markdown would fold a
// single one into a space); blank lines still part paragraphs.
QString markdownKeepingLineBreaks(const QString &text);

// `text` with each path in it (a word starting with "/" or "~/") kept on one line: a word joiner
// follows each of its slashes, after which text layout would otherwise break a line.
QString keepingPathsWhole(const QString &text);

// The plain text of a small HTML fragment.
QString htmlToPlainText(const QString &html);

// A year-month-day text ("2024-11-01") read in the Gregorian calendar, at local midnight.
std::optional<QDateTime> dateFromString(const QString &text);

// A duration in whole minutes as seconds; a product beyond 64 bits is a programming fault.
double minutesInSeconds(qint64 minutes);
