/*
 * Builds a popup about one site's PHP requirement and carries out the choice made in it. The
 * constructor fills in the texts and then takes one of two forms: a single status line when there
 * are no versions to suggest, or a hint with a grid of version buttons. A button leads to
 * pressed(), which either isolates the site through the domain list or switches versions through
 * the main menu, and then closes the popup. showUnder() places it and needs the finished layout to
 * measure its size.
 */
#include "domain-list/VersionPopoverView.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "app/PhpMenuItem.h"
#include "domain-list/DomainListVC.h"
#include "domain-list/DomainListWindowController.h"
#include "foundation/Log.h"
#include "foundation/StringExtension.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"
#include "valet/ValetSite.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

DisclaimerView::DisclaimerView(const QString &iconName, const QString &message, const QColor &color, QWidget *parent)
    : QWidget(parent), iconName(iconName), message(message), color(color)
{
    auto *icon = new QLabel(this);
    icon->setPixmap(ImageSet::tinted(iconName, color, 14));
    auto *text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->setSpacing(5);
    // Top alignment keeps the icon beside the first line when the message wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
}

namespace {

QString shortVersionOrUnknown(const std::shared_ptr<ActivePhpInstallation> &install)
{
    return install && install->version() ? install->version()->shortText() : QStringLiteral("???");
}
} // namespace

VersionPopoverView::VersionPopoverView(std::shared_ptr<ValetSite> site, QList<VersionNumber> validPhpVersions,
                                       bool prefersIsolationSuggestions, QWidget *parent)
    : QFrame(parent, Qt::Popup),
      site(std::move(site)),
      validPhpVersions(std::move(validPhpVersions)),
      prefersIsolationSuggestions(prefersIsolationSuggestions)
{
    // Closing also deletes the popover, so work that outlives it must hold its own copies of what
    // it needs, as pressed() does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_title = new QLabel(title(), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    auto bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_description = new QLabel(description(), this);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    auto small = m_description->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_description->setFont(small);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(m_title);
    layout->addWidget(m_description);

    // The parameter of the same name hides the member and has already been moved from, so the list
    // must be read through this->. The same goes for site below.
    if (this->validPhpVersions.isEmpty()) {
        const auto &s = *this->site;
        // The unknown source is tested first: the compatibility flag only counts once it is known
        // where the requirement comes from.
        if (s.preferredPhpVersionSource == PhpVersionSource::unknown)
            m_status = new DisclaimerView(QStringLiteral("questionmark.circle.fill"),
                                          localized(QStringLiteral("alert.unable_to_determine_is_fine")),
                                          QApplication::palette().color(QPalette::PlaceholderText), this);
        else if (s.isCompatibleWithPreferredPhpVersion)
            m_status = new DisclaimerView(QStringLiteral("checkmark.circle.fill"),
                                          localized(QStringLiteral("alert.php_version_ideal")),
                                          Palette::color(QStringLiteral("IconColorGreen")), this);
        else
            m_status = new DisclaimerView(QStringLiteral("exclamationmark.circle.fill"),
                                          localized(QStringLiteral("alert.php_version_incorrect")),
                                          Palette::color(QStringLiteral("IconColorRed")), this);
        layout->addWidget(m_status);
    } else {
        layout->addWidget(new DisclaimerView(QStringLiteral("info.circle.fill"),
                                             localized(QStringLiteral("alert.php_suggestions")), Palette::appColor(),
                                             this));
        m_grid = new QGridLayout;
        m_grid->setContentsMargins(0, 5, 0, 0);
        m_grid->setSpacing(5);
        const auto key = prefersIsolationSuggestions ? QStringLiteral("site_link.isolate_php")
                                                     : QStringLiteral("site_link.switch_to_php");
        for (int i = 0; i < this->validPhpVersions.size(); ++i) {
            const auto version = this->validPhpVersions.at(i);
            auto *button = new QPushButton(localized(key).arg(version.shortText()), this);
            m_buttons.append(button);
            // Fills the grid row by row, three to a row: the fifth button has i = 4 and lands in
            // row 1, column 1.
            m_grid->addWidget(button, i / 3, i % 3);
            // The version is captured by value, because the loop's local is gone by the time of a
            // click.
            connect(button, &QPushButton::clicked, this, [this, version] { pressed(version); });
        }
        // All three columns get the same stretch even when some are empty, so a lone button takes
        // about a third of the width instead of all of it.
        for (int column = 0; column < 3; ++column)
            m_grid->setColumnStretch(column, 1);
        layout->addLayout(m_grid);
    }
    // The fixed width determines where the labels wrap, and so the height that showUnder() works
    // with.
    setFixedWidth(440);
}

