/*
 * Loads a size directive from the linked PHP as a number and a unit that can be edited separately,
 * and writes the pair back as shorthand text. Construction queries PHP and fills the fields
 * through parseByteValue(); applyChanges() goes the other way through rawText(). The write looks
 * the installation up again instead of using the one kept at construction. Failures met while
 * writing end as a false result and a message in lastFailure, not as an exception for the caller.
 */
#include "managers/PhpPreference.h"

#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "php/PhpConfigurationFile.h"
#include "php/PhpEnvironments.h"

#include <QRegularExpression>

QString BytePhpPreference::rawValue(UnitOption unit)
{
    switch (unit) {
    case UnitOption::kilobyte:
        return QStringLiteral("K");
    case UnitOption::megabyte:
        return QStringLiteral("M");
    case UnitOption::gigabyte:
        return QStringLiteral("G");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new unit is left out.
    return QString();
}

std::optional<BytePhpPreference::UnitOption> BytePhpPreference::unitFrom(const QString &raw)
{
    // Comparing against rawValue() keeps one spelling for both directions; "m" and an empty text
    // match nothing.
    for (const auto unit : allUnits()) {
        if (rawValue(unit) == raw)
            return unit;
    }
    return std::nullopt;
}

BytePhpPreference::BytePhpPreference(const QString &key) : PhpPreference(key)
{
    installation = PhpEnvironments::shared().currentInstall();
    internalValue = ActivePhpInstallation::iniValue(key);
    // When the answer is no size, unit and value keep their defaults from the header, while
    // internalValue still holds the raw answer.
    if (const auto parsed = parseByteValue(internalValue)) {
        unit = parsed->first;
        value = parsed->second;
    }
}

std::optional<std::pair<BytePhpPreference::UnitOption, qint64>> BytePhpPreference::parseByteValue(const QString &output)
{
    const auto lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString answer;
    // Walking backwards finds the answer first: "Warning: x\n512M\n" gives "512M". With nothing
    // but blank lines the answer stays empty and the pattern below rejects it.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty()) {
            answer = it->trimmed();
            break;
        }
    }
    // Anchored at both ends, so "512MB" and "1.5M" are refused rather than read in part.
    static const QRegularExpression size(QStringLiteral("^(-?\\d+)([KMG]?)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = size.match(answer);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern sets no limit on digits, so the conversion has to report a number beyond 64
    // bits.
    bool fits = false;
    const qint64 number = match.captured(1).toLongLong(&fits);
    if (!fits)
        return std::nullopt;
    const QString letter = match.captured(2).toUpper();
    // With a letter the number stays as written: "1024M" is 1024 megabytes, not 1 gigabyte.
    if (letter == QLatin1String("M"))
        return std::make_pair(UnitOption::megabyte, number);
    if (letter == QLatin1String("G"))
        return std::make_pair(UnitOption::gigabyte, number);
    if (letter == QLatin1String("K"))
        return std::make_pair(UnitOption::kilobyte, number);
    // A plain number counts bytes.
    if (number == -1)
        return std::make_pair(UnitOption::kilobyte, qint64(-1));
    // Zero divides evenly by every unit, so without this case the next test would show it in
    // gigabytes.
    if (number == 0)
        return std::make_pair(UnitOption::megabyte, qint64(0));
    constexpr qint64 k = 1024;
    // The largest unit is tried first: 1073741824 becomes 1G, while 134217728 fails here and
    // becomes 128M below.
    if (number % (k * k * k) == 0)
        return std::make_pair(UnitOption::gigabyte, number / (k * k * k));
    if (number % (k * k) == 0)
        return std::make_pair(UnitOption::megabyte, number / (k * k));
    // 1500 bytes give 1 with a remainder of 476, hence 2K. Rounding after the division cannot
    // overflow near the top of the range.
    const qint64 kilobytes = number / k + (number % k > 0 ? 1 : 0);
    return std::make_pair(UnitOption::kilobyte, kilobytes);
}

QString BytePhpPreference::rawText() const
{
    // The unit is dropped here, because no limit is written the same way whichever unit is chosen.
    if (value == -1)
        return QStringLiteral("-1");
    return QString::number(value) + rawValue(unit);
}

bool BytePhpPreference::applyChanges()
{
    internalValue = rawText();
    lastFailure.clear();
    // The PHP linked now, with the ini files it loads now: a switch or a removed file since the
    // value was read must not send the write to the old version's files.
    const auto linked = PhpEnvironments::shared().currentInstall();
    const auto file = linked ? PhpConfigurationFile::fileThatSets(linked->iniFiles(), key()) : nullptr;
    try {
        // Thrown inside the try so that a missing file takes the same logging and failure path as
        // a failed write.
        if (!file)
            throw PhpConfigurationFile::ReplacementErrors(PhpConfigurationFile::ReplacementErrors::Kind::missingFile);
        file->replace(key(), internalValue);
        Log::info(QStringLiteral("The preference ") + key() + QStringLiteral(" was updated to: ")
                  + QString::number(value));
        return true;
    } catch (const std::exception &error) {
        Log::info(QStringLiteral("The preference ") + key() + QStringLiteral(" could not be updated"));
        Log::warning(QString::fromUtf8(error.what()));
        // The order matters: without a linked PHP, file is null too, and the next branch
        // dereferences linked.
        if (!linked) {
            lastFailure = localized(QStringLiteral("confman.errors.no_php"));
        } else if (!file) {
            const auto &version = linked->version();
            lastFailure = localized(QStringLiteral("confman.errors.not_written"))
                              .arg(version ? version->shortText() : QStringLiteral("?"));
        } else {
            // The file that sets the directive was found: writing it is what failed.
            lastFailure = localized(QStringLiteral("confman.errors.write_failed"))
                              .arg(file->filePath(), QString::fromUtf8(error.what()));
        }
        return false;
    }
}
