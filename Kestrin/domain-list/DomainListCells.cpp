/*
 * Fills and draws the cells of the domain list, with one delegate class for each column. cellFor()
 * turns a site or proxy into a plain DomainListCell, and both the painting and the words for tool
 * tips and screen readers start from that value, so they agree. Cells are not kept between calls;
 * only tinted images are cached. The PHP column also acts as a button: its event filter notes the
 * press, editorEvent() uses that note on release, and drawing and hit tests share the same
 * rectangles.
 */
#include "domain-list/DomainListCells.h"

#include "domain-list/DomainListModel.h"
#include "domain-list/VersionPopoverView.h"
#include "foundation/StringExtension.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"
#include "php/PhpVersionNumberCollection.h"
#include "valet/Valet.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QToolTip>

namespace {

// The room the cells keep around what they draw, and between an image and what it follows.
constexpr int spacing = 6;

// Shared by getCellIdentifier(), which gives it to favourites, and drawCell(), which draws the
// star when it finds it.
const QString favoritedIdentifier = QStringLiteral("domainListNameCellFavorited");

QColor green()
{
    return Palette::color(QStringLiteral("IconColorGreen"));
}

QColor red()
{
    return Palette::color(QStringLiteral("IconColorRed"));
}

// The application's text colour at 45 % opacity, so it follows a light or dark palette.
QColor tertiaryLabel()
{
    auto color = QApplication::palette().color(QPalette::WindowText);
    color.setAlphaF(0.45);
    return color;
}

// An option without a widget is drawn in the application's style.
QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

bool selected(const QStyleOptionViewItem &option)
{
    return option.state.testFlag(QStyle::State_Selected);
}

// A second line: dimmed, and on a selected row in the highlight's text colour.
QColor detailColor(const QStyleOptionViewItem &option)
{
    if (!selected(option))
        return option.palette.color(QPalette::PlaceholderText);
    auto color = option.palette.color(QPalette::HighlightedText);
    color.setAlphaF(0.8);
    return color;
}

} // namespace

// ---- What every cell class shares ----

DomainListCell DomainListCellProtocol::cellFor(const ValetListable &row) const
{
    DomainListCell cell;
    if (const auto *site = dynamic_cast<const ValetSite *>(&row))
        cell = populateCell(*site);
    else if (const auto *proxy = dynamic_cast<const ValetProxy *>(&row))
        cell = populateCell(*proxy);
    // Set after the cell is filled, because populateCell() returns a whole new cell and would
    // overwrite it.
    cell.identifier = getCellIdentifier(row);
    return cell;
}

QVariant DomainListCellProtocol::data(const ValetListable &row, int role) const
{
    // Other roles get an invalid variant, before any work is spent on filling the cell.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    const auto cell = cellFor(row);
    QStringList lines;
    // The order decides what the display role shows, as that takes the first line that isn't
    // empty. The lock has no text, so its description comes first; a site's PHP cell gives its
    // button title, trimmed of the leading blank. A favourite's tool tip reads domain, favourite
    // mark, path.
    for (const auto &line : {cell.text.trimmed(), cell.description, cell.detail, cell.toolTip})
        if (!line.isEmpty())
            lines << line;
    // value(0) gives an empty string when there are no lines, as for a proxy in the PHP column.
    if (role == Qt::DisplayRole)
        return lines.value(0);
    return lines.join(role == Qt::ToolTipRole ? QStringLiteral("\n") : QStringLiteral(", "));
}

// The index must come from the list's own model: the cast gives null for another model, or for an
// invalid index, and callers then treat the cell as empty. The shared pointer keeps the row alive
// while the caller uses it.
std::shared_ptr<ValetListable> DomainListCellProtocol::rowAt(const QModelIndex &index)
{
    const auto *model = qobject_cast<const DomainListModel *>(index.model());
    return model ? model->row(index.row()) : nullptr;
}

