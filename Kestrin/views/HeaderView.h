#pragma once

#include <QLabel>
#include <QWidget>

class QWidgetAction;

// The upper-case section title of a menu.
class HeaderView : public QWidget
{
    Q_OBJECT

public:
    // `text` is already localized; it is shown in capitals.
    explicit HeaderView(const QString &text, QWidget *parent = nullptr);

    QString shownText() const { return m_label->text(); }

    // A menu entry, 24 high and as wide as the menu, that shows the header.
    static QWidgetAction *menuItem(const QString &text, QObject *parent = nullptr);

private:
    QLabel *m_label;
};

// The small caption above each value of the limits widget; shown as given.
class SectionHeaderView : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeaderView(const QString &text, QWidget *parent = nullptr);

    QString shownText() const { return m_label->text(); }
    // Where the text sits in the view's width; left by default.
    void setAlignment(Qt::Alignment alignment) { m_label->setAlignment(alignment); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitText();

    QLabel *m_label;
    int m_fullSize;
};
