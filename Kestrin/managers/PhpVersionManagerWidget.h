#pragma once

#include <QWidget>

class BlockingOverlayView;
class PhpVersionManagerView;
class QVBoxLayout;

// The version manager's content: the header, the upgrade banner or the refresh row, and the
// list of formulae behind the busy overlay. Redrawn whenever the rows or the busy state change.
class PhpVersionManagerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PhpVersionManagerWidget(PhpVersionManagerView &view, QWidget *parent = nullptr);

    BlockingOverlayView *overlay() const { return m_overlay; }
    // The row widgets, in list order; each is named after its formula.
    QList<QWidget *> rowWidgets() const;

private:
    void rebuild();
    QWidget *makeRow(int position);

    PhpVersionManagerView &m_view;
    QWidget *m_actionRow = nullptr;
    QVBoxLayout *m_actionHolder;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    BlockingOverlayView *m_overlay;
};
