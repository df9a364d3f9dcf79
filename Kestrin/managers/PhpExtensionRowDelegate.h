#pragma once

#include <QStyledItemDelegate>

class PhpExtensionListModel;

// Paints a row of the extension manager's list as the extension's icon, its name with the
// extensions it depends on, its status line and its install or uninstall button, and tells of a
// click on an enabled button. Rows are painted only while on screen; nothing is made per row.
class PhpExtensionRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PhpExtensionRowDelegate(const PhpExtensionListModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the button of the row at `row` (the row's whole rectangle) is drawn.
    QRect buttonRect(const QRect &row, int position, const QWidget *widget) const;

signals:
    void buttonClicked(int position);

private:
    const PhpExtensionListModel &m_model;
    // The row whose button the mouse holds down; -1 for none.
    int m_pressed = -1;
};
