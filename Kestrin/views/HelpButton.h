#pragma once

#include <QAbstractButton>

#include <functional>

// The small round "?" button of the services widget's status line. Tab reaches it like any
// button; a click leaves the focus where it was.
class HelpButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HelpButton(std::function<void()> action, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
