#pragma once

#include "valet/PhpVersionSource.h"
#include "valet/ValetListable.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class PhpInstallation;

// One site Valet serves: a folder in a parked folder, or a link that `valet link` made. Besides
// its name and folder it knows whether Valet holds a certificate for it, which PHP version
// Valet isolates it to, what PHP the project asks for and whether the serving version fits, and
// the project's framework.
class ValetSite : public ValetListable
{
public:
    // With `makeDeterminations` the site reads its favourite mark, its certificate, its nginx
    // file and its project folder; without it only the texts are set.
    ValetSite(QString name, QString tld, QString absolutePath, std::optional<QString> aliasPath,
              bool makeDeterminations);
    ~ValetSite() override = default;

    // The host name before the top-level domain: the folder's or the link's last component.
    QString name;
    // The project folder; for a linked site the destination of the link.
    QString absolutePath;
    // `absolutePath` with the home folder shown as "~".
    QString absolutePathRelative;
    QString tld;
    // The installed PHP version Valet runs this site with.
    std::shared_ptr<PhpInstallation> isolatedPhpVersion;
    // The version the site's nginx file isolates it to when that version is not installed: the
    // site is then served by no PHP at all, not by the linked one.
    std::optional<QString> unavailableIsolatedVersion;
    // For a linked site, the path of the link.
    std::optional<QString> aliasPath;
    bool secured = false;
    std::optional<QString> driver;
    bool driverDeterminedByComposer = false;
    // The notable entries of the project's Composer "require", package to constraint.
    QMap<QString, QString> notableComposerDependencies;
    // A Composer constraint or a version; "???" when the project names none.
    QString preferredPhpVersion = QStringLiteral("???");
    bool isCompatibleWithPreferredPhpVersion = false;
    PhpVersionSource preferredPhpVersionSource = PhpVersionSource::unknown;
    bool favorited = false;

    // Changes with the folder, so a moved project is no longer the favourite.
    QString favoriteSignature() const;

    // Looks for the site's nginx file and the PHP version it isolates the site to.
    void determineIsolated();
    // Secured when Valet holds a key file (not a folder) for the full domain.
    void determineSecured();
    // The framework named by the first known package of the project's Composer requirements.
    void determineDriver();
    // The requirement and notable dependencies of the project's composer.json.
    void determineComposerPhpVersion();
    // A version chosen in ".valetrc" (its PHP entry) or, without that file, in ".valetphprc".
    void determineValetPhpFileInfo();
    // Reads one rc file; throws when a ".valetphprc" cannot be read.
    void handleValetFile(const QString &path, PhpVersionSource source);
    // Whether the version that serves the site satisfies any alternative of the requirement.
    void evaluateCompatibility();

    QString getListableName() const override;
    bool getListableSecured() const override;
    QString getListablePhpVersion() const override;
    QString getListableKind() const override;
    QString getListableType() const override;
    std::optional<QUrl> getListableUrl() const override;
    bool getListableFavorited() const override;
};