void DomainListCellProtocol::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The row's look without content: alternating base, selection, focus.
    QStyleOptionViewItem background(option);
    // This also copies the model's text into the option, so the text can only be cleared
    // afterwards.
    initStyleOption(&background, index);
    // The model's words are for readers and tool tips; the cell draws its own.
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    styleOf(option)->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    const auto row = rowAt(index);
    // Without a row only the background is drawn.
    if (!row)
        return;
    // The view uses one painter for many cells, so the clip, font and pen set here must not carry
    // over to the next one.
    painter->save();
    // The version button takes its natural width, whatever the column's, and would otherwise run
    // into the next column.
    painter->setClipRect(option.rect);
    drawCell(painter, option, cellFor(*row));
    painter->restore();
}

void DomainListCellProtocol::drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QString &image,
                                       const QColor &tint, const QRect &within)
{
    // The fallback is the application's text colour, not the option's, so an image without a tint
    // looks the same on a selected row.
    const auto color = tint.isValid() ? tint : QApplication::palette().color(QPalette::WindowText);
    // The same few images in the same few colours fill every row: tint each once.
    const auto key = QStringLiteral("domainListCell %1 %2").arg(image).arg(color.rgba());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = ImageSet::tinted(image, color, imageSize);
        // Stored before the greying below, so the cache holds only the enabled look and a table
        // that is enabled again gets its colours back.
        QPixmapCache::insert(key, pixmap);
    }
    // A disabled table greys its images as a disabled label would.
    if (!option.state.testFlag(QStyle::State_Enabled))
        pixmap = styleOf(option)->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    // Centred by halving the spare room: in an area starting at 10 and 40 wide, the image starts
    // at 10 + (40 - 16) / 2 = 22. In an area narrower than the image the offset is negative, and
    // the image sticks out on both sides.
    painter->drawPixmap(
        QPoint(within.left() + (within.width() - imageSize) / 2, within.top() + (within.height() - imageSize) / 2),
        pixmap);
}

// Scales the point size, so 10 points become 8.5.
QFont DomainListCellProtocol::smallFont(const QFont &font)
{
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    return small;
}

QColor DomainListCellProtocol::textColor(const QStyleOptionViewItem &option)
{
    return option.palette.color(selected(option) ? QPalette::HighlightedText : QPalette::WindowText);
}

void DomainListCellProtocol::drawLines(QPainter *painter, const QStyleOptionViewItem &option, const QRect &area,
                                       const QFont &first, const QString &text, const QString &detail)
{
    // Derived from the row's font rather than from the first line's, so a bold first line doesn't
    // make the second bold.
    const auto second = smallFont(option.font);
    const QFontMetrics firstMetrics(first);
    const QFontMetrics secondMetrics(second);
    // The two lines share the height equally, as two labels in a column do.
    const QRect top(area.left(), area.top(), area.width(), area.height() / 2);
    // The lower line takes what integer halving leaves over. For an area from 2 with height 41,
    // the upper line covers 2 to 21 and the lower one 22 to 42, which is 21 high.
    const QRect bottom(area.left(), top.bottom() + 1, area.width(), area.bottom() - top.bottom());
    painter->setFont(first);
    painter->setPen(textColor(option));
    // The text is shortened with the metrics of the font it is drawn in; measured with another
    // font, the ellipsis would come too early or too late.
    painter->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                      firstMetrics.elidedText(text, Qt::ElideRight, top.width()));
    painter->setFont(second);
    painter->setPen(detailColor(option));
    painter->drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter,
                      secondMetrics.elidedText(detail, Qt::ElideRight, bottom.width()));
}

void DomainListImageCell::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                   const DomainListCell &cell) const
{
    drawImage(painter, option, cell.image, cell.tint, option.rect);
}

// ---- The lock ----

QString DomainListTLSCell::getCellIdentifier(const ValetListable &) const
{
    return QStringLiteral("domainListTLSCell");
}

