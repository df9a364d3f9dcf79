/*
 * Serves display texts for a list view from two parallel lists that are replaced together, so one
 * position means the same extension in both. The row values arrive already worded; only the
 * sentence about the button is built here, for the tool tip and the accessible text.
 */
#include "managers/PhpExtensionListModel.h"

#include "foundation/StringExtension.h"

namespace {

// What the row's button does, or that it does nothing now.
QString buttonAction(const PhpExtensionManagerView::Row &row)
{
    // A disabled button is still named after the action it stands for, placed into the
    // "unavailable" sentence.
    if (!row.buttonEnabled)
        return localized(QStringLiteral("phpextman.list.button.unavailable"))
            .arg(localized(row.showsUninstall ? QStringLiteral("phpman.buttons.uninstall")
                                              : QStringLiteral("phpman.buttons.install")));
    return localized(row.showsUninstall ? QStringLiteral("phpextman.list.button.uninstall")
                                        : QStringLiteral("phpextman.list.button.install"));
}

} // namespace

void PhpExtensionListModel::setRows(QList<BrewPhpExtension> extensions, QList<PhpExtensionManagerView::Row> rows)
{
    // Both lists change inside one reset, so an attached view is never told of new rows while one
    // list is still old.
    beginResetModel();
    m_extensions = std::move(extensions);
    m_rows = std::move(rows);
    endResetModel();
}

int PhpExtensionListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PhpExtensionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const auto &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::ToolTipRole:
        return row.statusLine + QLatin1Char('\n') + buttonAction(row);
    case Qt::AccessibleTextRole:
        return row.name + QStringLiteral(". ") + row.statusLine + QLatin1Char(' ') + buttonAction(row);
    default:
        return {};
    }
}

QModelIndex PhpExtensionListModel::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return index(int(i));
    }
    return {};
}
