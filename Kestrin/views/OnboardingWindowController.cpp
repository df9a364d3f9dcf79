/*
 * Builds the welcome tour and manages its window. The view checks once, when constructed, whether
 * Valet is installed, and picks its introduction and the look of its rows from that. The
 * controller is created on the first show() and handed to App, where later calls and the view's
 * close button find it again. Closing through the controller also starts the update check on a
 * first launch.
 */
#include "views/OnboardingWindowController.h"

#include "app/App.h"
#include "app/AppUpdater.h"
#include "foundation/Async.h"
#include "app/Stats.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "valet/Valet.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *textLabel(const QString &text, bool markdown)
{
    // Made without a parent; the layout that the label is added to gives it one.
    auto *label = new QLabel(text);
    label->setTextFormat(markdown ? Qt::MarkdownText : Qt::PlainText);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    return label;
}

void fade(QWidget *widget, double opacity)
{
    // Full opacity needs no effect, which spares the widget being drawn through an offscreen
    // image.
    if (opacity >= 1.0)
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    // The widget takes ownership of the effect.
    widget->setGraphicsEffect(effect);
}

void setPixelSize(QWidget *widget, int size, bool bold = false)
{
    auto font = widget->font();
    font.setPixelSize(size);
    // Called without `bold`, this also removes a bold weight the widget had.
    font.setBold(bold);
    widget->setFont(font);
}

QPixmap applicationIcon(int size)
{
    return App::icon().pixmap(size, size);
}

} // namespace

// One bordered row of the tour. `title` and `description` are translation keys, looked up here,
// while `icon` must name an image of the set, since an unknown name ends the program.
OnboardingTextItem::OnboardingTextItem(const QString &icon, const QString &title, const QString &description,
                                       bool unavailable, QWidget *parent)
    : QWidget(parent), icon(icon), title(title), description(description), unavailable(unavailable)
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(5);
    row->setContentsMargins(12, 10, 12, 10);
    auto *image = new QLabel;
    // An unavailable row differs in two ways: the icon turns grey here, and the opacities passed
    // to fade() depend on the row's state.
    image->setPixmap(ImageSet::tinted(icon, unavailable ? QColor(Qt::gray) : Palette::appColor(), 24));
    image->setFixedSize(24, 24);
    fade(image, iconOpacity());
    row->addWidget(image, 0, Qt::AlignTop);
    row->addSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *heading = textLabel(localized(title), true);
    setPixelSize(heading, 14);
    fade(heading, textOpacity());
    auto *explanation = textLabel(localized(description), true);
    setPixelSize(explanation, 12);
    auto palette = explanation->palette();
    // The dimmer colour is read from the label's own palette, so it suits the theme in use when
    // the row is built.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    explanation->setPalette(palette);
    explanation->setMaximumWidth(800);
    fade(explanation, textOpacity());
    texts->addWidget(heading);
    texts->addWidget(explanation);
    row->addLayout(texts, 1);
}

void OnboardingTextItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline(Qt::gray);
    outline.setAlphaF(outlineOpacity());
    QPen pen(outline, 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The half-unit inset centres the 1-wide line inside the widget; on the bare edge its outer
    // half would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

OnboardingView::OnboardingView(QWidget *parent) : QWidget(parent)
{
    // Read once: a view already built does not change if Valet is installed later.
    const bool noValet = !Valet::shared().installed();
    // OnboardingWindowController::create() measures the height for this same width, so the two
    // numbers have to change together.
    setFixedWidth(600);
    auto *stack = new QVBoxLayout(this);
    stack->setSpacing(5);
    stack->setContentsMargins(0, 0, 0, 0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 0);
    auto *icon = new QLabel;
    icon->setPixmap(applicationIcon(100));
    icon->setFixedSize(100, 100);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addSpacing(25);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->setContentsMargins(0, 10, 0, 0);
    auto *welcome = textLabel(localized(QStringLiteral("onboarding.welcome")), false);
    setPixelSize(welcome, 22, true);
    auto palette = welcome->palette();
    palette.setColor(QPalette::WindowText, Palette::appColor());
    welcome->setPalette(palette);
    welcome->setContentsMargins(0, 8, 0, 5);
    titles->addWidget(welcome);
    m_introduction = textLabel(
        localized(noValet ? QStringLiteral("onboarding.explore.lite") : QStringLiteral("onboarding.explore")), true);
    m_introduction->setContentsMargins(0, 0, 12, 12);
    titles->addWidget(m_introduction);
    header->addLayout(titles, 1);
    stack->addLayout(header);

    auto *items = new QVBoxLayout;
    items->setSpacing(10);
    items->setContentsMargins(20, 12, 20, 12);
    struct Row
    {
        const char *icon;
        const char *stem;
        bool needsValet;
    };
    // The order here is the order on screen and in m_items. Three of the four rows need Valet and
    // are shown as unavailable without it; the first never is.
    for (const Row &row :
         {Row{"bolt.circle.fill", "menu_bar", false}, Row{"checkmark.circle.fill", "services", true},
          Row{"list.bullet.circle.fill", "domains", true}, Row{"pin.circle.fill", "isolation", true}}) {
        // The stem "services" gives "onboarding.tour.services" for the description and
        // "onboarding.tour.services.title" for the title, so a new row needs both entries in the
        // tables.
        const auto key = QStringLiteral("onboarding.tour.") + QString::fromLatin1(row.stem);
        auto *item = new OnboardingTextItem(QString::fromLatin1(row.icon), key + QStringLiteral(".title"), key,
                                            row.needsValet && noValet);
        m_items.append(item);
        items->addWidget(item);
    }
    stack->addLayout(items);

    auto *footer = new QVBoxLayout;
    footer->setSpacing(20);
    footer->setContentsMargins(20, 0, 20, 0);
    auto *hint = new QHBoxLayout;
    auto *question = new QLabel;
    question->setPixmap(ImageSet::tinted(QStringLiteral("questionmark.circle.fill"),
                                         Palette::color(QStringLiteral("AppSecondary")), 24));
    question->setFixedSize(24, 24);
    hint->addWidget(question, 0, Qt::AlignVCenter);
    hint->addSpacing(10);
    hint->addWidget(textLabel(localized(QStringLiteral("onboarding.tour.faq_hint")), true), 1);
    footer->addLayout(hint);
    auto *closing = new QVBoxLayout;
    closing->setAlignment(Qt::AlignHCenter);
    auto *once = textLabel(localized(QStringLiteral("onboarding.tour.once")), false);
    once->setAlignment(Qt::AlignCenter);
    setPixelSize(once, 12);
    auto gray = once->palette();
    gray.setColor(QPalette::WindowText, QColor(Qt::gray));
    once->setPalette(gray);
    once->setFixedWidth(540);
    once->setMinimumHeight(35);
    closing->addWidget(once);
    auto *close = new QPushButton(localized(QStringLiteral("onboarding.tour.close")));
    close->setDefault(true);
    close->setObjectName(QStringLiteral("closeTour"));
    // Asks App for the controller at the time of the click, as the view holds no pointer to it.
    // Closing the window directly would skip what the controller's close() does besides.
    connect(close, &QPushButton::clicked, this, [] {
        if (auto *controller = App::shared().onboardingWindowController())
            controller->close();
    });
    closing->addSpacing(10);
    closing->addWidget(close, 0, Qt::AlignHCenter);
    closing->addSpacing(15);
    footer->addLayout(closing);
    stack->addLayout(footer);
}

QString OnboardingView::introduction() const
{
    return m_introduction->text();
}

// Builds window and controller, then gives the window to the controller and the controller to App,
// which keeps it for later calls of show().
void OnboardingWindowController::create()
{
    auto controller = std::make_unique<OnboardingWindowController>();
    auto *window = new OnboardingView;
    window->setWindowTitle(localized(QStringLiteral("onboarding.window.title")));
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->adjustSize();
    window->setFixedSize(600,
                         window->heightForWidth(600) > 0 ? window->heightForWidth(600) : window->sizeHint().height());
    controller->setWindow(window, Escape::closes);
    App::shared().setOnboardingWindowController(std::move(controller));
}

void OnboardingWindowController::show()
{
    // A closed tour keeps its controller and window, so showing it again reuses both.
    if (!App::shared().onboardingWindowController())
        create();
    auto *controller = App::shared().onboardingWindowController();
    if (!controller)
        return;
    controller->showWindow();
    // Placed after showing, 70 units above the middle; the call also fits the window into the
    // screen once more.
    positionInCenterOfScreen(controller->window(), 70);
}

void OnboardingWindowController::close()
{
    // Closing sends the close event through the base class's filter, which withdraws the window's
    // name from App.
    if (auto *shown = window())
        shown->close();
    // The first launch held its background update check back until the tour was closed.
    if (Stats::timesLaunched() == 1)
        Async::detach([] { AppUpdater::create()->checkForUpdates(false); });
}
