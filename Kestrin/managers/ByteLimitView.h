#pragma once

#include "managers/PhpPreference.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// The state of one limit's row in the limits editor: the number typed, the unit picked, the
// unlimited switch, and the delayed write they schedule. The three always show what was last
// written; a number that is not a whole number is refused with an error and not written.
class ByteLimitView : public QObject
{
    Q_OBJECT

public:
    ByteLimitView(std::shared_ptr<BytePhpPreference> preference, QObject *parent = nullptr);

    const std::shared_ptr<BytePhpPreference> &preference() const { return m_preference; }
    BytePhpPreference::UnitOption unit() const { return m_unit; }
    QString numberText() const { return m_numberText; }
    bool unlimited() const { return m_unlimited; }
    // What the row says under its control after a refused number or a failed write; empty otherwise.
    QString error() const { return m_error; }
    bool hasPendingWrite() const { return m_timer.isActive(); }

    // The number field changed: written 1.5 seconds after the last change.
    void scheduleNumberUpdate(const QString &text);
    // The switch changed: written 0.8 seconds later (-1, or 512M when turned off).
    void scheduleUnlimitedUpdate(bool unlimited);
    // The unit changed: written at once with the number the preference holds.
    void unitChanged(BytePhpPreference::UnitOption unit);
    // Runs a pending write now.
    void flush();

    static constexpr int numberDelay = 1500;
    static constexpr int unlimitedDelay = 800;

signals:
    // After any of the state above changed.
    void changed();

private:
    void schedule(int milliseconds, std::function<void()> write);
    void write();
    // The field, the unit and the switch as the preference now holds them.
    void showPreference();

    std::shared_ptr<BytePhpPreference> m_preference;
    BytePhpPreference::UnitOption m_unit;
    QString m_numberText;
    bool m_unlimited;
    QString m_error;
    QTimer m_timer;
    std::function<void()> m_pending;
};