DomainListCell DomainListTLSCell::populateCell(const ValetSite &site) const
{
    // The values follow the order of DomainListCell's fields: identifier, text, detail, image,
    // tint, tool tip, description. Several neighbours have the same type, so swapping fields in
    // the struct would still compile and silently mix them up. The other brace lists here depend
    // on that order too.
    return {{}, {}, {}, QStringLiteral("lock"), site.secured ? green() : red(), {}, lockState(site.secured)};
}

DomainListCell DomainListTLSCell::populateCell(const ValetProxy &proxy) const
{
    return {{}, {}, {}, QStringLiteral("lock"), proxy.secured ? green() : red(), {}, lockState(proxy.secured)};
}

QString DomainListTLSCell::lockState(bool secured)
{
    return localized(secured ? QStringLiteral("domain_list.cells.secured")
                             : QStringLiteral("domain_list.cells.not_secured"));
}

// ---- The name ----

QString DomainListNameCell::getCellIdentifier(const ValetListable &row) const
{
    // The identifier is how the favourite state reaches drawCell(), which sees the cell but not
    // the row.
    return row.getListableFavorited() ? favoritedIdentifier : QStringLiteral("domainListNameCell");
}

DomainListCell DomainListNameCell::populateCell(const ValetSite &site) const
{
    return {{},
            site.name + QLatin1Char('.') + site.tld,
            site.absolutePathRelative,
            {},
            {},
            {},
            favoriteMark(site.favorited)};
}

DomainListCell DomainListNameCell::populateCell(const ValetProxy &proxy) const
{
    return {{}, proxy.domain + QLatin1Char('.') + proxy.tld, proxy.target, {}, {}, {}, favoriteMark(proxy.favorited)};
}

QString DomainListNameCell::favoriteMark(bool favorited)
{
    return favorited ? localized(QStringLiteral("domain_list.cells.favorite")) : QString();
}

void DomainListNameCell::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const DomainListCell &cell) const
{
    // Six pixels are kept free at the sides and two above and below.
    auto area = option.rect.adjusted(spacing, 2, -spacing, -2);
    // The favourite's look: a star in the status colour before the name.
    if (cell.identifier == favoritedIdentifier) {
        drawImage(painter, option, QStringLiteral("IconDefault"), Palette::color(QStringLiteral("StatusColorYellow")),
                  QRect(area.left(), area.top(), imageSize, area.height()));
        // The lines of a favourite start 22 pixels further right: 16 for the star and 6 for the
        // gap.
        area.setLeft(area.left() + imageSize + spacing);
    }
    auto bold = option.font;
    bold.setBold(true);
    drawLines(painter, option, area, bold, cell.text, cell.detail);
}

// ---- The PHP version ----

DomainListPhpCell::DomainListPhpCell(QAbstractItemView *view)
    : DomainListCellProtocol(view), m_view(view), m_viewport(view->viewport())
{
    // Without tracking, a widget receives moves only while a mouse button is held, and the hand
    // cursor would not appear on hovering.
    view->setMouseTracking(true);
    // Mouse events over the cells go to the viewport, not to the view, so the filter belongs
    // there.
    m_viewport->installEventFilter(this);
}

QString DomainListPhpCell::getCellIdentifier(const ValetListable &) const
{
    return QStringLiteral("domainListPhpCell");
}

// Three outcomes for the image. An isolated site gets the isolation mark, green or red depending
// on whether the version fits. A site that isn't isolated gets a checkmark if it states a
// requirement and the version fits it. Otherwise there is no image, so on a site that isn't
// isolated a misfit shows no red mark.
DomainListCell DomainListPhpCell::populateCell(const ValetSite &site) const
{
    DomainListCell cell;
    cell.text = QStringLiteral(" PHP ") + servingPhpVersion(site);
    cell.tint = site.isCompatibleWithPreferredPhpVersion ? green() : red();
    if (site.isolatedPhpVersion) {
        cell.image = QStringLiteral("Isolated");
        cell.toolTip = localized(QStringLiteral("domain_list.tooltips.isolated"))
                           .arg(site.isolatedPhpVersion->versionNumber().shortText());
    } else if (site.preferredPhpVersion != QStringLiteral("???") && site.isCompatibleWithPreferredPhpVersion) {
        cell.image = QStringLiteral("Checkmark");
        cell.toolTip = localized(QStringLiteral("domain_list.tooltips.checkmark")).arg(site.preferredPhpVersion);
    }
    return cell;
}

