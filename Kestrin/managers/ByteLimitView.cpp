/*
 * Holds back edits of a byte limit so that typing does not write on each key. Edits of the number
 * or the switch update the shown state at once and put their write in a single slot behind one
 * timer; a unit change writes immediately. Each write ends by showing what the preference then
 * holds.
 */
#include "managers/ByteLimitView.h"

#include "foundation/StringExtension.h"

ByteLimitView::ByteLimitView(std::shared_ptr<BytePhpPreference> preference, QObject *parent)
    : QObject(parent),
      m_preference(std::move(preference)),
      m_unit(m_preference->unit),
      m_numberText(QString::number(m_preference->value)),
      m_unlimited(m_preference->value == -1)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The slot is emptied before the call, so a write that schedules another one does not have
        // it wiped afterwards.
        auto pending = std::move(m_pending);
        m_pending = nullptr;
        if (pending)
            pending();
    });
}

void ByteLimitView::schedule(int milliseconds, std::function<void()> write)
{
    // There is one slot for both kinds of edit: flipping the switch while a typed number waits
    // drops that number's write, and the other way round.
    m_timer.stop();
    m_pending = std::move(write);
    m_timer.start(milliseconds);
}

void ByteLimitView::flush()
{
    if (!m_timer.isActive())
        return;
    // Stopped before the write, because showPreference() leaves the number field alone while the
    // timer is active.
    m_timer.stop();
    auto pending = std::move(m_pending);
    m_pending = nullptr;
    if (pending)
        pending();
}

void ByteLimitView::scheduleNumberUpdate(const QString &text)
{
    m_numberText = text;
    emit changed();
    schedule(numberDelay, [this] {
        bool whole = false;
        // Spaces around the number are accepted. Text such as "12x", an empty field or a number
        // beyond 64 bits sets the error, and the preference keeps its value. Typing -1 is valid
        // and turns the unlimited switch on after the write.
        const qint64 number = m_numberText.trimmed().toLongLong(&whole);
        if (!whole) {
            m_error = localized(QStringLiteral("confman.errors.invalid_number"));
            emit changed();
            return;
        }
        m_preference->value = number;
        write();
    });
}

void ByteLimitView::scheduleUnlimitedUpdate(bool unlimited)
{
    m_unlimited = unlimited;
    emit changed();
    schedule(unlimitedDelay, [this] {
        if (m_unlimited) {
            m_preference->value = -1;
        } else {
            // Turning the switch off needs some finite limit, as the earlier number was replaced
            // by -1; 512 MB is the starting point.
            m_preference->value = 512;
            m_preference->unit = BytePhpPreference::UnitOption::megabyte;
        }
        write();
    });
}

void ByteLimitView::unitChanged(BytePhpPreference::UnitOption unit)
{
    // A typed number still waiting is not part of this write. It follows when its timer ends, then
    // with the new unit.
    m_unit = unit;
    m_preference->unit = unit;
    write();
}

void ByteLimitView::write()
{
    // A successful write also clears the error of an earlier refused number.
    m_error = m_preference->applyChanges() ? QString() : m_preference->lastFailure;
    showPreference();
}

void ByteLimitView::showPreference()
{
    m_unlimited = m_preference->value == -1;
    m_unit = m_preference->unit;
    // A pending typed number stays in the field until its own write.
    if (!m_timer.isActive())
        m_numberText = QString::number(m_preference->value);
    emit changed();
}
