#pragma once

#include "foundation/VersionNumber.h"

#include <QColor>
#include <QFrame>
#include <QList>

#include <memory>

class QLabel;
class QPushButton;
class ValetSite;

// An icon and a message in one colour: a line of the requirement popover.
class DisclaimerView : public QWidget
{
    Q_OBJECT

public:
    DisclaimerView(const QString &iconName, const QString &message, const QColor &color, QWidget *parent = nullptr);

    const QString iconName;
    const QString message;
    const QColor color;
};

// The popover of a site's PHP requirement: what the site asks for and where that comes from,
// whether the serving version fits, and a button per installed version that would, which
// isolates the site to it (with isolation) or switches the linked PHP to it. Transient: a
// click outside or Escape closes it, and so does each button.
class VersionPopoverView : public QFrame
{
    Q_OBJECT

public:
    VersionPopoverView(std::shared_ptr<ValetSite> site, QList<VersionNumber> validPhpVersions,
                       bool prefersIsolationSuggestions, QWidget *parent = nullptr);

    // Shows the popover below `anchor`, a rectangle of `widget`, within its screen.
    void showUnder(QWidget *widget, const QRect &anchor);

    QString title() const;
    QString description() const;
    // The status line; none when versions are suggested.
    DisclaimerView *statusLine() const { return m_status; }
    // One per suggested version, in order.
    QList<QPushButton *> buttons() const { return m_buttons; }
    // The column of each suggestion button in the grid of three.
    int columnOf(QPushButton *button) const;
    int rowOf(QPushButton *button) const;

    const std::shared_ptr<ValetSite> site;
    const QList<VersionNumber> validPhpVersions;
    const bool prefersIsolationSuggestions;

private:
    void pressed(const VersionNumber &version);

    QLabel *m_title;
    QLabel *m_description;
    DisclaimerView *m_status = nullptr;
    QList<QPushButton *> m_buttons;
    class QGridLayout *m_grid = nullptr;
};
