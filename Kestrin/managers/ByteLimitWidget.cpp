/*
 * Shows one ByteLimitView as a row of controls and passes the user's edits back to it. Edits go to
 * the view, which emits changed(), and showState() then copies the whole state into the controls.
 * That copy must not count as a new edit, so the signals are chosen or blocked accordingly.
 */
#include "managers/ByteLimitWidget.h"

#include "foundation/StringExtension.h"
#include "managers/ByteLimitView.h"
#include "managers/ManagerWidgets.h"
#include "views/Palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

ByteLimitWidget::ByteLimitWidget(ByteLimitView &view, QWidget *parent) : QWidget(parent), m_view(&view)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Number and unit share a container, so that showState() can hide both at once while the limit
    // is unlimited.
    m_numberRow = new QWidget(this);
    auto *numberRow = new QHBoxLayout(m_numberRow);
    numberRow->setContentsMargins(0, 0, 0, 0);
    // The three rows look alike: each control is named after its limit for screen readers.
    const auto limit = localized(QStringLiteral("php_ini.") + view.preference()->key() + QStringLiteral(".title"));
    m_number = new QLineEdit(m_numberRow);
    m_number->setPlaceholderText(QString());
    m_number->setAccessibleName(limit);
    numberRow->addWidget(m_number, 1);
    m_unit = new QComboBox(m_numberRow);
    const auto unit = localized(QStringLiteral("confman.byte_limit.unit")).arg(limit);
    m_unit->setAccessibleName(unit);
    m_unit->setToolTip(unit);
    m_unit->setMaximumWidth(100);
    // The order must match BytePhpPreference::allUnits(), because the index picked here is looked
    // up there and the view's unit is turned back into an index the same way.
    for (const auto &text : {QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")})
        m_unit->addItem(text);
    numberRow->addWidget(m_unit);
    column->addWidget(m_numberRow);
    m_unlimited = new QCheckBox(localized(QStringLiteral("confman.byte_limit.unlimited")), this);
    column->addWidget(m_unlimited);
    m_error = ManagerWidgets::label(QString(), 11, false, this);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::color(QStringLiteral("StatusColorRed")).name()));
    column->addWidget(m_error);

    // textEdited fires for typing but not for setText(), so refreshing the field from the view
    // does not schedule another write.
    connect(m_number, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_view)
            m_view->scheduleNumberUpdate(text);
    });
    // activated fires only when the user picks an entry, even if it is the current one, and not
    // when showState() sets the index.
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        if (m_view)
            m_view->unitChanged(BytePhpPreference::allUnits().at(index));
    });
    // toggled also fires when code changes the box, which is why showState() blocks its signals.
    connect(m_unlimited, &QCheckBox::toggled, this, [this](bool on) {
        if (m_view)
            m_view->scheduleUnlimitedUpdate(on);
    });
    connect(&view, &ByteLimitView::changed, this, &ByteLimitWidget::showState);
    // Fills the controls for the first time, since changed() has not been emitted for this widget
    // yet.
    showState();
}

void ByteLimitWidget::showState()
{
    if (!m_view)
        return;
    // Without this, setChecked() below would reach scheduleUnlimitedUpdate() whenever the view's
    // state changed. A limit typed as -1, for example, would be scheduled for a second write.
    const QSignalBlocker blockUnlimited(m_unlimited);
    const QSignalBlocker blockUnit(m_unit);
    m_numberRow->setVisible(!m_view->unlimited());
    // Set only when it differs, because setText() moves the cursor to the end and clears the undo
    // history, which would disturb someone typing in the middle of the number.
    if (m_number->text() != m_view->numberText())
        m_number->setText(m_view->numberText());
    m_unit->setCurrentIndex(BytePhpPreference::allUnits().indexOf(m_view->unit()));
    m_unlimited->setChecked(m_view->unlimited());
    m_error->setText(m_view->error());
    // Hidden while there is no error, so that the empty label takes no space in the column.
    m_error->setVisible(!m_view->error().isEmpty());
}
