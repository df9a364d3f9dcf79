#pragma once

#include "foundation/SharedInstance.h"
#include "foundation/VersionNumber.h"
#include "homebrew/BrewFormulaeObservable.h"
#include "homebrew/FormulaName.h"

#include <QMap>
#include <QMutex>

#include <memory>
#include <optional>

// The Homebrew installation: which version of Homebrew is there (read once during start-up)
// and the PHP formulae the version manager lists.
class Brew : public SharedInstance<Brew>
{
public:
    // Absent until determined, and again after an attempt that could not read it.
    std::optional<VersionNumber> version() const;
    void setVersion(const std::optional<VersionNumber> &version);

    // The rows of the PHP version manager; the same object for the life of the instance.
    BrewFormulaeObservable &formulae() { return *m_formulae; }

    // The formula that installs each supported PHP version, keyed by major.minor.
    static const QMap<QString, FormulaName> &phpFormulae();

    // Asks `brew --version` and keeps the first version it names. Blocks: call it from a worker.
    void determineVersion();
    // The same with the answer already read by `versionOutput`, so that the start-up reads it
    // together with other reads and keeps its log lines in their place.
    void determineVersion(const QString &output);
    static QString versionOutput();

private:
    friend SharedInstance<Brew>;
    Brew();

    mutable QMutex m_mutex;
    std::optional<VersionNumber> m_version;
    std::unique_ptr<BrewFormulaeObservable> m_formulae;
};
