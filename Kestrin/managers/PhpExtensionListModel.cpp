#include "managers/PhpExtensionListModel.h"

void PhpExtensionListModel::setRows(QList<BrewPhpExtension> extensions, QList<PhpExtensionManagerView::Row> rows)
{
    beginResetModel();
    m_extensions = std::move(extensions);
    m_rows = std::move(rows);
    endResetModel();
}

int PhpExtensionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PhpExtensionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    return m_rows.at(index.row()).name;
}

QModelIndex PhpExtensionListModel::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return index(int(i));
    }
    return {};
}
