/*
 * Looks up translated texts and offers small helpers for text, dates and durations.
 * localizedCount() builds on localized(), which takes the table of the language override when the
 * program ships one, else the system's. Tables come from the program's resources and stay in a
 * cache behind a mutex. The override is asked for on each lookup, whereas the system's table is
 * settled at first use.
 */
#include "foundation/StringExtension.h"

#include "foundation/PreferenceName.h"
#include "foundation/Preferences.h"
#include "platform/Platform.h"

#include <QCalendar>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QTextDocument>

#include <limits>
#include <optional>

namespace {

using Table = QHash<QString, QString>;

// The shipped table of one language code, read once; none when the program has no such language.
std::optional<Table> tableFor(const QString &code)
{
    static QMutex mutex;
    // Languages without a file are stored too, as an empty optional, so a missing file is not
    // looked for again.
    static QHash<QString, std::optional<Table>> tables;

    QMutexLocker lock(&mutex);
    if (const auto it = tables.constFind(code); it != tables.constEnd())
        return *it;

    std::optional<Table> table;
    QFile file(QStringLiteral(":/resources/strings/") + code + QStringLiteral(".json"));
    if (!code.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const auto object = QJsonDocument::fromJson(file.readAll()).object();
        // A file that opens counts as a shipped language even when its JSON is invalid: the
        // object, and so the table, is then empty.
        table.emplace();
        for (auto it = object.begin(); it != object.end(); ++it)
            table->insert(it.key(), it.value().toString());
    }
    tables.insert(code, table);
    return table;
}

// The table of the first of the system's preferred languages that the program ships, else English.
const Table &systemTable()
{
    static const Table table = [] {
        for (const auto &language : QLocale::system().uiLanguages()) {
            const auto code = QString(language).replace(QLatin1Char('_'), QLatin1Char('-'));
            // The full code goes before the bare language: "pt_BR" is tried as "pt-BR", then as
            // "pt", before the next preferred language.
            for (const auto &candidate : {code, code.section(QLatin1Char('-'), 0, 0)})
                if (const auto found = tableFor(candidate))
                    return *found;
        }
        return tableFor(QStringLiteral("en")).value_or(Table());
    }();
    return table;
}

std::optional<QString> languageOverride()
{
    const auto entry = Preferences::shared().cachedPreferences().value(PreferenceName::languageOverride);
    if (!entry || entry->typeId() != QMetaType::QString || entry->toString().isEmpty())
        return std::nullopt;
    return entry->toString();
}

} // namespace

QString localized(const QString &key)
{
    std::optional<Table> chosen;
    if (const auto code = languageOverride())
        chosen = tableFor(*code);
    const auto &table = chosen ? *chosen : systemTable();

    auto text = table.value(key, key);
    // A missing entry yields the key itself, so a translation identical to its key also takes this
    // branch and skips the wording change below.
    if (text == key) {
        // The English text is returned as written.
        const auto english = tableFor(QStringLiteral("en"));
        return english ? english->value(key, key) : key;
    }
    if (Platform::usesSettingsWording())
        return QString(text).replace(QStringLiteral("Preferences"), QStringLiteral("Settings"));
    return text;
}

QString localizedCount(const QString &key, qint64 count)
{
    // localized() hands a key back when no table has it, which is how a missing singular shows.
    // For "items" and 1, "items.one" is tried first, then "items".
    if (count == 1) {
        const QString singularKey = key + QStringLiteral(".one");
        const QString singular = localized(singularKey);
        if (singular != singularKey)
            return singular.arg(count);
    }
    return localized(key).arg(count);
}

QString markdownKeepingLineBreaks(const QString &text)
{
    // Two spaces before a line end make a hard break; a line of spaces alone is still blank.
    return QString(text).replace(QLatin1Char('\n'), QStringLiteral("  \n"));
}

QString keepingPathsWhole(const QString &text)
{
    // A path starts at the beginning of the text or after a space, quote, backtick or "(", so
    // "and/or" is left alone. Its last character cannot be punctuation, so in "/opt/bin." the
    // final dot stays outside.
    static const QRegularExpression path(QStringLiteral("(?<![^\\s`'\"(])~?/[^\\s`'\")]*[^\\s`'\").,;:]"));
    // The joiner is invisible but still a character: "/a/b" grows from 4 to 6 characters, so the
    // result is for display and no longer names the file.
    static const QChar joiner(0x2060);
    QString kept;
    qsizetype from = 0;
    for (auto match = path.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        kept += QStringView(text).mid(from, found.capturedStart() - from);
        QString whole = found.captured();
        kept += whole.replace(QLatin1Char('/'), QStringLiteral("/") + joiner);
        from = found.capturedEnd();
    }
    kept += QStringView(text).mid(from);
    return kept;
}

QString htmlToPlainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

std::optional<QDateTime> dateFromString(const QString &text)
{
    // A fixed calendar: the release dates the callers pass are Gregorian whatever the user's calendar.
    const auto date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"), QCalendar(QCalendar::System::Gregorian));
    // A day that does not exist, such as "2024-02-30", also ends here.
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

double minutesInSeconds(qint64 minutes)
{
    constexpr qint64 secondsPerMinute = 60;
    // The limits are divided instead of multiplying first, because a signed overflow would be
    // undefined. The largest accepted value is 153722867280912930 minutes.
    if (minutes > std::numeric_limits<qint64>::max() / secondsPerMinute
        || minutes < std::numeric_limits<qint64>::min() / secondsPerMinute)
        qFatal("minutesInSeconds: %lld minutes do not fit in seconds", static_cast<long long>(minutes));
    return double(minutes * secondsPerMinute);
}

QString describedList(const QStringList &texts)
{
    QStringList quoted;
    for (const auto &text : texts)
        quoted.append(QLatin1Char('"') + text + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