QString VersionPopoverView::title() const
{
    if (site->preferredPhpVersionSource == PhpVersionSource::unknown)
        return localized(QStringLiteral("alert.composer_php_requirement.unable_to_determine"));
    // Tests use a fixed "test" instead of asking the domain list, so a site named blog reads as
    // blog.test there.
    const auto tld = isRunningTests() ? QStringLiteral("test") : DomainListVC::valetTld();
    // Both values go in with one arg call, so a percent sign in the site name is not taken for the
    // second placeholder.
    return localized(QStringLiteral("alert.composer_php_requirement.title"))
        .arg(site->name + QLatin1Char('.') + tld, site->preferredPhpVersion);
}

QString VersionPopoverView::description() const
{
    QString text;
    // Only an isolated site gets this opening paragraph, which sets its own version against the
    // active one; the blank line parts it from the text on the source.
    if (site->isolatedPhpVersion)
        text = localized(QStringLiteral("alert.composer_php_isolated.desc"))
                   .arg(site->isolatedPhpVersion->versionNumber().shortText(),
                        shortVersionOrUnknown(PhpEnvironments::shared().currentInstall()))
            + QStringLiteral("\n\n");
    // The translation key ends in the raw value of the source, so each PhpVersionSource value
    // shown here needs a text under that key.
    return text
        + localized(QStringLiteral("alert.composer_php_requirement.type.") + rawValue(site->preferredPhpVersionSource));
}

int VersionPopoverView::columnOf(QPushButton *button) const
{
    // The column stays -1 when there is no grid or the button is not in it; getItemPosition is
    // only asked about an index that was found.
    int row = 0, column = -1, rowSpan = 0, columnSpan = 0;
    if (m_grid && m_grid->indexOf(button) >= 0)
        m_grid->getItemPosition(m_grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    return column;
}

int VersionPopoverView::rowOf(QPushButton *button) const
{
    int row = -1, column = 0, rowSpan = 0, columnSpan = 0;
    if (m_grid && m_grid->indexOf(button) >= 0)
        m_grid->getItemPosition(m_grid->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    return row;
}

void VersionPopoverView::pressed(const VersionNumber &version)
{
    const auto text = version.shortText();
    if (prefersIsolationSuggestions) {
        // Without a domain list window there is nothing to run the isolation on, and the popover
        // only closes.
        if (auto &controller = App::shared().domainListWindowController) {
            auto *list = controller->contentViewController();
            // The callback may run after the popover is gone, so it captures no this: the shared
            // pointer keeps the site alive, and the QPointer turns null if the list is destroyed.
            list->waitAndRun([list = QPointer<DomainListVC>(list), site = site,
                              text] { DomainListVC::isolateSite(list, site, text); },
                             [] {});
        }
    } else {
        // The menu's switch command takes its version from a menu item, so a temporary one carries
        // the text for the length of the call.
        PhpMenuItem item;
        item.version = text;
        MainMenu::shared().switchToPhpVersion(&item);
    }
    close();
}

void VersionPopoverView::showUnder(QWidget *widget, const QRect &anchor)
{
    // The size must be settled before placing, since both checks below use width() and height().
    adjustSize();
    auto position = widget->mapToGlobal(anchor.bottomLeft() + QPoint(0, 1));
    if (auto *screen = widget->screen()) {
        const auto area = screen->availableGeometry();
        // Keeps the popover within the sides of the screen: with an area from 0 to 1919 and a
        // width of 440, an x of 1700 becomes 1479.
        position.setX(qBound(area.left(), position.x(), area.right() - width()));
        // If it would reach past the bottom, it goes above the anchor instead: with the anchor's
        // top at 880 and a height of 200, y becomes 680.
        if (position.y() + height() > area.bottom())
            position.setY(widget->mapToGlobal(anchor.topLeft()).y() - height());
    }
    move(position);
    show();
    // Focus goes to the frame itself, so no suggestion button starts out selected for the
    // keyboard.
    setFocus();
}
