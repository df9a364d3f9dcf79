#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class CustomButtonStyle;

// The empty-state panel: an icon in the application colour, a title, a dimmed description and,
// when a button title is given, a button that runs `action` (nothing without one).
class UnavailableContentView : public QWidget
{
    Q_OBJECT

public:
    UnavailableContentView(const QString &title, const QString &description, const QString &icon,
                           const std::optional<QString> &button = std::nullopt, std::function<void()> action = {},
                           QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *descriptionLabel() const { return m_description; }
    // None without a button title.
    CustomButtonStyle *button() const { return m_button; }

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_description;
    CustomButtonStyle *m_button = nullptr;
};