DomainListCell DomainListPhpCell::populateCell(const ValetProxy &) const
{
    // The empty text stands for "no button": the rectangles come out empty and drawCell() draws
    // nothing.
    return {};
}

QString DomainListPhpCell::servingPhpVersion(const ValetSite &site)
{
    if (site.isolatedPhpVersion)
        return site.isolatedPhpVersion->versionNumber().shortText();
    // An installation can be present without a version, so both are tested before the version is
    // read.
    if (const auto install = PhpEnvironments::shared().currentInstall(); install && install->version())
        return install->version()->shortText();
    return QStringLiteral("???");
}

QList<VersionNumber> DomainListPhpCell::validPhpVersions(const ValetSite &site)
{
    const auto install = PhpEnvironments::shared().currentInstall();
    // Also what makes it valid to dereference the installation and its version further down.
    if (site.isolatedPhpVersion || !install || !install->version())
        return {};
    const auto available =
        PhpVersionNumberCollection::make(PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions()));
    QList<VersionNumber> valid;
    // Splitting at single bars also handles the double bar: "^7.4 || ^8.0" gives "^7.4 " and "
    // ^8.0", the empty piece between the bars is skipped, and trimming removes the blanks.
    for (const auto &piece : site.preferredPhpVersion.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        valid += available.matching(piece.trimmed(), false);
    const auto linked = *install->version();
    // Only major and minor are compared, so the patch number plays no part. If the pieces matched
    // 7.4, 8.1 and 8.2 and the linked version is 8.2, then 7.4 and 8.1 remain.
    valid.erase(std::remove_if(
                    valid.begin(), valid.end(),
                    [&](const VersionNumber &v) { return v.major() == linked.major() && v.minor() == linked.minor(); }),
                valid.end());
    return valid;
}

// The one source for the button's place: drawing, clicks, the hand cursor and the image beside it
// all start here, so a change moves them together. The width follows the title and the style, not
// the column.
QRect DomainListPhpCell::buttonRect(const QStyleOptionViewItem &option, const DomainListCell &cell) const
{
    if (cell.text.isEmpty())
        return {};
    // As large as a flat push button with that title would be.
    QStyleOptionButton button;
    button.text = cell.text;
    button.features = QStyleOptionButton::Flat;
    button.fontMetrics = QFontMetrics(option.font);
    const auto contents = button.fontMetrics.size(Qt::TextShowMnemonic, cell.text);
    button.rect = QRect(QPoint(), contents);
    // The style adds its own margins to the bare text size, so the button differs in size between
    // styles.
    const auto size = styleOf(option)->sizeFromContents(QStyle::CT_PushButton, &button, contents, option.widget);
    const auto area = option.rect.adjusted(4, 0, -4, 0);
    // Centred vertically: a button 24 high in a row 40 high starts 8 below the row's top.
    return QRect(QPoint(area.left(), area.top() + (area.height() - size.height()) / 2), size);
}

// Rebuilds, outside of painting, the parts of the option that the rectangles depend on. Rectangle,
// font and widget must match what the view passes when it draws, or the hit area would drift from
// the visible button. If the view is gone, a default option is returned.
QStyleOptionViewItem DomainListPhpCell::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    if (m_view) {
        // Sets the rectangle to the whole view's, so the cell's own has to be assigned after it.
        option.initFrom(m_view);
        option.rect = m_view->visualRect(index);
        option.font = m_view->font();
        option.widget = m_view;
    }
    return option;
}

QRect DomainListPhpCell::buttonRect(const QModelIndex &index) const
{
    const auto row = rowAt(index);
    return row ? buttonRect(optionFor(index), cellFor(*row)) : QRect();
}

