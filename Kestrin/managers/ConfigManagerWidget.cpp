/*
 * Lays out the limits editor as a fixed frame of header, loading line and Close button around a
 * list of rows that is rebuilt as a whole. The view's rowsChanged signal leads to rebuild, which
 * shows either the loading line or one container per row state. The widget keeps only a reference
 * to the view, so the view must outlive its use here.
 */
#include "managers/ConfigManagerWidget.h"

#include "foundation/StringExtension.h"
#include "managers/ByteLimitWidget.h"
#include "managers/ConfigManagerView.h"
#include "managers/ManagerWidgets.h"
#include "managers/PreferenceContainer.h"
#include "php/PhpEnvironments.h"
#include "views/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConfigManagerWidget::ConfigManagerWidget(ConfigManagerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ManagerWidgets::header(QStringLiteral("gearshape.fill"),
                                             Palette::color(QStringLiteral("StatusColorBlue")), 40,
                                             localized(QStringLiteral("confman.title")),
                                             localized(QStringLiteral("confman.description")), 10, true, false, this));
    column->addWidget(ManagerWidgets::divider(this));
    // The text stays empty here because rebuild fills in the version each time.
    m_loading = ManagerWidgets::label(QString(), 12, false, this);
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setContentsMargins(10, 20, 10, 20);
    column->addWidget(m_loading);
    // The rows have a layout of their own, so rebuild can empty it without touching the header or
    // the buttons.
    auto *rows = new QWidget(this);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(10, 10, 10, 10);
    m_rows->setSpacing(5);
    column->addWidget(rows);
    // The stretch takes the spare height, which keeps the rows at the top and Close at the bottom.
    column->addStretch(1);
    column->addWidget(ManagerWidgets::divider(this));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(15, 10, 15, 10);
    buttons->addStretch(1);
    m_close = new QPushButton(localized(QStringLiteral("Close")), this);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { window()->close(); });
    buttons->addWidget(m_close);
    column->addLayout(buttons);

    connect(&view, &ConfigManagerView::rowsChanged, this, &ConfigManagerWidget::rebuild);
    // Called directly because the signal reports later changes only, not the state the view
    // already has.
    rebuild();
}

QList<QWidget *> ConfigManagerWidget::rowWidgets() const
{
    return ManagerWidgets::widgetsIn(m_rows);
}

void ConfigManagerWidget::rebuild()
{
    // Clearing comes before the loading check, so old rows vanish as soon as a new read begins.
    ManagerWidgets::clear(m_rows);
    const auto install = PhpEnvironments::shared().currentInstall();
    // Without a linked PHP or a known version this is empty, and the loading line is shown without
    // a version.
    const QString version = install && install->version() ? install->version()->shortText() : QString();
    m_loading->setText(localized(QStringLiteral("confman.loading")).arg(version));
    m_loading->setVisible(m_view.loading());
    if (m_view.loading())
        return;
    for (auto *row : m_view.rows()) {
        const QString key = row->preference()->key();
        // The text keys are built from the limit's name: "memory_limit" gives
        // "php_ini.memory_limit.title" and "php_ini.memory_limit.description".
        auto *container = new PreferenceContainer(QStringLiteral("php_ini.") + key + QStringLiteral(".title"),
                                                  QStringLiteral("php_ini.") + key + QStringLiteral(".description"),
                                                  new ByteLimitWidget(*row), this);
        // The limit's key as object name lets a row be found by the limit it edits.
        container->setObjectName(key);
        m_rows->addWidget(container);
    }
}
