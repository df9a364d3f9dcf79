#include "domain-list/DomainListModel.h"

#include "domain-list/DomainListCells.h"

DomainListModel::DomainListModel(QStringList columnIdentifiers, QObject *parent)
    : QAbstractTableModel(parent), m_identifiers(std::move(columnIdentifiers)), m_titles(m_identifiers)
{}

void DomainListModel::setCells(const QList<DomainListCellProtocol *> &cells)
{
    m_cells.clear();
    for (auto *cell : cells)
        m_cells.append(cell);
}

void DomainListModel::reload(const QList<DomainRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void DomainListModel::replace(const DomainRow &current, const DomainRow &updated)
{
    const auto index = m_rows.indexOf(current);
    if (index < 0)
        return;
    m_rows[index] = updated;
    emit dataChanged(this->index(int(index), 0), this->index(int(index), columnCount() - 1));
}

DomainRow DomainListModel::row(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

int DomainListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DomainListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_identifiers.size());
}

QVariant DomainListModel::data(const QModelIndex &index, int role) const
{
    const auto shown = row(index.row());
    if (!index.isValid() || !shown || index.column() >= m_cells.size() || !m_cells.at(index.column()))
        return {};
    return m_cells.at(index.column())->data(*shown, role);
}

QVariant DomainListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_identifiers.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titles.at(section);
    if (role == Qt::UserRole)
        return m_identifiers.at(section);
    return {};
}

bool DomainListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size()
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
