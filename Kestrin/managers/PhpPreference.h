#pragma once

#include "php/ActivePhpInstallation.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

// One php.ini directive of the linked PHP that a window edits.
class PhpPreference
{
public:
    explicit PhpPreference(QString key) : m_key(std::move(key)) {}
    virtual ~PhpPreference() = default;

    const QString &key() const { return m_key; }

private:
    QString m_key;
};

// An on/off directive; no window edits one yet, so it is neither read nor written.
class BoolPhpPreference : public PhpPreference
{
public:
    using PhpPreference::PhpPreference;

    bool value = false;
};

// A free-text directive; no window edits one yet, so it is neither read nor written.
class StringPhpPreference : public PhpPreference
{
public:
    using PhpPreference::PhpPreference;

    QString value;
};

// A directive whose value is a size in PHP's shorthand: a number of kilobytes, megabytes or
// gigabytes, or -1 for no limit.
class BytePhpPreference : public PhpPreference
{
public:
    enum class UnitOption { kilobyte, megabyte, gigabyte };

    static QList<UnitOption> allUnits() { return {UnitOption::kilobyte, UnitOption::megabyte, UnitOption::gigabyte}; }
    // "K", "M", "G".
    static QString rawValue(UnitOption unit);
    // Only exactly "K", "M" or "G".
    static std::optional<UnitOption> unitFrom(const QString &raw);

    // Asks the linked PHP for the directive's value and remembers that installation, whose
    // version the editor shows. Blocks while PHP runs: call it from a worker.
    explicit BytePhpPreference(const QString &key);

    // The size PHP's answer states, read as PHP reads it: the answer is the output's last line
    // (warnings come before it), a number with an optional unit letter of either case; a plain
    // number is bytes, shown in the largest unit that holds it exactly (rounded up to whole
    // kilobytes when none does); -1 stays -1. None when the answer is no such size or does not fit.
    static std::optional<std::pair<UnitOption, qint64>> parseByteValue(const QString &output);

    // "-1" for no limit, otherwise the number and the unit letter (512M, 0M, -5M).
    QString rawText() const;

    // Writes the value into the last loaded ini file that sets the directive, of the PHP linked
    // at the time of the write. False, logged, when no PHP is linked or no file sets it, or the
    // write fails; the values stay as chosen either way.
    bool applyChanges();
    // Why the last applyChanges() wrote nothing, for the user: no linked PHP, no file that sets
    // the directive, or the file (named) that could not be written. Empty after a write.
    QString lastFailure;

    QString internalValue;
    qint64 value = 256;
    UnitOption unit = UnitOption::megabyte;
    std::shared_ptr<ActivePhpInstallation> installation;
};
