#pragma once

#include <QWidget>

class PhpDoctorView;
class QVBoxLayout;
class QPushButton;

// The diagnostics window's content: the header, the refresh row, and one card per warning,
// each followed by a divider, or the all-clear panel when there are none.
class PhpDoctorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PhpDoctorWidget(PhpDoctorView &view, QWidget *parent = nullptr);

    // The cards, dividers or all-clear panel, in order.
    QList<QWidget *> listItems() const;
    QPushButton *refreshButton() const { return m_refresh; }

private:
    void rebuild();

    PhpDoctorView &m_view;
    QVBoxLayout *m_items;
    QPushButton *m_refresh;
};
