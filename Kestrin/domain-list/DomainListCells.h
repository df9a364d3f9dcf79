#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QAbstractItemView;
class ValetListable;
class ValetProxy;
class ValetSite;
class VersionNumber;
class VersionPopoverView;

// What one cell of the domain list shows. The column's cell class fills it from the row when
// the table draws the row (so only for the rows in view) and draws it.
struct DomainListCell
{
    // The identifier of the cell's look; the favourite name cell has its own.
    QString identifier;
    // The first line; in the PHP column the version button's title, empty when it is hidden.
    QString text;
    // The second line.
    QString detail;
    // The image's name; empty when the image is hidden.
    QString image;
    // The image's colour; invalid for the text colour.
    QColor tint;
    // The image's tool tip.
    QString toolTip;
    // What the image or the look says, in words: the lock's state, the kind, the favourite.
    QString description;
};

// What the domain list's table asks of the cell class of each column: the cell of a row, filled
// from its site or its proxy, and its drawing. One delegate draws every cell of its column.
class DomainListCellProtocol : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    virtual QString getCellIdentifier(const ValetListable &row) const = 0;
    virtual DomainListCell populateCell(const ValetSite &site) const = 0;
    virtual DomainListCell populateCell(const ValetProxy &proxy) const = 0;

    // The cell of a site or a proxy, with its identifier; an empty cell for another row.
    DomainListCell cellFor(const ValetListable &row) const;
    // What the cell shows, in words, for the display, tool tip and accessible text roles: the
    // first line alone, every line of it, and every line run together. Nothing for other roles.
    QVariant data(const ValetListable &row, int role) const;

    // The row's background and selection as the table draws them, then the cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    virtual void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const DomainListCell &cell) const = 0;

    // The row shown at `index` of the list's model; none elsewhere.
    static std::shared_ptr<ValetListable> rowAt(const QModelIndex &index);
    // An image, 16 points square, centred in `within`.
    static void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QString &image,
                          const QColor &tint, const QRect &within);
    // Two lines, one above the other, each in half of `area`.
    static void drawLines(QPainter *painter, const QStyleOptionViewItem &option, const QRect &area, const QFont &first,
                          const QString &text, const QString &detail);
    // The font of second lines: smaller than the table's.
    static QFont smallFont(const QFont &font);
    // The colour of text on the row: the highlight's on a selected row.
    static QColor textColor(const QStyleOptionViewItem &option);

    static constexpr int imageSize = 16;
};

// A cell that is one image, centred.
class DomainListImageCell : public DomainListCellProtocol
{
    Q_OBJECT

public:
    using DomainListCellProtocol::DomainListCellProtocol;

protected:
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const DomainListCell &cell) const override;
};

// The lock, green when the row is secured and red when it is not.
class DomainListTLSCell : public DomainListImageCell
{
    Q_OBJECT

public:
    using DomainListImageCell::DomainListImageCell;
    QString getCellIdentifier(const ValetListable &row) const override;
    DomainListCell populateCell(const ValetSite &site) const override;
    DomainListCell populateCell(const ValetProxy &proxy) const override;

private:
    static QString lockState(bool secured);
};

// The domain with its top-level domain, and the folder or target below it.
class DomainListNameCell : public DomainListCellProtocol
{
    Q_OBJECT

public:
    using DomainListCellProtocol::DomainListCellProtocol;
    QString getCellIdentifier(const ValetListable &row) const override;
    DomainListCell populateCell(const ValetSite &site) const override;
    DomainListCell populateCell(const ValetProxy &proxy) const override;

protected:
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const DomainListCell &cell) const override;

private:
    // What the favourite's star says; empty for a row that is not one.
    static QString favoriteMark(bool favorited);
};

// The version that serves a site, as a button that opens the requirement popover, and whether
// it fits the site's requirement. Empty for a proxy.
class DomainListPhpCell : public DomainListCellProtocol
{
    Q_OBJECT

public:
    // Watches the pointer over `view` to show the button's hand cursor.
    explicit DomainListPhpCell(QAbstractItemView *view);
    QString getCellIdentifier(const ValetListable &row) const override;
    DomainListCell populateCell(const ValetSite &site) const override;
    DomainListCell populateCell(const ValetProxy &proxy) const override;

    // Where the version button of `cell` lies in a cell drawn at `option`'s rectangle; empty
    // when the cell has no button.
    QRect buttonRect(const QStyleOptionViewItem &option, const DomainListCell &cell) const;
    // The same for the cell at `index` of the view.
    QRect buttonRect(const QModelIndex &index) const;
    // Where the image beside the button lies in the cell at `index`; empty when it is hidden.
    QRect imageRect(const QModelIndex &index) const;

    // Opens the popover of the site's requirement under `anchor` (in `view`'s coordinates);
    // none without a site.
    static VersionPopoverView *pressedPhpVersion(const std::shared_ptr<ValetSite> &site, QWidget *view,
                                                 const QRect &anchor);

    // The version that serves the site as major.minor: its isolated one, else the linked one,
    // else "???".
    static QString servingPhpVersion(const ValetSite &site);

    // The installed versions that satisfy a site's requirement, once per alternative they
    // satisfy, without the linked one; none for an isolated site or while no PHP is linked.
    static QList<VersionNumber> validPhpVersions(const ValetSite &site);

    // A click that ends on the version button opens the popover.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The image's tool tip, over the image only.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const DomainListCell &cell) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the image lies beside the button.
    QRect imageRect(const QStyleOptionViewItem &option, const DomainListCell &cell) const;
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;
    // The cell of the view whose button is at `position` (viewport coordinates); none elsewhere.
    QModelIndex buttonAt(const QPoint &position) const;

    QPointer<QAbstractItemView> m_view;
    // The view's viewport, whose pointer events the cell watches.
    QPointer<QWidget> m_viewport;
    // The cell whose button the last press was on.
    QPersistentModelIndex m_pressedButton;
};

// Linked, parked, default or proxy.
class DomainListKindCell : public DomainListImageCell
{
    Q_OBJECT

public:
    using DomainListImageCell::DomainListImageCell;
    QString getCellIdentifier(const ValetListable &row) const override;
    DomainListCell populateCell(const ValetSite &site) const override;
    DomainListCell populateCell(const ValetProxy &proxy) const override;
};

// The framework and the PHP requirement.
class DomainListTypeCell : public DomainListCellProtocol
{
    Q_OBJECT

public:
    using DomainListCellProtocol::DomainListCellProtocol;
    QString getCellIdentifier(const ValetListable &row) const override;
    DomainListCell populateCell(const ValetSite &site) const override;
    DomainListCell populateCell(const ValetProxy &proxy) const override;

protected:
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const DomainListCell &cell) const override;
};