QRect DomainListPhpCell::imageRect(const QModelIndex &index) const
{
    const auto row = rowAt(index);
    return row ? imageRect(optionFor(index), cellFor(*row)) : QRect();
}

QRect DomainListPhpCell::imageRect(const QStyleOptionViewItem &option, const DomainListCell &cell) const
{
    const auto button = buttonRect(option, cell);
    if (button.isEmpty() || cell.image.isEmpty())
        return {};
    // QRect::right() is the last pixel inside, hence the extra 1. A button at 4 with width 60 ends
    // at 63, and the image starts at 63 + 1 + 6 = 70.
    return QRect(button.right() + 1 + spacing, option.rect.top() + (option.rect.height() - imageSize) / 2, imageSize,
                 imageSize);
}

void DomainListPhpCell::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                 const DomainListCell &cell) const
{
    if (cell.text.isEmpty())
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option, cell);
    button.text = cell.text;
    button.features = QStyleOptionButton::Flat;
    // Only these two flags are passed on. The row's selected, focus and hover states describe the
    // cell and would otherwise change how the button is drawn.
    button.state = option.state & (QStyle::State_Enabled | QStyle::State_Active);
    button.direction = option.direction;
    button.fontMetrics = QFontMetrics(option.font);
    button.palette = option.palette;
    // The title would otherwise keep the normal button text colour on the highlight.
    if (selected(option))
        button.palette.setColor(QPalette::ButtonText, option.palette.color(QPalette::HighlightedText));
    // The style draws the title in the painter's current font, which has to be the one the button
    // was measured with.
    painter->setFont(option.font);
    styleOf(option)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    if (!cell.image.isEmpty())
        drawImage(painter, option, cell.image, cell.tint, imageRect(option, cell));
}

VersionPopoverView *DomainListPhpCell::pressedPhpVersion(const std::shared_ptr<ValetSite> &site, QWidget *view,
                                                         const QRect &anchor)
{
    if (!site)
        return nullptr;
    // The versions are worked out at each opening, so the popover reflects what is installed and
    // linked at that moment.
    auto *popover = new VersionPopoverView(site, validPhpVersions(*site), !Valet::shared().features().isEmpty(), view);
    popover->showUnder(view, anchor);
    return popover;
}

// Handles the release only. The matching press has already been noted by eventFilter(), which sees
// the viewport's events before the view does.
bool DomainListPhpCell::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A proxy's row fails this cast and is left to the view, as it has no version button.
    const auto site = std::dynamic_pointer_cast<ValetSite>(rowAt(index));
    if (mouse->button() != Qt::LeftButton || !site)
        return false;
    const auto button = buttonRect(option, cellFor(*site));
    // As with a button, the press and the release both land on it.
    const bool pressedHere = m_pressedButton == QPersistentModelIndex(index);
    // Forgotten before the test below can return, so one press leads to at most one popover, even
    // when the release misses the button.
    m_pressedButton = QPersistentModelIndex();
    if (!pressedHere || !button.contains(mouse->position().toPoint()))
        return false;
    // The button's rectangle is in viewport coordinates, so the viewport is passed as the widget
    // to anchor to.
    pressedPhpVersion(site, m_view ? m_view->viewport() : nullptr, button);
    return true;
}

bool DomainListPhpCell::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto row = rowAt(index);
    const auto cell = row ? cellFor(*row) : DomainListCell();
    // The event's position and the option's rectangle are both in viewport coordinates and can be
    // compared directly.
    if (event->type() == QEvent::ToolTip && !cell.toolTip.isEmpty() && imageRect(option, cell).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), cell.toolTip, view);
        return true;
    }
    // Removes a tip still showing from the image when the pointer now rests elsewhere in the cell.
    QToolTip::hideText();
    return false;
}

// Uses m_view without a test, so callers must check it first, as eventFilter() does.
QModelIndex DomainListPhpCell::buttonAt(const QPoint &position) const
{
    const auto index = m_view->indexAt(position);
    // The filter sees the pointer over the whole table, so cells drawn by another column's
    // delegate have to be ruled out before the rectangle is compared.
    return m_view->itemDelegateForIndex(index) == this && buttonRect(index).contains(position) ? index : QModelIndex();
}

