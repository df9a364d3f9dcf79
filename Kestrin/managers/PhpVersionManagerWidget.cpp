/*
 * Draws the list of PHP formulae, and the action row above it, from the state held by a
 * PhpVersionManagerView. The constructor lays out the fixed parts once and connects the formulae
 * and busy signals to rebuild(), which replaces the action row and the list rows with new widgets
 * made from the view's current state. Clicks change nothing in the widget itself: each posts a
 * call to the view, and the display follows only when one of those two signals arrives.
 */
#include "managers/PhpVersionManagerWidget.h"

#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "managers/ManagerWidgets.h"
#include "managers/PhpVersionManagerView.h"
#include "views/BlockingOverlayView.h"
#include "views/CustomButtonStyle.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ManagerWidgets;

PhpVersionManagerWidget::PhpVersionManagerWidget(PhpVersionManagerView &view, QWidget *parent)
    : QWidget(parent), m_view(view)
{
    setMinimumSize(600, 600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header(QStringLiteral("php"), Palette::color(QStringLiteral("StatusColorBlue")), 50,
                             localized(QStringLiteral("phpman.description")),
                             localized(QStringLiteral("phpman.disclaimer")), 10, false, true, this));
    column->addWidget(divider(this));
    // This holder keeps the place above the list. rebuild() deletes the action row and makes a new
    // one, which would land below the overlay if it were added straight to the column.
    m_actionHolder = new QVBoxLayout;
    m_actionHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_actionHolder);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    // Only the scroll area goes behind the overlay. The action row stays outside it, so rebuild()
    // has to disable that row's button itself while the view is busy.
    m_overlay = new BlockingOverlayView(scroll, this);
    m_overlay->bind(&view.status());
    column->addWidget(m_overlay, 1);

    connect(&view.formulae(), &BrewFormulaeObservable::phpVersionsChanged, this, &PhpVersionManagerWidget::rebuild);
    // The enabled state of the buttons is read when they are built, so a busy change needs a
    // rebuild just as a changed list does.
    connect(&view.status(), &BusyStatus::busyChanged, this, &PhpVersionManagerWidget::rebuild);
    // The signals report later changes only, so the first fill is done by hand. It needs
    // m_actionHolder, m_list and m_rows, and so comes last.
    rebuild();
}

// Read from the layout at each call. The pointers should not be kept across a rebuild(), which
// puts new widgets in place of these.
QList<QWidget *> PhpVersionManagerWidget::rowWidgets() const
{
    return ManagerWidgets::widgetsIn(m_rows);
}

void PhpVersionManagerWidget::rebuild()
{
    // Taken now: the view may go before the buttons do.
    const QPointer<QObject> alive(&m_view);
    auto *view = &m_view;
    const bool busy = m_view.status().busy();

    // Deletes the row at once, its button included; on the first pass the pointer is null and
    // nothing happens. The click handlers post their work for this reason: a direct call that
    // changed the busy state could come back here while the button was still emitting clicked.
    delete m_actionRow;
    m_actionRow = new QWidget(this);
    auto *action = new QHBoxLayout(m_actionRow);
    action->setContentsMargins(10, 10, 10, 10);
    action->setSpacing(15);
    if (m_view.hasUpdates()) {
        m_actionRow->setObjectName(QStringLiteral("updateBanner"));
        m_actionRow->setAttribute(Qt::WA_StyledBackground);
        // Selecting by object name keeps the background and the radius to this widget; a bare rule
        // would pass on to the label and the button inside. HexArgb writes the alpha into the
        // colour, which plain name() would drop.
        m_actionRow->setStyleSheet(
            QStringLiteral("#updateBanner { background: %1; border-radius: 5px; }")
                .arg(Palette::color(QStringLiteral("StatusColorYellowTranslucent")).name(QColor::HexArgb)));
        action->addWidget(label(localized(QStringLiteral("phpman.has_updates.description")), 11, true, m_actionRow), 1);
        auto *button = new CustomButtonStyle(localized(QStringLiteral("phpman.has_updates.button")), m_actionRow);
        button->setIcon(ImageSet::icon(QStringLiteral("arrowshape.up.circle.fill"), Qt::white));
        button->setObjectName(QStringLiteral("updateAll"));
        button->setEnabled(!busy);
        // upgradeable() is asked when the posted call runs, not when the button is built, so the
        // update works on the list as it is then.
        connect(button, &QPushButton::clicked, this,
                [alive, view] { Async::post(alive, [view] { view->updateAll(view->formulae().upgradeable()); }); });
        action->addWidget(button);
    } else {
        auto *button = symbolButton(QStringLiteral("arrow.clockwise"),
                                    localized(QStringLiteral("phpman.refresh.button.description")), m_actionRow);
        button->setObjectName(QStringLiteral("refresh"));
        button->setMinimumSize(36, 30);
        button->setEnabled(!busy);
        connect(button, &QPushButton::clicked, this, [alive, view] { Async::post(alive, [view] { view->reload(); }); });
        action->addWidget(button);
        auto *text = label(localized(QStringLiteral("phpman.refresh.button.description")), 11, true, m_actionRow);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(gray().name()));
        action->addWidget(text, 1);
    }
    // Deleting the old row also took it out of the holder, so the new one is again the only item
    // there.
    m_actionHolder->addWidget(m_actionRow);

    ManagerWidgets::clear(m_rows);
    const auto count = m_view.formulae().phpVersions().size();
    for (int i = 0; i < count; ++i)
        m_rows->addWidget(makeRow(i));
    // Takes the height left over, so that a short list stays at the top instead of spreading its
    // rows over the whole area.
    m_rows->addStretch(1);
}

