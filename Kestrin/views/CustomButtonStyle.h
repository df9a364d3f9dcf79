#pragma once

#include <QPushButton>

// The filled blue button of the empty states and the PHP version manager: white label (after
// its image, when it has one), padded by 4 and 8, on "StatusColorBlue" with rounded corners of 8.
class CustomButtonStyle : public QPushButton
{
    Q_OBJECT

public:
    explicit CustomButtonStyle(const QString &title, QWidget *parent = nullptr);

    // 0.4 while pressed (even when disabled), else 1.0 when enabled and 0.2 when not.
    static double opacity(bool pressed, bool enabled);
    double currentOpacity() const { return opacity(isDown(), isEnabled()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The image is as tall as a line of the label.
    int imageSize() const;
};
