#pragma once

#include "managers/PhpExtensionManagerView.h"

#include <QWidget>

class BlockingOverlayView;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The extension manager's content: the header, the bar with the count and the version picker,
// the search field and the list of extensions behind the busy overlay.
class PhpExtensionManagerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PhpExtensionManagerWidget(PhpExtensionManagerView &view, QWidget *parent = nullptr);

    QComboBox *versionPicker() const { return m_picker; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    // Shown, with its wording, only while a search matches none of the version's extensions.
    QLabel *noMatchLabel() const { return m_noMatch; }
    BlockingOverlayView *overlay() const { return m_overlay; }
    // The row widgets in list order, each named after its extension.
    QList<QWidget *> rowWidgets() const;
    QWidget *rowWidget(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void fillPicker();
    QWidget *makeRow(const BrewPhpExtension &extension, const PhpExtensionManagerView::Row &row);
    void scrollTo(const QString &name, bool toTop);

    PhpExtensionManagerView &m_view;
    QComboBox *m_picker;
    QLineEdit *m_search;
    QLabel *m_count;
    QLabel *m_noMatch;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    BlockingOverlayView *m_overlay;
};
