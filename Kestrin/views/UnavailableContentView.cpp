/*
 * Stacks an icon, two texts and an optional button in one column, all built in the constructor; a
 * click on the button runs the stored action.
 */
#include "views/UnavailableContentView.h"

#include "views/CustomButtonStyle.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

UnavailableContentView::UnavailableContentView(const QString &title, const QString &description, const QString &icon,
                                               const std::optional<QString> &button, std::function<void()> action,
                                               QWidget *parent)
    : QWidget(parent)
{
    m_icon = new QLabel(this);
    m_icon->setPixmap(ImageSet::tinted(icon, Palette::appColor(), 48));
    m_icon->setFixedSize(48, 48);

    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    auto font = m_title->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_title->setFont(font);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);

    m_description = new QLabel(description, this);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setForegroundRole(QPalette::PlaceholderText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(15);
    // This stretch and the equal one at the end hold the block in the middle of the height.
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    // Decided by whether a title was passed, not by its length; with nullopt m_button stays null.
    if (button) {
        m_button = new CustomButtonStyle(*button, this);
        // The lambda takes the action over, so the parameter must not be used after this.
        connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    // Less the two side margins of 30, this leaves the texts at most 340 wide before they wrap.
    setMaximumWidth(400);
}