// Builds the widget for one formula: rowFor() turns the formula into texts, colours and flags, and
// the rest only lays these out. `position` must be a valid index of phpVersions(), which the loop
// in rebuild() keeps to. The caller adds the result to m_rows.
QWidget *PhpVersionManagerWidget::makeRow(int position)
{
    const auto formula = m_view.formulae().phpVersions().at(position);
    const auto row = PhpVersionManagerView::rowFor(formula, position);
    // Taken now: the view may go before the buttons do.
    const QPointer<QObject> alive(&m_view);
    auto *view = &m_view;

    auto *widget = new QWidget(m_list);
    // Object names take no "@" or "/" in style sheets.
    const QString id =
        QString(row.name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    widget->setObjectName(id);
    widget->setProperty("formula", row.name);
    widget->setAttribute(Qt::WA_StyledBackground);
    // Every row takes a style sheet, the clear ones too, so that their buttons are drawn alike:
    // with a border on either ground.
    widget->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }")
                              .arg(id, row.shaded ? gray(0.08).name(QColor::HexArgb) : QStringLiteral("transparent")));
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(7);

    auto *icon = new QLabel(widget);
    icon->setPixmap(ImageSet::tinted(row.icon, row.tint.isEmpty() ? gray(0.3) : Palette::color(row.tint), 16));
    // The label is wider than the 16 pixel icon and the same in each row, so the names line up
    // whatever the shape of the icon.
    icon->setFixedSize(26, 16);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    auto *name = label(row.displayName, 13, false, widget);
    auto nameFont = name->font();
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setWordWrap(false);
    nameLine->addWidget(name);
    if (row.prerelease) {
        auto *badge = label(localized(QStringLiteral("phpman.version.prerelease")).toUpper(), 9, false, widget);
        badge->setWordWrap(false);
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 1px 5px;")
                                 .arg(Palette::color(QStringLiteral("StatusColorBlue")).name()));
        nameLine->addWidget(badge);
    }
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    auto *version = label(row.versionLine, 11, formula.hasUpgradedFormulaAlias() || !formula.installedVersion, widget);
    version->setObjectName(QStringLiteral("versionLine"));
    version->setStyleSheet(QStringLiteral("color: %1;").arg(gray().name()));
    texts->addWidget(version);
    if (row.broken) {
        auto *broken = label(localized(QStringLiteral("phpman.version.broken")), 11, true, widget);
        broken->setObjectName(QStringLiteral("brokenLine"));
        broken->setStyleSheet(
            QStringLiteral("color: %1;").arg(Palette::color(QStringLiteral("StatusColorRed")).name()));
        texts->addWidget(broken);
    }
    layout->addLayout(texts, 1);

    const auto destructive = [](QPushButton *button) {
        button->setStyleSheet(
            QStringLiteral("color: %1;").arg(Palette::color(QStringLiteral("StatusColorRed")).name()));
    };
    // Repair comes in addition to the button chosen below, so a row can end in two buttons.
    if (row.showsRepair) {
        auto *repair = new QPushButton(localized(QStringLiteral("phpman.buttons.repair")), widget);
        repair->setObjectName(QStringLiteral("repair"));
        destructive(repair);
        // repairAll() is not told which row was clicked, unlike the uninstall and install calls,
        // which pass their formula.
        connect(repair, &QPushButton::clicked, this,
                [alive, view] { Async::post(alive, [view] { view->repairAll(); }); });
        layout->addWidget(repair);
    }
    // Each row gets exactly one of uninstall and install.
    if (row.showsUninstall) {
        auto *uninstall = new QPushButton(localized(QStringLiteral("phpman.buttons.uninstall")), widget);
        uninstall->setObjectName(QStringLiteral("uninstall"));
        destructive(uninstall);
        // The handler holds its own copy of the formula, so it still names the right one after the
        // list has changed or been reordered.
        connect(uninstall, &QPushButton::clicked, this,
                [alive, view, formula] { Async::post(alive, [view, formula] { view->confirmUninstall(formula); }); });
        layout->addWidget(uninstall);
    } else {
        auto *install = new QPushButton(localized(QStringLiteral("phpman.buttons.install")), widget);
        install->setObjectName(QStringLiteral("install"));
        install->setEnabled(row.installEnabled);
        connect(install, &QPushButton::clicked, this,
                [alive, view, formula] { Async::post(alive, [view, formula] { view->install(formula); }); });
        layout->addWidget(install);
    }
    return widget;
}
