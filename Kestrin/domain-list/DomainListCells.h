#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>

class ValetListable;
class ValetProxy;
class ValetSite;
class VersionNumber;
class VersionPopoverView;

// What the domain list's table makes and fills for each column of a row. The cells of one
// column share an identifier (the favourite name cell has its own), kept as the object name.
class DomainListCellProtocol
{
public:
    virtual ~DomainListCellProtocol() = default;
    virtual void populateCell(const ValetSite &site) = 0;
    virtual void populateCell(const ValetProxy &proxy) = 0;
};

// A cell's image: a template from the image set in a tint colour.
class TintedImage : public QLabel
{
    Q_OBJECT

public:
    explicit TintedImage(const QString &image, QWidget *parent = nullptr);
    void setImage(const QString &image);
    void setTint(const QColor &color);
    QString image() const { return m_image; }
    QColor tint() const { return m_tint; }

private:
    void redraw();
    QString m_image;
    QColor m_tint;
};

// The lock, green when the row is secured and red when it is not.
class DomainListTLSCell : public QWidget, public DomainListCellProtocol
{
    Q_OBJECT

public:
    explicit DomainListTLSCell(QWidget *parent = nullptr);
    static QString getCellIdentifier(const ValetListable &row);
    void populateCell(const ValetSite &site) override;
    void populateCell(const ValetProxy &proxy) override;

    TintedImage *imageViewLock;
};

// The domain with its top-level domain, and the folder or target below it.
class DomainListNameCell : public QWidget, public DomainListCellProtocol
{
    Q_OBJECT

public:
    explicit DomainListNameCell(const QString &identifier, QWidget *parent = nullptr);
    static QString getCellIdentifier(const ValetListable &row);
    void populateCell(const ValetSite &site) override;
    void populateCell(const ValetProxy &proxy) override;

    QLabel *labelSiteName;
    QLabel *labelPathName;
};

// The version that serves a site, as a button that opens the requirement popover, and whether
// it fits the site's requirement. Empty for a proxy.
class DomainListPhpCell : public QWidget, public DomainListCellProtocol
{
    Q_OBJECT

public:
    explicit DomainListPhpCell(QWidget *parent = nullptr);
    static QString getCellIdentifier(const ValetListable &row);
    void populateCell(const ValetSite &site) override;
    void populateCell(const ValetProxy &proxy) override;

    // Opens the popover of the site's requirement under the button; none without a site.
    VersionPopoverView *pressedPhpVersion();

    // The version that serves the site as major.minor: its isolated one, else the linked one,
    // else "???".
    static QString servingPhpVersion(const ValetSite &site);

    // The installed versions that satisfy a site's requirement, once per alternative they
    // satisfy, without the linked one; none for an isolated site or while no PHP is linked.
    static QList<VersionNumber> validPhpVersions(const ValetSite &site);

    // The site last shown; the table sets it before it fills the cell.
    std::shared_ptr<ValetSite> site;
    QPushButton *buttonPhpVersion;
    TintedImage *imageViewPhpVersionOK;
};

// Linked, parked, default or proxy.
class DomainListKindCell : public QWidget, public DomainListCellProtocol
{
    Q_OBJECT

public:
    explicit DomainListKindCell(QWidget *parent = nullptr);
    static QString getCellIdentifier(const ValetListable &row);
    void populateCell(const ValetSite &site) override;
    void populateCell(const ValetProxy &proxy) override;

    TintedImage *imageViewType;
};

// The framework and the PHP requirement.
class DomainListTypeCell : public QWidget, public DomainListCellProtocol
{
    Q_OBJECT

public:
    explicit DomainListTypeCell(QWidget *parent = nullptr);
    static QString getCellIdentifier(const ValetListable &row);
    void populateCell(const ValetSite &site) override;
    void populateCell(const ValetProxy &proxy) override;

    QLabel *labelDriver;
    QLabel *labelPhpVersion;
};
