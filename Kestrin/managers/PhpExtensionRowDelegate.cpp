/*
 * Paints an extension row with its icon, name, dependency badges, status line and a button that is
 * drawn rather than being a widget, and turns mouse events on that button into buttonClicked.
 * Painting and hit testing share buttonRect(), so the area that reacts is the area drawn. The
 * row's values come from the model by position, and m_pressed carries the held button from the
 * mouse event to the next paint. sizeHint() must use the same fonts and gaps as paint(), or the
 * lines no longer fit.
 */
#include "managers/PhpExtensionRowDelegate.h"

#include "foundation/StringExtension.h"
#include "managers/ManagerWidgets.h"
#include "managers/PhpExtensionListModel.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <algorithm>

namespace {

// The row's frame inside the list, and its content inside the frame.
constexpr int listMargin = 4;
constexpr int padding = 8;
constexpr int iconWidth = 36;
constexpr int iconHeight = 24;
constexpr int iconSize = 22;
constexpr int spacing = 7;
constexpr int lineSpacing = 5;

QFont sized(const QFont &base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QColor orange()
{
    return Palette::isDark() ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x6a, 0x00);
}

QString buttonText(const PhpExtensionManagerView::Row &row)
{
    return localized(row.showsUninstall ? QStringLiteral("phpman.buttons.uninstall")
                                        : QStringLiteral("phpman.buttons.install"));
}

// Used for measuring as well as painting, so both work with the same text and font.
QStyleOptionButton buttonOption(const PhpExtensionManagerView::Row &row, const QWidget *widget)
{
    QStyleOptionButton option;
    option.initFrom(widget);
    option.text = buttonText(row);
    // Replaces the state that initFrom() took from the list, so the list's own focus or hover does
    // not show on the buttons.
    option.state = QStyle::State_Raised | (row.buttonEnabled ? QStyle::State_Enabled : QStyle::State_None);
    // The list's palette has a transparent base colour, so the button starts from the
    // application's palette instead.
    option.palette = QApplication::palette();
    if (!row.buttonEnabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    if (row.showsUninstall && row.buttonEnabled)
        option.palette.setColor(QPalette::ButtonText, Palette::color(QStringLiteral("StatusColorRed")));
    return option;
}

// The side margins add up to 12 and the top and bottom ones are 8: a row 400 wide starting at 0
// has content from 12 to 387.
QRect content(const QRect &row)
{
    return row.adjusted(listMargin + padding, padding, -listMargin - padding, -padding);
}

} // namespace

PhpExtensionRowDelegate::PhpExtensionRowDelegate(const PhpExtensionListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

QRect PhpExtensionRowDelegate::buttonRect(const QRect &row, int position, const QWidget *widget) const
{
    auto option = buttonOption(m_model.row(position), widget);
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, option.text);
    // The style adds its own frame and margins to the text size. The width is at least 80, so
    // short labels do not give tiny buttons; the height is left to the style.
    const QSize size = style->sizeFromContents(QStyle::CT_PushButton, &option, text, widget).expandedTo(QSize(80, 0));
    const QRect inside = content(row);
    // QRect::right() is the last pixel inside, hence the + 1: with the content ending at 387 and a
    // width of 80, the button covers 308 to 387.
    return QRect(QPoint(inside.right() - size.width() + 1, inside.center().y() - size.height() / 2), size);
}

void PhpExtensionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto &row = m_model.row(index.row());
    const QWidget *widget = option.widget;
    // The painter is shared with the other rows, so the font, pen, and translation set below must
    // be undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect frame = option.rect.adjusted(listMargin, 0, -listMargin, 0);
    if (row.highlighted) {
        QColor accent = QApplication::palette().color(QPalette::Highlight);
        accent.setAlphaF(0.3);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(frame), 8, 8);
        painter->fillPath(rounded, accent);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(widget);
        focus.rect = frame.adjusted(1, 1, -1, -1);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }

    const QRect inside = content(option.rect);
    const QRect icon(inside.left(), inside.center().y() - iconHeight / 2, iconWidth, iconHeight);
    const QColor tint =
        row.tint == QLatin1String("gray") ? ManagerWidgets::gray() : Palette::color(QStringLiteral("StatusColorBlue"));
    const QPixmap image = ImageSet::tinted(row.icon, tint, iconSize);
    // The size in device independent units keeps the image in place on dense screens: a pixmap 44
    // pixels wide at a ratio of 2 counts as 22. It is then centred in the icon box, whatever its
    // shape.
    const QSize imageSize = image.deviceIndependentSize().toSize();
    painter->drawPixmap(
        QRect(QPoint(icon.center().x() - imageSize.width() / 2, icon.center().y() - imageSize.height() / 2), imageSize),
        image);

    const QRect button = buttonRect(option.rect, index.row(), widget);
    auto buttonStyle = buttonOption(row, widget);
    buttonStyle.rect = button;
    // Raised has to be removed as sunken is added, since the two states contradict each other.
    if (m_pressed == index.row())
        buttonStyle.state = (buttonStyle.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    widget->style()->drawControl(QStyle::CE_PushButton, &buttonStyle, painter, widget);

    // The name line: the name, then "depends on" and a badge per dependency.
    const QFont base = option.font;
    const QFont nameFont = sized(base, 13, true);
    const QFontMetrics nameMetrics(nameFont);
    // The text runs between the icon and the button. In a row 400 wide starting at 0 the icon
    // covers 12 to 47, so the text starts at 55; a button starting at 308 ends it at 301.
    const int left = icon.right() + 1 + spacing;
    const int right = button.left() - spacing;
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    int x = left;
    const int nameHeight = nameMetrics.height();
    painter->setFont(nameFont);
    painter->setPen(text);
    const QString name = nameMetrics.elidedText(row.name, Qt::ElideRight, right - x);
    painter->drawText(QRect(x, inside.top(), right - x, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Advances by the width of the elided name, not the full one. A name that fills the line
    // pushes x past `right`, and the dependencies are then skipped.
    x += nameMetrics.horizontalAdvance(name) + 6;
    if (!row.dependencies.isEmpty() && x < right) {
        const QFont smallFont = sized(base, 10);
        painter->setFont(smallFont);
        const QString dependsOn = localized(QStringLiteral("phpextman.list.depends_on"));
        painter->drawText(QRect(x, inside.top(), right - x, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, dependsOn);
        x += QFontMetrics(smallFont).horizontalAdvance(dependsOn) + 6;
        const QFont badgeFont = sized(base, 9);
        const QFontMetrics badgeMetrics(badgeFont);
        painter->setFont(badgeFont);
        for (const auto &dependency : row.dependencies) {
            // The badge is 10 wider and 2 higher than its text and centred on the name line: text
            // 40 wide gives a badge of 50.
            const QRect badge(x, inside.top() + (nameHeight - badgeMetrics.height() - 2) / 2,
                              badgeMetrics.horizontalAdvance(dependency) + 10, badgeMetrics.height() + 2);
            // The first badge that does not fit ends the line, so the ones after it are not drawn
            // even if they are shorter.
            if (badge.right() > right)
                break;
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(badge), 6, 6);
            painter->fillPath(rounded, Palette::appColor());
            painter->setPen(Qt::white);
            painter->drawText(badge, Qt::AlignCenter, dependency);
            x = badge.right() + 1 + 6;
        }
    }

    // The status line; a translation may mark words up, so it is read as Markdown.
    const QFont statusFont = sized(base, 11);
    const QColor statusColor = row.statusColor == QLatin1String("orange") ? orange() : ManagerWidgets::gray();
    const int statusTop = inside.top() + nameHeight + lineSpacing;
    // A text document is built only for lines that contain a mark; the others take the plain path
    // below, which can also elide them.
    if (row.statusLine.contains(QLatin1Char('*')) || row.statusLine.contains(QLatin1Char('`'))) {
        QTextDocument document;
        document.setDefaultFont(statusFont);
        document.setDocumentMargin(0);
        document.setMarkdown(row.statusLine);
        document.setTextWidth(right - left);
        // The document draws from its own origin, so the painter is moved to the line's corner;
        // restore() moves it back.
        painter->translate(left, statusTop);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, statusColor);
        // Text too long for the width wraps in the document, and the clip, one line high, hides
        // what wrapped.
        context.clip = QRectF(0, 0, right - left, QFontMetrics(statusFont).height());
        document.documentLayout()->draw(painter, context);
    } else {
        painter->setFont(statusFont);
        painter->setPen(statusColor);
        const QFontMetrics statusMetrics(statusFont);
        painter->drawText(QRect(left, statusTop, right - left, statusMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          statusMetrics.elidedText(row.statusLine, Qt::ElideRight, right - left));
    }
    painter->restore();
}

QSize PhpExtensionRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Depends on the font alone, not on the row, as the list's uniform sizes require. With line
    // heights of 16 and 14 the text takes 35, more than the icon's 24, and the row is 51 high.
    const int lines = QFontMetrics(sized(option.font, 13, true)).height() + lineSpacing
        + QFontMetrics(sized(option.font, 11)).height();
    return QSize(option.rect.width(), 2 * padding + std::max(lines, iconHeight));
}

bool PhpExtensionRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (press || event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button on an enabled row button counts, measured with the same rectangle
        // that paint() uses.
        const bool onButton = mouse->button() == Qt::LeftButton && m_model.row(index.row()).buttonEnabled
            && buttonRect(option.rect, index.row(), option.widget).contains(mouse->position().toPoint());
        // A button acts as a button does: drawn pressed while held, clicked when let go on it.
        const int pressed = m_pressed;
        // The earlier value is kept first, because the release overwrites it and still has to
        // compare. A press on row 3 stores 3; letting go on row 3 clicks, while letting go on row
        // 5 or beside the button only resets it to -1.
        m_pressed = press && onButton ? index.row() : -1;
        // The whole viewport is repainted, since the row that loses its pressed look may not be
        // the one under the mouse.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            view->viewport()->update();
        if (!press && onButton && pressed == index.row())
            emit buttonClicked(index.row());
        // Events on the button stop here; those elsewhere in the row get the default handling.
        if (onButton)
            return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
