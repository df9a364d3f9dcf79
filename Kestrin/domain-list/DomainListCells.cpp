#include "domain-list/DomainListCells.h"

#include "domain-list/VersionPopoverView.h"
#include "foundation/StringExtension.h"
#include "php/ActivePhpInstallation.h"
#include "php/PhpEnvironments.h"
#include "php/PhpInstallation.h"
#include "php/PhpVersionNumberCollection.h"
#include "valet/Valet.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"
#include "views/ImageSet.h"
#include "views/Palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int imageSize = 16;

QColor green()
{
    return Palette::color(QStringLiteral("IconColorGreen"));
}

QColor red()
{
    return Palette::color(QStringLiteral("IconColorRed"));
}

QColor tertiaryLabel()
{
    auto color = QApplication::palette().color(QPalette::WindowText);
    color.setAlphaF(0.45);
    return color;
}

QLabel *textLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The mouse goes to the table, which selects the row, except where a cell has a button.
void passClicksToTheTable(QWidget *cell)
{
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

TintedImage::TintedImage(const QString &image, QWidget *parent)
    : QLabel(parent), m_image(image), m_tint(QApplication::palette().color(QPalette::WindowText))
{
    setFixedSize(imageSize, imageSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    redraw();
}

void TintedImage::setImage(const QString &image)
{
    m_image = image;
    redraw();
}

void TintedImage::setTint(const QColor &color)
{
    m_tint = color;
    redraw();
}

void TintedImage::redraw()
{
    setPixmap(ImageSet::tinted(m_image, m_tint, imageSize));
}

DomainListTLSCell::DomainListTLSCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("domainListTLSCell"));
    imageViewLock = new TintedImage(QStringLiteral("lock"), this);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(imageViewLock, 0, Qt::AlignCenter);
    passClicksToTheTable(this);
}

QString DomainListTLSCell::getCellIdentifier(const ValetListable &)
{
    return QStringLiteral("domainListTLSCell");
}

void DomainListTLSCell::populateCell(const ValetSite &site)
{
    imageViewLock->setTint(site.secured ? green() : red());
}

void DomainListTLSCell::populateCell(const ValetProxy &proxy)
{
    imageViewLock->setTint(proxy.secured ? green() : red());
}

DomainListNameCell::DomainListNameCell(const QString &identifier, QWidget *parent) : QWidget(parent)
{
    setObjectName(identifier);
    const bool favourite = identifier == QStringLiteral("domainListNameCellFavorited");
    labelSiteName = textLabel(this);
    auto font = labelSiteName->font();
    font.setBold(true);
    labelSiteName->setFont(font);
    labelPathName = textLabel(this);
    auto small = labelPathName->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    labelPathName->setFont(small);
    labelPathName->setForegroundRole(QPalette::PlaceholderText);
    labelPathName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(labelSiteName);
    texts->addWidget(labelPathName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    // The favourite's look: a star in the application colour before the name.
    if (favourite) {
        auto *star = new TintedImage(QStringLiteral("IconDefault"), this);
        star->setTint(Palette::color(QStringLiteral("StatusColorYellow")));
        star->setObjectName(QStringLiteral("favoriteStar"));
        layout->addWidget(star, 0, Qt::AlignVCenter);
    }
    layout->addLayout(texts, 1);
    passClicksToTheTable(this);
}

QString DomainListNameCell::getCellIdentifier(const ValetListable &row)
{
    return row.getListableFavorited() ? QStringLiteral("domainListNameCellFavorited") : QStringLiteral("domainListNameCell");
}

void DomainListNameCell::populateCell(const ValetSite &site)
{
    labelSiteName->setText(site.name + QLatin1Char('.') + site.tld);
    labelPathName->setText(site.absolutePathRelative);
}

void DomainListNameCell::populateCell(const ValetProxy &proxy)
{
    labelSiteName->setText(proxy.domain + QLatin1Char('.') + proxy.tld);
    labelPathName->setText(proxy.target);
}

DomainListPhpCell::DomainListPhpCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("domainListPhpCell"));
    buttonPhpVersion = new QPushButton(this);
    buttonPhpVersion->setFlat(true);
    buttonPhpVersion->setCursor(Qt::PointingHandCursor);
    imageViewPhpVersionOK = new TintedImage(QStringLiteral("Checkmark"), this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(buttonPhpVersion);
    layout->addWidget(imageViewPhpVersionOK);
    layout->addStretch(1);
    connect(buttonPhpVersion, &QPushButton::clicked, this, [this] { pressedPhpVersion(); });
}

QString DomainListPhpCell::getCellIdentifier(const ValetListable &)
{
    return QStringLiteral("domainListPhpCell");
}

