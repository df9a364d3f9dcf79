#pragma once

#include <QWidget>

class BlockingOverlayView;
class PhpExtensionManagerView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class PhpExtensionListModel;
class PhpExtensionRowDelegate;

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
    // The list and its rows, one per extension shown.
    QListView *list() const { return m_list; }
    PhpExtensionListModel *rows() const { return m_model; }
    PhpExtensionRowDelegate *rowDelegate() const { return m_delegate; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void fillPicker();
    // What the button of the row at `position` does: install, or ask before a removal.
    void pressButton(int position);
    void scrollTo(const QString &name, bool toTop);

    PhpExtensionManagerView &m_view;
    QComboBox *m_picker;
    QLineEdit *m_search;
    QLabel *m_count;
    QLabel *m_noMatch;
    PhpExtensionListModel *m_model;
    PhpExtensionRowDelegate *m_delegate;
    QListView *m_list;
    BlockingOverlayView *m_overlay;
};
