/*
 * Builds the extension manager's window content and keeps it in step with the view object. User
 * input goes to the view or its manager, whose signals lead back to rebuild() and fillPicker();
 * these read the state afresh instead of patching single rows. rebuild() hands the model a
 * matching pair of extensions and rows, which the delegate paints. Button clicks from the delegate
 * and key presses from the list meet in pressButton(), which addresses the extension by its
 * position in the model.
 */
#include "managers/PhpExtensionManagerWidget.h"

#include "foundation/Async.h"
#include "foundation/StringExtension.h"
#include "managers/ManagerWidgets.h"
#include "managers/PhpExtensionListModel.h"
#include "managers/PhpExtensionManagerView.h"
#include "managers/PhpExtensionRowDelegate.h"
#include "php/PhpEnvironments.h"
#include "views/BlockingOverlayView.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace ManagerWidgets;

namespace {

QColor blue()
{
    return Palette::color(QStringLiteral("StatusColorBlue"));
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
    // The selector names the bar's object, so its child widgets do not take on the background.
    // HexArgb is needed to carry the alpha of 0.3; the default name format drops it.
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
    barRow->addWidget(m_picker);
    barRow->addStretch(1);
    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(localized(QStringLiteral("phpextman.search.placeholder")));
    m_search->addAction(ImageSet::icon(QStringLiteral("magnifyingglass"), gray()), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(180);
    barRow->addWidget(m_search);
    column->addWidget(bar);

    // The pane holds both the no-match label and the list, of which rebuild() shows one at a time.
    // The overlay wraps only this pane, so the bar above stays outside it.
    auto *pane = new QWidget;
    auto *paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(0);
    // A search that matches nothing says so, in place of an empty list.
    m_noMatch = label(QString(), 13, false, pane);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    m_noMatch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noMatch->setStyleSheet(QStringLiteral("color: %1; padding: 32px 20px;").arg(gray().name()));
    paneColumn->addWidget(m_noMatch, 1);
    m_model = new PhpExtensionListModel(this);
    m_delegate = new PhpExtensionRowDelegate(*m_model, this);
    m_list = new QListView(pane);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the list measure one row and use that size for the rest. This holds because the
    // delegate's sizeHint() ignores the index; rows of differing heights would need this turned
    // off.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows lie on the window's ground, as the rest of the window.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(listPalette);
    m_list->setContentsMargins(0, 4, 0, 4);
    // The filter sees key presses before the list does, which eventFilter() needs to turn them
    // into button presses.
    m_list->installEventFilter(this);
    paneColumn->addWidget(m_list, 1);
    m_overlay = new BlockingOverlayView(pane, this);
    m_overlay->bind(&view.status());
    column->addWidget(m_overlay, 1);

    // The slots for the picker and the search field live as long as this widget, so they check
    // that the view still exists before they use it.
    QPointer<PhpExtensionManagerView> guarded(&view);
    // `activated` is sent only for a choice by the user, so the index set in fillPicker() does not
    // come back as a change of version.
    connect(m_picker, &QComboBox::activated, this, [this, guarded](int index) {
        if (guarded)
            guarded->manager().setPhpVersion(m_picker->itemData(index).toString());
    });
    connect(m_search, &QLineEdit::textChanged, this, [guarded](const QString &text) {
        if (guarded)
            guarded->setSearchText(text);
    });
    connect(&view.manager(), &BrewExtensionsObservable::extensionsChanged, this, &PhpExtensionManagerWidget::rebuild);
    // Brings the new version's first extension into view. If the model does not hold that name at
    // this point, scrollTo() finds no index and does nothing.
    connect(&view.manager(), &BrewExtensionsObservable::phpVersionChanged, this, [this] {
        fillPicker();
        const auto shown = m_view.filteredExtensions();
        if (!shown.isEmpty())
            scrollTo(shown.first().name, false);
    });
    connect(&view, &PhpExtensionManagerView::searchTextChanged, this, &PhpExtensionManagerWidget::rebuild);
    connect(&view, &PhpExtensionManagerView::highlightChanged, this, [this] {
        // The rebuild comes first because it puts the old scroll position back, which would undo
        // the jump to the highlighted row. When the highlight is cleared there is no name and the
        // list stays where it is.
        rebuild();
        if (const auto name = m_view.highlightedExtension())
            scrollTo(*name, true);
    });
    connect(m_delegate, &PhpExtensionRowDelegate::buttonClicked, this, &PhpExtensionManagerWidget::pressButton);
    connect(&view.status(), &BusyStatus::busyChanged, this, [this] { m_picker->setEnabled(!m_view.status().busy()); });
    connect(&PhpEnvironments::shared(), &PhpEnvironments::currentInstallChanged, this,
            &PhpExtensionManagerWidget::fillPicker);
    // The signals connected above only report later changes, so the first contents are filled in
    // by hand.
    fillPicker();
    rebuild();
}

void PhpExtensionManagerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refilled on each show, so the picker reflects the versions available at that moment.
    fillPicker();
    m_view.checkExtensionsAvailable();
}

void PhpExtensionManagerWidget::fillPicker()
{
    // Clearing and adding items moves the current index, and the blocker keeps those in-between
    // states from being signalled.
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    for (const auto &version : PhpEnvironments::shared().availablePhpVersions())
        m_picker->addItem(QStringLiteral("PHP ") + version.text(), version.text());
    // findData() gives -1 when the manager's version is not among the available ones, which leaves
    // the picker without a selection.
    m_picker->setCurrentIndex(m_picker->findData(m_view.manager().phpVersion()));
    // A refill can happen in the middle of an operation, so the enabled state is set here as well
    // as on busyChanged.
    m_picker->setEnabled(!m_view.status().busy());
}

void PhpExtensionManagerWidget::rebuild()
{
    // The list and its rows once per rebuild: each row reads its own.
    auto shown = m_view.filteredExtensions();
    auto rows = m_view.rows(shown);
    m_count->setText(localizedCount(QStringLiteral("phpextman.list.showing_count"), shown.size()));
    // The message needs a search text and a loaded list: "xyz" matching none of 40 extensions
    // shows it, while an empty search or a version without extensions leaves the plain list
    // visible.
    const bool noMatch = shown.isEmpty() && !m_view.searchText().isEmpty() && !m_view.manager().extensions().isEmpty();
    m_noMatch->setText(noMatch ? localized(QStringLiteral("phpextman.list.no_match")).arg(m_view.searchText())
                               : QString());
    m_noMatch->setVisible(noMatch);
    m_list->setVisible(!noMatch);
    // Saved because resetting the model can lose the scroll position. If the new list is shorter,
    // the scroll bar limits the restored value to its range.
    const int scrolled = m_list->verticalScrollBar()->value();
    // The lists are moved away here, so whatever reads `shown` has to come before this line.
    m_model->setRows(std::move(shown), std::move(rows));
    m_list->verticalScrollBar()->setValue(scrolled);
}

void PhpExtensionManagerWidget::pressButton(int position)
{
    // A copy, not a reference into the model: a rebuild may replace the model's lists while the
    // removal question is open.
    const auto extension = m_model->extension(position);
    const bool uninstall = m_model->row(position).showsUninstall;
    auto completion = m_view.highlightCompletion(extension.name);
    if (uninstall) {
        m_view.confirmUninstall(extension, completion);
        return;
    }
    // Posted instead of called within the click: a refused install runs its completion at once,
    // and that resets the model the list is working with.
    Async::post(&m_view, [view = &m_view, extension, completion] { view->install(extension, completion); });
}

bool PhpExtensionManagerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Return or Space presses the button of the row with the keyboard focus.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        const auto current = m_list->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && current.isValid()) {
            // The key is consumed even when the button is disabled, so the list does not react to
            // it in its own way.
            if (m_model->row(current.row()).buttonEnabled)
                pressButton(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PhpExtensionManagerWidget::scrollTo(const QString &name, bool toTop)
{
    // The name is looked up in the model's current rows; one that the search hides has no index,
    // and the list does not move.
    const auto index = m_model->indexOf(name);
    if (index.isValid())
        m_list->scrollTo(index, toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}
