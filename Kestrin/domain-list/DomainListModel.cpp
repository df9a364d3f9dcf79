#include "domain-list/DomainListModel.h"

#include "domain-list/DomainListCells.h"

#include <algorithm>
#include <optional>
#include <utility>

DomainListModel::DomainListModel(QStringList columnIdentifiers, QObject *parent)
    : QAbstractTableModel(parent), m_identifiers(std::move(columnIdentifiers)), m_titles(m_identifiers)
{}

void DomainListModel::setCells(const QList<DomainListCellProtocol *> &cells)
{
    m_cells.clear();
    for (auto *cell : cells)
        m_cells.append(cell);
}

namespace {

// A run of rows: the first and how many.
using Run = std::pair<qsizetype, qsizetype>;

// Past this many runs one reset costs the view less than telling it of each.
constexpr qsizetype mostRuns = 32;

// The runs of `all` that are not in `some`, when `some` is `all` without them (in the same order);
// none otherwise, or when they are more than mostRuns.
std::optional<QList<Run>> runsMissing(const QList<DomainRow> &all, const QList<DomainRow> &some)
{
    if (some.size() > all.size())
        return std::nullopt;
    QList<Run> runs;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (kept < some.size() && all.at(i) == some.at(kept)) {
            ++kept;
            continue;
        }
        if (!runs.isEmpty() && runs.last().first + runs.last().second == i)
            ++runs.last().second;
        else if (runs.size() == mostRuns)
            return std::nullopt;
        else
            runs.append({i, 1});
    }
    if (kept < some.size())
        return std::nullopt;
    return runs;
}

} // namespace

void DomainListModel::reload(const QList<DomainRow> &rows)
{
    if (rows == m_rows) {
        m_rows = rows;
        return;
    }
    if (const auto removed = runsMissing(m_rows, rows)) {
        // From the last run back, so that each run's place is still where it was.
        for (auto run = removed->crbegin(); run != removed->crend(); ++run) {
            beginRemoveRows({}, int(run->first), int(run->first + run->second - 1));
            m_rows.remove(run->first, run->second);
            endRemoveRows();
        }
    } else if (const auto inserted = runsMissing(rows, m_rows)) {
        // From the first run on: the rows before each run are in place when it comes.
        for (const auto &[first, count] : *inserted) {
            beginInsertRows({}, int(first), int(first + count - 1));
            m_rows.insert(first, count, nullptr);
            std::copy(rows.cbegin() + first, rows.cbegin() + first + count, m_rows.begin() + first);
            endInsertRows();
        }
    } else {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // The same rows by now: the list itself is shared with the caller's.
    m_rows = rows;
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
