#pragma once

#include "views/KSWindowController.h"

#include <QList>
#include <QString>

class GenericPreferenceVC;
class QKeyEvent;
class QTabWidget;

// The preferences window: four tabbed panes of rows, each row bound to one setting. There is
// one per run, kept in App from its first showing; the panes are built then and kept.
class PreferencesWindowController : public KSWindowController
{
    Q_OBJECT

public:
    struct PrefTabView
    {
        GenericPreferenceVC *viewController;
        QString label;
        QString icon;
    };

    // Makes the window on the first call (placed near the top-right corner), then shows it and
    // brings it to the front.
    static void show();
    static void create();

    QString windowName() const override { return QStringLiteral("Preferences"); }

    // The four panes in tab order, built on first use.
    const QList<PrefTabView> &tabVCs();
    QTabWidget *tabView() const { return m_tabs; }
    // The pane of the tab shown (each tab holds its pane in a scroll area).
    GenericPreferenceVC *currentPane() const;

    // A key press that reached the window: while a pane's shortcut row listens, Escape and Space
    // end the listening and any other key is recorded.
    void keyDown(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<PrefTabView> m_tabVCs;
    QTabWidget *m_tabs = nullptr;
};