void DomainListPhpCell::populateCell(const ValetSite &shown)
{
    buttonPhpVersion->show();
    imageViewPhpVersionOK->show();

    buttonPhpVersion->setText(QStringLiteral(" PHP ") + servingPhpVersion(shown));

    imageViewPhpVersionOK->setToolTip(QString());
    imageViewPhpVersionOK->setTint(shown.isCompatibleWithPreferredPhpVersion ? green() : red());
    if (shown.isolatedPhpVersion) {
        imageViewPhpVersionOK->setImage(QStringLiteral("Isolated"));
        imageViewPhpVersionOK->setToolTip(localized(QStringLiteral("domain_list.tooltips.isolated"))
                                              .arg(shown.isolatedPhpVersion->versionNumber().shortText()));
        return;
    }
    imageViewPhpVersionOK->setVisible(shown.preferredPhpVersion != QStringLiteral("???")
                                      && shown.isCompatibleWithPreferredPhpVersion);
    imageViewPhpVersionOK->setImage(QStringLiteral("Checkmark"));
    imageViewPhpVersionOK->setToolTip(localized(QStringLiteral("domain_list.tooltips.checkmark")).arg(shown.preferredPhpVersion));
}

void DomainListPhpCell::populateCell(const ValetProxy &)
{
    buttonPhpVersion->hide();
    imageViewPhpVersionOK->hide();
}

QString DomainListPhpCell::servingPhpVersion(const ValetSite &site)
{
    if (site.isolatedPhpVersion)
        return site.isolatedPhpVersion->versionNumber().shortText();
    if (const auto install = PhpEnvironments::shared().currentInstall(); install && install->version())
        return install->version()->shortText();
    return QStringLiteral("???");
}

QList<VersionNumber> DomainListPhpCell::validPhpVersions(const ValetSite &site)
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (site.isolatedPhpVersion || !install || !install->version())
        return {};
    const auto available = PhpVersionNumberCollection::make(PhpVersion::texts(PhpEnvironments::shared().availablePhpVersions()));
    QList<VersionNumber> valid;
    for (const auto &piece : site.preferredPhpVersion.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        valid += available.matching(piece.trimmed(), false);
    const auto linked = *install->version();
    valid.erase(std::remove_if(valid.begin(), valid.end(),
                               [&](const VersionNumber &v) { return v.major() == linked.major() && v.minor() == linked.minor(); }),
                valid.end());
    return valid;
}

VersionPopoverView *DomainListPhpCell::pressedPhpVersion()
{
    if (!site)
        return nullptr;
    auto *popover = new VersionPopoverView(site, validPhpVersions(*site), !Valet::shared().features().isEmpty(), this);
    popover->showUnder(buttonPhpVersion);
    return popover;
}

DomainListKindCell::DomainListKindCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("domainListKindCell"));
    imageViewType = new TintedImage(QStringLiteral("IconParked"), this);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(imageViewType, 0, Qt::AlignCenter);
    passClicksToTheTable(this);
}

QString DomainListKindCell::getCellIdentifier(const ValetListable &)
{
    return QStringLiteral("domainListKindCell");
}

void DomainListKindCell::populateCell(const ValetSite &site)
{
    QString image = site.aliasPath ? QStringLiteral("IconLinked") : QStringLiteral("IconParked");
    if (const auto config = Valet::shared().config(); config && config->defaultSite == site.absolutePath)
        image = QStringLiteral("IconDefault");
    imageViewType->setImage(image);
    imageViewType->setTint(tertiaryLabel());
}

void DomainListKindCell::populateCell(const ValetProxy &)
{
    imageViewType->setImage(QStringLiteral("IconProxy"));
}

DomainListTypeCell::DomainListTypeCell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("domainListTypeCell"));
    labelDriver = textLabel(this);
    labelPhpVersion = textLabel(this);
    labelPhpVersion->setForegroundRole(QPalette::PlaceholderText);
    auto small = labelPhpVersion->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    labelPhpVersion->setFont(small);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    layout->addWidget(labelDriver);
    layout->addWidget(labelPhpVersion);
    passClicksToTheTable(this);
}

QString DomainListTypeCell::getCellIdentifier(const ValetListable &)
{
    return QStringLiteral("domainListTypeCell");
}

void DomainListTypeCell::populateCell(const ValetSite &site)
{
    QString driver = site.driver.value_or(localized(QStringLiteral("driver.not_detected")));
    if (site.driver == QStringLiteral("Laravel") && site.notableComposerDependencies.contains(QStringLiteral("laravel/framework")))
        driver = QStringLiteral("Laravel (") + site.notableComposerDependencies.value(QStringLiteral("laravel/framework"))
                 + QLatin1Char(')');
    labelDriver->setText(driver);
    labelPhpVersion->setText(site.preferredPhpVersion == QStringLiteral("???")
                                 ? QStringLiteral("PHP")
                                 : QStringLiteral("PHP ") + site.preferredPhpVersion);
}

void DomainListTypeCell::populateCell(const ValetProxy &)
{
    labelDriver->setText(QStringLiteral("Proxy"));
    labelPhpVersion->setText(QStringLiteral("Active"));
}
