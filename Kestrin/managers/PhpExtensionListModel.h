#pragma once

#include "managers/PhpExtensionManagerView.h"

#include <QAbstractListModel>

// The extension manager's list: one row per extension shown, with what its row shows. The view
// paints only the rows on screen, so a tap of hundreds of extensions costs one pass to load.
class PhpExtensionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every row; `rows` is what `extensions` show, in the same order.
    void setRows(QList<BrewPhpExtension> extensions, QList<PhpExtensionManagerView::Row> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    // The extension's name for the display role; its state and what its button does as the
    // tool tip, and all three as the accessible text: screen readers read the model, not the paint.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const BrewPhpExtension &extension(int position) const { return m_extensions.at(position); }
    const PhpExtensionManagerView::Row &row(int position) const { return m_rows.at(position); }
    // The row of the extension named `name`; an invalid index when none is shown.
    QModelIndex indexOf(const QString &name) const;

private:
    QList<BrewPhpExtension> m_extensions;
    QList<PhpExtensionManagerView::Row> m_rows;
};
