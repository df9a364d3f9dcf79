/*
 * Lays out one preference row from two localization keys and a control made by the caller, which
 * the row takes over as its child.
 */
#include "managers/PreferenceContainer.h"

#include "foundation/StringExtension.h"
#include "managers/ManagerWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PreferenceContainer::PreferenceContainer(const QString &name, const QString &description, QWidget *controlView,
                                         QWidget *parent)
    : QWidget(parent), m_control(controlView)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(10);
    auto *title = ManagerWidgets::label(localized(name), 13, false, this);
    auto font = title->font();
    font.setBold(true);
    title->setFont(font);
    // The same width in each row makes the controls of stacked rows start at one edge.
    title->setFixedWidth(150);
    row->addWidget(title, 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    // Without a control the right column holds the explanation alone, and controlView() returns
    // null.
    if (controlView) {
        controlView->setParent(this);
        right->addWidget(controlView);
    }
    auto *explanation = ManagerWidgets::label(localized(description), 11, true, this);
    explanation->setStyleSheet(QStringLiteral("color: %1;").arg(ManagerWidgets::gray().name()));
    right->addWidget(explanation);
    row->addLayout(right, 1);
}
