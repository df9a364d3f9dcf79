#include "managers/PhpExtensionManagerWidget.h"

#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "managers/ManagerWidgets.h"
#include "managers/PhpExtensionManagerView.h"
#include "php/PhpEnvironments.h"
#include "views/BlockingOverlayView.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace ManagerWidgets;

namespace {

QColor blue()
{
    return Palette::color(QStringLiteral("StatusColorBlue"));
}

QColor orange()
{
    return Palette::isDark() ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x6a, 0x00);
}

} // namespace

PhpExtensionManagerWidget::PhpExtensionManagerWidget(PhpExtensionManagerView &view, QWidget *parent)
    : QWidget(parent), m_view(view)
{
    setWindowTitle(localized(QStringLiteral("phpextman.window.title")));
    setMinimumSize(600, 600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(QStringLiteral("puzzlepiece.extension.fill"), blue(), 40,
                             localized(QStringLiteral("phpextman.description")),
                             localized(QStringLiteral("phpextman.disclaimer")), 20, false, true, this));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("versionBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    QColor ground = blue();
    ground.setAlphaF(0.3);
    bar->setStyleSheet(QStringLiteral("#versionBar { background: %1; }").arg(ground.name(QColor::HexArgb)));
    bar->setMaximumHeight(35);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 10, 0);
    barRow->setSpacing(0);
    m_count = label(QString(), 12, false, bar);
    m_count->setWordWrap(false);
    m_count->setContentsMargins(10, 10, 10, 10);
    barRow->addWidget(m_count);
    m_picker = new QComboBox(bar);
    m_picker->setFixedWidth(100);
    m_picker->setFocusPolicy(Qt::NoFocus);
    barRow->addWidget(m_picker);
    barRow->addStretch(1);
    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(localized(QStringLiteral("phpextman.search.placeholder")));
    m_search->addAction(ImageSet::icon(QStringLiteral("magnifyingglass"), gray()), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(180);
    barRow->addWidget(m_search);
    column->addWidget(bar);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    auto *listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(4, 4, 4, 4);
    listColumn->setSpacing(0);
    // A search that matches nothing says so, in place of an empty list.
    m_noMatch = label(QString(), 13, false, m_list);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setContentsMargins(20, 40, 20, 20);
    m_noMatch->setStyleSheet(QStringLiteral("color: %1;").arg(gray().name()));
    listColumn->addWidget(m_noMatch);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    listColumn->addLayout(m_rows, 1);
    m_scroll->setWidget(m_list);
    m_overlay = new BlockingOverlayView(m_scroll, this);
    m_overlay->bind(&view.status());
    column->addWidget(m_overlay, 1);

    QPointer<PhpExtensionManagerView> guarded(&view);
    connect(m_picker, &QComboBox::activated, this, [this, guarded](int index) {
        if (guarded)
            guarded->manager().setPhpVersion(m_picker->itemData(index).toString());
    });
    connect(m_search, &QLineEdit::textChanged, this, [guarded](const QString &text) {
        if (guarded)
            guarded->setSearchText(text);
    });
    connect(&view.manager(), &BrewExtensionsObservable::extensionsChanged, this, &PhpExtensionManagerWidget::rebuild);
    connect(&view.manager(), &BrewExtensionsObservable::phpVersionChanged, this, [this] {
        fillPicker();
        const auto shown = m_view.filteredExtensions();
        if (!shown.isEmpty())
            scrollTo(shown.first().name, false);
    });
    connect(&view, &PhpExtensionManagerView::searchTextChanged, this, &PhpExtensionManagerWidget::rebuild);
    connect(&view, &PhpExtensionManagerView::highlightChanged, this, [this] {
        rebuild();
        if (const auto name = m_view.highlightedExtension())
            scrollTo(*name, true);
    });
    connect(&view.status(), &BusyStatus::busyChanged, this, [this] { m_picker->setEnabled(!m_view.status().busy()); });
    connect(&PhpEnvironments::shared(), &PhpEnvironments::currentInstallChanged, this, &PhpExtensionManagerWidget::fillPicker);
    fillPicker();
    rebuild();
}

void PhpExtensionManagerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fillPicker();
    m_view.checkExtensionsAvailable();
}

void PhpExtensionManagerWidget::fillPicker()
{
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    for (const auto &version : PhpEnvironments::shared().availablePhpVersions())
        m_picker->addItem(QStringLiteral("PHP ") + version.text(), version.text());
    m_picker->setCurrentIndex(m_picker->findData(m_view.manager().phpVersion()));
    m_picker->setEnabled(!m_view.status().busy());
}

QList<QWidget *> PhpExtensionManagerWidget::rowWidgets() const
{
    return ManagerWidgets::widgetsIn(m_rows);
}

