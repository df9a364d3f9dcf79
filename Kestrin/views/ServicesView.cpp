/*
 * Shows the services as a grid of cells with a status line below, and lets the user toggle them by
 * mouse or keyboard. Changes in the manager lead to refresh, which keeps the cells that still
 * match and replaces the others. A click makes its cell busy, runs the toggle through Async and
 * then ends the busy state, whether it succeeded or failed. Keyboard selection is an index into
 * the list that buttons() builds afresh, so it depends on which cells have a button at that
 * moment.
 */
#include "views/ServicesView.h"

#include "QZAlert/QZAlert.h"
#include "foundation/Async.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "valet/ServicesManager.h"
#include "views/ActivityIndicator.h"
#include "views/HelpButton.h"
#include "views/ImageSet.h"
#include "views/KeyboardRing.h"
#include "views/Palette.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int cellWidth = 70;

// The stem yields three text keys. The last part of the third is passed in because the alerts name
// it differently: "alert.warnings.service_missing" ends in ".description", while the
// troubleshooting texts end in ".desc".
void showOkAlert(const QString &stem, const char *description)
{
    QZAlert()
        .withInformation(localized(stem + QStringLiteral(".title")), localized(stem + QStringLiteral(".subtitle")),
                         localized(stem + QLatin1Char('.') + QString::fromLatin1(description)))
        .withPrimary(localized(QStringLiteral("generic.ok")),
                     [](QZAlertVC &alert) { alert.close(QZAlertVC::FirstButton); })
        .show();
}

// The filled circle of the status line.
class StatusDot : public QWidget
{
public:
    StatusDot() { setFixedSize(10, 10); }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// The text is used only when the image name is empty. Both kinds get the same fixed size, so cells
// with different states line up.
QPushButton *statusButton(const QString &text, const QString &image, const QColor &color)
{
    auto *button = new QPushButton;
    // The widget as a whole takes the keys (see ServicesView::keyPressEvent).
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(25, 25);
    if (!image.isEmpty()) {
        button->setIcon(ImageSet::icon(image, color));
        button->setIconSize(QSize(12, 12));
    } else {
        button->setText(text);
        auto palette = button->palette();
        palette.setColor(QPalette::ButtonText, color);
        button->setPalette(palette);
        auto font = button->font();
        font.setPixelSize(12);
        font.setBold(true);
        button->setFont(font);
    }
    return button;
}

// The status picks the text and the formula's name fills its placeholder, so each state can word
// its own action.
QString buttonAction(const Service &service)
{
    return localized(QStringLiteral("phpman.services.button.") + Service::rawValue(service.status))
        .arg(service.formula.name());
}

} // namespace

ServiceView::ServiceView(const Service &service, bool loaded, QWidget *parent)
    : QWidget(parent), m_service(service), m_loaded(loaded)
{
    setMinimumWidth(cellWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 2, 0, 2);
    auto *name = new QLabel(service.formula.name().toUpper());
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setMinimumWidth(cellWidth);
    auto font = name->font();
    font.setPixelSize(10);
    name->setFont(font);
    m_layout->addWidget(name, 0, Qt::AlignHCenter);
    // Comes last because buildControl appends to the layout, and the control belongs below the
    // name.
    buildControl();
}

void ServiceView::setBusy(bool busy)
{
    // Without this test a repeated call would replace a running spinner with a new one.
    if (m_busy == busy)
        return;
    m_busy = busy;
    buildControl();
}

void ServiceView::buildControl()
{
    if (m_controlWidget) {
        m_layout->removeWidget(m_controlWidget);
        // Deletion is deferred because this can run inside the old button's own clicked signal:
        // toggle calls setBusy, which calls buildControl. Deleting the button at once would
        // destroy the sender while it is still emitting.
        m_controlWidget->deleteLater();
    }
    // Stays null while a spinner is shown, and buttons() then leaves this cell out.
    m_button = nullptr;
    const auto red = Palette::color(QStringLiteral("StatusColorRed"));
    if (m_busy || !m_loaded) {
        // A status that has not been read yet is not shown: the cell waits with the spinner.
        // Made inside the cell: shown on its own it would be a window, and a window that
        // appears closes the menu the cell sits in.
        auto *spinner = new ActivityIndicator(true, this);
        spinner->setFixedSize(25, 25);
        m_controlWidget = spinner;
        // The two names matter to refresh: "loading" marks a cell whose status was never read,
        // "spinner" one that is being toggled. Busy wins when both apply.
        m_control = m_busy ? QStringLiteral("spinner") : QStringLiteral("loading");
    } else {
        switch (m_service.status) {
        case Service::Status::missing: {
            // As large as the other cells' buttons, so the row reads as one.
            auto *button = statusButton(localized(QStringLiteral("?")), {}, palette().color(QPalette::ButtonText));
            connect(button, &QPushButton::clicked, this, [] { Async::post(showMissingServiceAlert); });
            m_button = button;
            m_control = QStringLiteral("?");
            break;
        }
        case Service::Status::error:
            m_button = statusButton(localized(QStringLiteral("E")), {}, red);
            m_control = QStringLiteral("E");
            break;
        case Service::Status::active:
            m_button = statusButton({}, QStringLiteral("checkmark"), palette().color(QPalette::WindowText));
            m_control = QStringLiteral("checkmark");
            break;
        case Service::Status::inactive:
            m_button = statusButton({}, QStringLiteral("xmark"), red);
            m_control = QStringLiteral("xmark");
            break;
        }
        // A missing service cannot be toggled; its click shows the alert connected above.
        if (m_service.status != Service::Status::missing)
            connect(m_button, &QAbstractButton::clicked, this, &ServiceView::toggle);
        // The button shows a mark or a letter: its name says the state and what a click does.
        const auto action = buttonAction(m_service);
        m_button->setAccessibleName(action);
        m_button->setToolTip(action);
        m_controlWidget = m_button;
    }
    m_layout->addWidget(m_controlWidget, 0, Qt::AlignHCenter);
}