// The pointing hand over the button, as over a button widget, and where a press began.
// The view is not reached for a Leave: the viewport is left also while the view is being
// destroyed (its children go first), when the view is no longer one.
bool DomainListPhpCell::eventFilter(QObject *watched, QEvent *event)
{
    if (m_viewport && watched == m_viewport.data()) {
        if (event->type() == QEvent::MouseButtonPress && m_view) {
            // A press away from any button stores an invalid index, which also wipes out an
            // earlier press that was never used up. The persistent index keeps pointing at the
            // same cell if rows move before the release.
            m_pressedButton = buttonAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseMove && m_view) {
            if (buttonAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid())
                m_viewport->setCursor(Qt::PointingHandCursor);
            else
                m_viewport->unsetCursor();
        } else if (event->type() == QEvent::Leave) {
            m_viewport->unsetCursor();
        }
    }
    // The event is passed on, so the view still selects rows and sends the release to
    // editorEvent().
    return DomainListCellProtocol::eventFilter(watched, event);
}

// ---- The kind ----

QString DomainListKindCell::getCellIdentifier(const ValetListable &) const
{
    return QStringLiteral("domainListKindCell");
}

DomainListCell DomainListKindCell::populateCell(const ValetSite &site) const
{
    QString image = site.aliasPath ? QStringLiteral("IconLinked") : QStringLiteral("IconParked");
    QString kind =
        site.aliasPath ? QStringLiteral("domain_list.cells.linked") : QStringLiteral("domain_list.cells.parked");
    // The default site overrides linked and parked, whichever it was, so this test comes last.
    // Image and words change together to keep the spoken kind in step with the picture.
    if (const auto config = Valet::shared().config(); config && config->defaultSite == site.absolutePath) {
        image = QStringLiteral("IconDefault");
        kind = QStringLiteral("domain_list.cells.default");
    }
    return {{}, {}, {}, image, tertiaryLabel(), {}, localized(kind)};
}

// A proxy's image keeps the text colour.
DomainListCell DomainListKindCell::populateCell(const ValetProxy &) const
{
    // The tint is left invalid, which drawImage() replaces with the text colour.
    return {{}, {}, {}, QStringLiteral("IconProxy"), {}, {}, localized(QStringLiteral("domain_list.cells.proxy"))};
}

// ---- The type ----

QString DomainListTypeCell::getCellIdentifier(const ValetListable &) const
{
    return QStringLiteral("domainListTypeCell");
}

DomainListCell DomainListTypeCell::populateCell(const ValetSite &site) const
{
    QString driver = site.driver.value_or(localized(QStringLiteral("driver.not_detected")));
    // The version is added only when the driver is Laravel and the framework is among the
    // dependencies: with "^10.0" recorded there, the line reads "Laravel (^10.0)". Without that
    // entry it stays "Laravel".
    if (site.driver == QStringLiteral("Laravel")
        && site.notableComposerDependencies.contains(QStringLiteral("laravel/framework")))
        driver = QStringLiteral("Laravel (")
            + site.notableComposerDependencies.value(QStringLiteral("laravel/framework")) + QLatin1Char(')');
    const auto version = site.preferredPhpVersion == QStringLiteral("???")
        ? QStringLiteral("PHP")
        : QStringLiteral("PHP ") + site.preferredPhpVersion;
    return {{}, driver, version, {}, {}, {}, {}};
}

DomainListCell DomainListTypeCell::populateCell(const ValetProxy &) const
{
    return {{}, QStringLiteral("Proxy"), QStringLiteral("Active"), {}, {}, {}, {}};
}

void DomainListTypeCell::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const DomainListCell &cell) const
{
    // The insets match those of the name column, so the two lines sit at the same height in both.
    drawLines(painter, option, option.rect.adjusted(spacing, 2, -spacing, -2), option.font, cell.text, cell.detail);
}
