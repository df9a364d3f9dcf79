#pragma once

#include "domain-list/DomainListSearch.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class DomainListCellProtocol;

// The rows of the domain list's table as Qt's views read them: one row per site or proxy, one
// column per cell class. It holds the rows the table shows since its last redraw; the cells are
// filled from a row only when the view draws it.
class DomainListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The columns' identifiers; each title starts as its identifier.
    explicit DomainListModel(QStringList columnIdentifiers, QObject *parent = nullptr);

    // The cell class of each column, in column order, which says what a cell shows in words.
    void setCells(const QList<DomainListCellProtocol *> &cells);

    // The table's redraw: `rows` become the rows shown. Rows that only drop out of the shown ones
    // or come back among them, in their order, as a keystroke in the search field leaves them, are
    // reported as the ranges removed or inserted, and rows that did not change as nothing, so that
    // the view keeps its selection and its current row and redraws only for a change; any other
    // change is a reset.
    void reload(const QList<DomainRow> &rows);
    // `updated` is shown where `current` is; nothing when `current` is not shown.
    void replace(const DomainRow &current, const DomainRow &updated);
    // The row shown at `row`; none outside the rows.
    DomainRow row(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // What the cell shows, in words, as its column's cell class says: for screen readers,
    // type-ahead search, copy and tool tips. The cell classes draw the cells themselves.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A column's title, and as the user role its identifier.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

private:
    const QStringList m_identifiers;
    QStringList m_titles;
    QList<QPointer<DomainListCellProtocol>> m_cells;
    QList<DomainRow> m_rows;
};
