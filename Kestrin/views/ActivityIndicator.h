#pragma once

#include <QTimer>
#include <QWidget>

// A spinning busy indicator. The overlay's one starts at once and turns until it is removed;
// the domain list starts and stops its own. Hidden while it does not turn.
class ActivityIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityIndicator(bool startAtOnce = true, QWidget *parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