void ServiceView::toggle()
{
    // Swaps the button for the spinner before the work starts, so the cell cannot be clicked a
    // second time meanwhile.
    setBusy(true);
    const auto name = m_service.formula.name();
    // Only this cell leaves busy afterwards; a redraw in between may have replaced it.
    toggleService(name, this, [this] { setBusy(false); });
}

// Calls done after success and after failure alike, so a caller can rely on it to end its busy
// state. An empty done is allowed.
void ServiceView::toggleService(const QString &name, QObject *context, const std::function<void()> &done)
{
    // The name is captured by value, since the work may run after the caller's string is gone.
    const auto work = [name] { ServicesManager::shared().toggleService(name); };
    const auto finished = [done] {
        if (done)
            done();
    };
    const auto failed = [finished](const KestrinError &error) {
        Log::error(error.message());
        finished();
    };
    // The context is optional, so a toggle can also be started without a widget behind it.
    if (context)
        Async::run(context, work, finished, failed);
    else
        Async::run(work, finished, failed);
}

void ServiceView::showMissingServiceAlert()
{
    showOkAlert(QStringLiteral("alert.warnings.service_missing"), "description");
}

ServicesView::ServicesView(ServicesManager &manager, int perRow, QWidget *parent)
    : QWidget(parent), m_manager(&manager), m_perRow(qMax(1, perRow))
{
    // The member was already raised to at least 1, which keeps the divisions here and in refresh
    // from dividing by zero; the warning tells of the original argument.
    if (perRow < 1)
        Log::warning(QStringLiteral("The services widget needs at least one service per row; it shows one."));
    const auto count = int(manager.services().size());
    // The division is done in floating point and rounded up so that a partly filled last row
    // counts: 7 services at 3 per row give 3 rows, where integer division would give 2.
    m_rowCount = int(std::ceil(double(count) / m_perRow));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QWidget;
    m_grid->setFixedHeight(int(allRowHeight()));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setSpacing(rowSpacing);
    m_gridLayout->setContentsMargins(rowSpacing, rowSpacing, rowSpacing, rowSpacing);
    layout->addWidget(m_grid);

    auto *statusLine = new QWidget;
    statusLine->setFixedHeight(statusHeight);
    auto *statusLayout = new QHBoxLayout(statusLine);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addStretch(1);
    m_dot = new StatusDot;
    statusLayout->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_status = new QLabel;
    m_status->setTextFormat(Qt::PlainText);
    auto font = m_status->font();
    font.setPixelSize(11);
    m_status->setFont(font);
    statusLayout->addWidget(m_status, 0, Qt::AlignVCenter);
    m_help = new HelpButton([this] {
        if (m_manager)
            showTroubleshootingAlert(m_manager->hasError());
    });
    statusLayout->addWidget(m_help, 0, Qt::AlignVCenter);
    statusLayout->addStretch(1);
    layout->addWidget(statusLine);

    setFixedHeight(int(widgetHeight()));
    // The widget itself takes the focus, because the service buttons refuse it.
    setFocusPolicy(Qt::StrongFocus);
    connect(&manager, &ServicesManager::servicesChanged, this, &ServicesView::refresh);
    connect(&manager, &ServicesManager::firstRunCompleteChanged, this, &ServicesView::refresh);
    // The signals report only later changes, so the first cells are made here.
    refresh();
}