QWidget *PhpExtensionManagerWidget::rowWidget(const QString &name) const
{
    for (auto *row : rowWidgets()) {
        if (row->property("extension").toString() == name)
            return row;
    }
    return nullptr;
}

void PhpExtensionManagerWidget::rebuild()
{
    // The list and its rows once per rebuild: each row reads its own.
    const auto shown = m_view.filteredExtensions();
    const auto rows = m_view.rows(shown);
    m_count->setText(localized(QStringLiteral("phpextman.list.showing_count")).arg(shown.size()));
    const bool noMatch = shown.isEmpty() && !m_view.searchText().isEmpty() && !m_view.manager().extensions().isEmpty();
    m_noMatch->setText(noMatch ? localized(QStringLiteral("phpextman.list.no_match")).arg(m_view.searchText()) : QString());
    m_noMatch->setVisible(noMatch);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    ManagerWidgets::clear(m_rows);
    for (qsizetype i = 0; i < shown.size(); ++i)
        m_rows->addWidget(makeRow(shown.at(i), rows.at(i)));
    m_rows->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget *PhpExtensionManagerWidget::makeRow(const BrewPhpExtension &extension, const PhpExtensionManagerView::Row &row)
{
    QPointer<PhpExtensionManagerView> view(&m_view);

    auto *widget = new QWidget(m_list);
    widget->setObjectName(QStringLiteral("extensionRow"));
    widget->setProperty("extension", row.name);
    widget->setAttribute(Qt::WA_StyledBackground);
    QColor accent = QApplication::palette().color(QPalette::Highlight);
    accent.setAlphaF(0.3);
    widget->setStyleSheet(QStringLiteral("#extensionRow { background: %1; border-radius: 8px; }")
                              .arg(row.highlighted ? accent.name(QColor::HexArgb) : QStringLiteral("transparent")));
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(7);

    auto *icon = new QLabel(widget);
    icon->setPixmap(ImageSet::tinted(row.icon, row.tint == QLatin1String("gray") ? gray() : blue(), 22));
    icon->setFixedSize(36, 24);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *name = label(row.name, 13, false, widget);
    name->setWordWrap(false);
    auto font = name->font();
    font.setBold(true);
    name->setFont(font);
    nameLine->addWidget(name);
    if (!row.dependencies.isEmpty()) {
        auto *dependsOn = label(localized(QStringLiteral("phpextman.list.depends_on")), 10, true, widget);
        dependsOn->setWordWrap(false);
        nameLine->addWidget(dependsOn);
        for (const auto &dependency : row.dependencies) {
            auto *badge = label(dependency, 9, false, widget);
            badge->setObjectName(QStringLiteral("dependencyBadge"));
            badge->setWordWrap(false);
            badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 1px 5px;")
                                     .arg(Palette::appColor().name()));
            nameLine->addWidget(badge);
        }
    }
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    auto *status = label(row.statusLine, 11, row.statusLine.contains(QLatin1Char('*')) || row.statusLine.contains(QLatin1Char('`')), widget);
    status->setObjectName(QStringLiteral("statusLine"));
    status->setStyleSheet(QStringLiteral("color: %1;").arg(row.statusColor == QLatin1String("orange") ? orange().name() : gray().name()));
    texts->addWidget(status);
    layout->addLayout(texts, 1);

    auto *button = new QPushButton(localized(row.showsUninstall ? QStringLiteral("phpman.buttons.uninstall")
                                                                : QStringLiteral("phpman.buttons.install")),
                                   widget);
    button->setObjectName(row.showsUninstall ? QStringLiteral("uninstall") : QStringLiteral("install"));
    button->setEnabled(row.buttonEnabled);
    if (row.showsUninstall && row.buttonEnabled)
        button->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::color(QStringLiteral("StatusColorRed")).name()));
    const bool uninstall = row.showsUninstall;
    connect(button, &QPushButton::clicked, this, [view, extension, uninstall] {
        if (!view)
            return;
        auto completion = view->highlightCompletion(extension.name);
        if (uninstall) {
            view->confirmUninstall(extension, completion);
            return;
        }
        Async::post([view, extension, completion] {
            if (view)
                view->install(extension, completion);
        });
    });
    layout->addWidget(button);
    return widget;
}

void PhpExtensionManagerWidget::scrollTo(const QString &name, bool toTop)
{
    auto *row = rowWidget(name);
    if (!row)
        return;
    m_list->adjustSize();
    if (toTop)
        m_scroll->verticalScrollBar()->setValue(row->y());
    else
        m_scroll->ensureWidgetVisible(row, 0, 0);
}
