/*
 * Shows the diagnostics window's warnings in a scrolling list below a header and a refresh row.
 * The refresh button calls the view directly, and the list changes only when the view emits
 * warningsChanged, which makes rebuild replace all of its items. The view is held by reference and
 * must outlive its use here.
 */
#include "managers/PhpDoctorWidget.h"

#include "foundation/StringExtension.h"
#include "managers/ManagerWidgets.h"
#include "managers/PhpDoctorView.h"
#include "views/NoWarningsView.h"
#include "views/Palette.h"
#include "views/WarningView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ManagerWidgets;

PhpDoctorWidget::PhpDoctorWidget(PhpDoctorView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setFixedWidth(600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(QStringLiteral("stethoscope.circle.fill"),
                             Palette::color(QStringLiteral("StatusColorRed")), 40,
                             localized(QStringLiteral("warnings.description")),
                             localized(QStringLiteral("warnings.disclaimer")), 10, false, false, this));
    column->addWidget(divider(this));
    auto *refreshRow = new QHBoxLayout;
    refreshRow->setContentsMargins(10, 10, 10, 10);
    refreshRow->setSpacing(15);
    m_refresh = symbolButton(QStringLiteral("arrow.clockwise"),
                             localized(QStringLiteral("warnings.refresh.button.description")), this);
    m_refresh->setMinimumSize(36, 30);
    connect(m_refresh, &QPushButton::clicked, &view, &PhpDoctorView::refreshWarnings);
    refreshRow->addWidget(m_refresh);
    auto *hint = label(localized(QStringLiteral("warnings.refresh.button.description")), 11, true, this);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(gray().name()));
    refreshRow->addWidget(hint, 1);
    column->addLayout(refreshRow);

    auto *scroll = new QScrollArea(this);
    // Lets the list follow the size of the scroll area instead of keeping its own.
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(350);
    auto *list = new QWidget;
    m_items = new QVBoxLayout(list);
    m_items->setContentsMargins(5, 5, 5, 5);
    m_items->setSpacing(0);
    // The scroll area takes ownership of the list, which is why it was made without a parent. Its
    // layout has to be in place before this call, or the list may not become visible.
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    connect(&view, &PhpDoctorView::warningsChanged, this, &PhpDoctorWidget::rebuild);
    // The view read its first warnings in its constructor, before this connection existed, so they
    // have to be drawn here.
    rebuild();
}

QList<QWidget *> PhpDoctorWidget::listItems() const
{
    // The closing stretch is not part of the result, since it has no widget.
    return ManagerWidgets::widgetsIn(m_items);
}

void PhpDoctorWidget::rebuild()
{
    ManagerWidgets::clear(m_items);
    const auto warnings = m_view.warnings();
    // With no warnings the panel is the only widget, as the loop below then adds nothing.
    if (warnings.isEmpty())
        m_items->addWidget(new NoWarningsView);
    for (const auto &warning : warnings) {
        auto *card = new WarningView(warning.title, warning.paragraphs, warning.url);
        card->setContentsMargins(5, 5, 5, 5);
        m_items->addWidget(card);
        // The last card gets a divider too, so two warnings give four widgets: card, divider,
        // card, divider.
        m_items->addWidget(divider());
    }
    // Pushes the cards to the top when they do not fill the area. Clearing removes the stretch as
    // well, so repeated rebuilds do not pile them up.
    m_items->addStretch(1);
}
