#pragma once

#include "views/KSWindowController.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class AddProxyVC;
class AddSiteVC;
class DomainListVC;
class QAction;
class QLineEdit;
class QMainWindow;
class SelectionVC;

// The domain list window: the table of DomainListVC under a tool bar with the search field, the
// reload and the add buttons, a menu bar with the same commands and the selected row's actions,
// and the sheets that add a site or a proxy. Created by the first show and kept in App for the
// rest of the process, so closing and reopening keeps the rows, the search and the order.
class DomainListWindowController : public KSWindowController
{
    Q_OBJECT

public:
    DomainListWindowController();
    ~DomainListWindowController() override;

    QString windowName() const override { return QStringLiteral("DomainList"); }

    // Opens the window, creating it on first use.
    static void show();
    // Builds the controller and stores it in App.
    static void create();

    DomainListVC *contentViewController() const { return m_content.get(); }
    QLineEdit *searchField() const { return m_searchField; }
    QMainWindow *mainWindow() const;

    // The search runs 0.15 s after the last change of the field, with its text then.
    void controlTextDidChange();
    void pressedReload();
    void pressedAddLink();
    void clearSearchField();

    SelectionVC *showSelectionWindow();
    // The folder panel, then the add-site sheet for the chosen folder.
    void showFolderSelectionForLink();
    AddSiteVC *showAddSiteWindow(const QString &path);
    AddProxyVC *showAddProxyWindow();

    // What the folder panel answers: a chosen folder, or none when it was cancelled. It is shown
    // on the window and calls back; tests put their own chooser in place.
    using FolderChooser = std::function<void(QWidget *window, const QString &message,
                                             std::function<void(std::optional<QString>)> chosen)>;
    static void setFolderChooser(FolderChooser chooser);

    // The sheet now shown on the window, if any.
    QPointer<QWidget> currentSheet;

    // The commands of the program's menu that reach the list.
    static void addSiteLinkPressed();
    static void reloadDomainListPressed();
    static void focusSearchField();

    // The domain name a folder suggests: its last component, blanks as hyphens.
    static QString domainNameFor(const QString &path);

private:
    void windowDidLoad();
    void beginSheet(QWidget *sheet);

    std::unique_ptr<DomainListVC> m_content;
    QLineEdit *m_searchField = nullptr;
    QTimer m_searchTimer;
};
