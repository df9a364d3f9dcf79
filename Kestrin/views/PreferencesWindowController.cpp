#include "views/PreferencesWindowController.h"

#include "app/App.h"
#include "app/Key.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "views/GenericPreferenceVC.h"
#include "views/HotkeyPreferenceView.h"
#include "views/ImageSet.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A pane in a scroll area that asks for the pane's whole height at the pane's width, so that the
// window shows every line where the screen has room and scrolls where it has not.
class PaneScrollArea : public QScrollArea
{
public:
    explicit PaneScrollArea(QWidget *pane)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWidget(pane);
    }

    QSize sizeHint() const override
    {
        const auto *pane = widget();
        const int width = pane->sizeHint().width();
        const int height = pane->hasHeightForWidth() ? pane->heightForWidth(width) : pane->sizeHint().height();
        // Room for the scroll bar, so that a pane that scrolls needs no sideways scrolling.
        return QSize(width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), height + 2 * frameWidth());
    }
};

} // namespace

const QList<PreferencesWindowController::PrefTabView> &PreferencesWindowController::tabVCs()
{
    if (m_tabVCs.isEmpty()) {
        m_tabVCs = {
            {GeneralPreferencesVC::fromStoryboard(), localized(QStringLiteral("prefs.tabs.general")),
             QStringLiteral("gearshape")},
            {AppearancePreferencesVC::fromStoryboard(), localized(QStringLiteral("prefs.tabs.appearance")),
             QStringLiteral("paintbrush")},
            {MenuStructurePreferencesVC::fromStoryboard(), localized(QStringLiteral("prefs.tabs.visibility")),
             QStringLiteral("eye")},
            {NotificationPreferencesVC::fromStoryboard(), localized(QStringLiteral("prefs.tabs.notifications")),
             QStringLiteral("bell.badge")},
        };
    }
    return m_tabVCs;
}

void PreferencesWindowController::create()
{
    auto controller = std::make_unique<PreferencesWindowController>();
    auto *window = new QWidget;
    window->setWindowTitle(localized(QStringLiteral("prefs.title")));
    // Titled, closable and miniaturisable; not resizable.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(12, 10, 12, 12);
    auto *subtitle = new QLabel(localized(QStringLiteral("prefs.subtitle")));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    auto palette = subtitle->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    subtitle->setPalette(palette);
    layout->addWidget(subtitle);
    controller->m_tabs = new QTabWidget;
    controller->m_tabs->setDocumentMode(true);
    layout->addWidget(controller->m_tabs);
    controller->setWindow(window, Escape::closes);
    App::shared().setPreferencesWindowController(std::move(controller));
}

void PreferencesWindowController::show()
{
    bool created = false;
    if (!App::shared().preferencesWindowController()) {
        create();
        auto *controller = App::shared().preferencesWindowController();
        if (!controller || !controller->window() || !controller->m_tabs)
            return;
        created = true;
        const auto textColor = controller->window()->palette().color(QPalette::WindowText);
        for (const auto &tab : controller->tabVCs()) {
            tab.viewController->viewDidLoad();
            const int index = controller->m_tabs->addTab(new PaneScrollArea(tab.viewController),
                                                         ImageSet::icon(tab.icon, textColor), tab.label);
            // The tab names its pane; its tool tip says what choosing it does.
            controller->m_tabs->setTabToolTip(index, localized(QStringLiteral("prefs.tabs.tooltip")).arg(tab.label));
            controller->m_tabs->tabBar()->setAccessibleTabName(index, tab.label);
            controller->m_tabs->widget(index)->setAccessibleName(tab.label);
        }
        // Sized for its largest pane where the screen has room, else as large as the screen
        // allows with the panes scrolling; kept at that size.
        auto *window = controller->window();
        // (adjustSize would stop at two thirds of the screen.)
        window->resize(window->sizeHint());
        fitIntoScreen(window);
        window->setFixedSize(window->size());
    }
    auto *controller = App::shared().preferencesWindowController();
    controller->showWindow();
    if (created)
        controller->positionWindowInTopRightCorner();
}

GenericPreferenceVC *PreferencesWindowController::currentPane() const
{
    const int index = m_tabs ? m_tabs->currentIndex() : -1;
    return index >= 0 && index < m_tabVCs.size() ? m_tabVCs.at(index).viewController : nullptr;
}

void PreferencesWindowController::keyDown(const QKeyEvent &event)
{
    if (!m_tabs)
        return;
    auto *pane = currentPane();
    if (!pane || !pane->listeningForHotkeyView)
        return;
    const auto key = Keys::fromQtKey(event.key(), event.modifiers() & Qt::KeypadModifier);
    if (key == Key::escape || key == Key::space) {
        Log::info(QStringLiteral("A blacklisted key was pressed, canceling listen!"));
        pane->listeningForHotkeyView->endListening();
        return;
    }
    pane->listeningForHotkeyView->recordShortcut(event);
}

bool PreferencesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && m_tabs) {
        auto *pane = currentPane();
        if (pane && pane->listeningForHotkeyView) {
            // Every key belongs to the recording, Tab and Escape included.
            if (event->type() == QEvent::KeyPress)
                keyDown(*static_cast<QKeyEvent *>(event));
            event->accept();
            return true;
        }
    }
    return KSWindowController::eventFilter(watched, event);
}