void ServicesView::refresh()
{
    if (!m_manager)
        return;
    const auto services = m_manager->services();
    const bool loaded = m_manager->firstRunComplete();

    // A cell is its service with its status: an unchanged one (with its spinner) stays.
    QList<ServiceView *> previous = m_cells;
    QList<ServiceView *> cells;
    for (const auto &service : services) {
        ServiceView *cell = nullptr;
        // A "loading" cell matches only while the first run is incomplete, so it is replaced once
        // statuses are known. A "spinner" cell counts as loaded and survives while its service is
        // unchanged.
        for (auto *candidate : previous)
            if (candidate->service() == service && (candidate->shownControl() != QStringLiteral("loading")) == loaded) {
                cell = candidate;
                break;
            }
        // A reused cell leaves the list, so it cannot serve two services, and what remains at the
        // end is what must go.
        if (cell)
            previous.removeOne(cell);
        else
            cell = new ServiceView(service, loaded, m_grid);
        cells.append(cell);
    }
    for (auto *gone : previous) {
        m_gridLayout->removeWidget(gone);
        gone->deleteLater();
    }
    // Kept cells are taken out of the grid before being placed again, since their index may have
    // moved. At 3 per row, index 4 is row 1, column 1; if an earlier service goes, it becomes
    // index 3 at row 1, column 0.
    for (auto *cell : cells)
        m_gridLayout->removeWidget(cell);
    for (qsizetype i = 0; i < cells.size(); ++i)
        m_gridLayout->addWidget(cells.at(i), int(i / m_perRow), int(i % m_perRow), Qt::AlignCenter);
    m_cells = cells;

    m_statusColor = m_manager->statusColor();
    // The constructor makes m_dot as a StatusDot, which is what the cast relies on.
    static_cast<StatusDot *>(m_dot)->setColor(Palette::color(m_statusColor));
    m_status->setText(m_manager->statusMessage());
    m_help->setVisible(m_statusColor == QStringLiteral("StatusColorRed"));
    // The chosen cell may have changed its button (a spinner has none).
    update();
}

// Counts the cells by their real place in the grid rather than by calculation: 7 cells at 3 per
// row give 3, 3, 1.
QList<int> ServicesView::rowSizes() const
{
    QList<int> sizes;
    for (auto *cell : m_cells) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_gridLayout->getItemPosition(m_gridLayout->indexOf(cell), &row, &column, &rowSpan, &columnSpan);
        // The list grows as rows turn up, and the added entries start at zero.
        if (row >= sizes.size())
            sizes.resize(row + 1);
        ++sizes[row];
    }
    return sizes;
}

QString ServicesView::statusText() const
{
    return m_status->text();
}

void ServicesView::showTroubleshootingAlert(bool hasError)
{
    const auto stem = hasError ? QStringLiteral("key_service_has_error") : QStringLiteral("key_service_not_running");
    showOkAlert(QStringLiteral("alert.") + stem, "desc");
}

// The order is the one the keyboard walks: cells first, then the help button. Cells showing a
// spinner are skipped, so an index can mean another button after a status change.
QList<QAbstractButton *> ServicesView::buttons() const
{
    QList<QAbstractButton *> shown;
    for (auto *cell : m_cells)
        if (cell->button())
            shown.append(cell->button());
    // Asks whether the button was hidden explicitly; isVisible would also be false while the whole
    // widget is not on screen yet.
    if (!m_help->isHidden())
        shown.append(m_help);
    return shown;
}

void ServicesView::setKeyboardSelection(int index)
{
    const auto count = int(buttons().size());
    // -1 means no selection. With 4 buttons, 9 becomes 3 and -5 becomes -1.
    m_selected = count == 0 ? -1 : qBound(-1, index, count - 1);
    update();
}

void ServicesView::keyPressEvent(QKeyEvent *event)
{
    // Left and Right walk the service buttons, Return or Space presses the chosen one; Up and
    // Down stay the menu's, to the items around the widget.
    const auto shown = buttons();
    // The list may have shrunk since the selection was made, so the index is checked against the
    // current one before use.
    if (m_selected < 0 || m_selected >= shown.size()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Left on the first button stays at 0 instead of dropping to -1, which would end the
        // selection; the upper end is limited by setKeyboardSelection.
        setKeyboardSelection(qMax(0, m_selected + (event->key() == Qt::Key_Right ? 1 : -1)));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Goes through the button's clicked signal, so a key press does just what the mouse does.
        shown.at(m_selected)->click();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ServicesView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    const auto shown = buttons();
    if (m_selected < 0 || m_selected >= shown.size())
        return;
    KeyboardRing::paint(this, shown.at(m_selected));
}

QSize ServicesView::sizeHint() const
{
    // Each column counts 6 pixels beyond the cell width: 3 per row ask for at least 3 * 76 = 228.
    return QSize(qMax(QWidget::sizeHint().width(), m_perRow * (cellWidth + 6)), int(widgetHeight()));
}
