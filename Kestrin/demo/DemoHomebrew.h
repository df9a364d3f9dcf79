#pragma once

#include "demo/DemoAnswer.h"
#include "foundation/CommandProtocol.h"

#include <QJsonArray>
#include <QMap>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TestableCommand;
class TestableShell;

// Homebrew and its PHP on the demo machine: which kegs are installed and at which version,
// which one is linked, which services run, what can be upgraded, and the files all of that
// puts on the made-up disk (kegs, install receipts, taps, ini files). It answers Homebrew's
// command lines and the PHP binaries' from that state; a line it does not know gets none, and
// the document's scripted answer then stands.
class DemoHomebrew
{
public:
    // Reads the state from the document's scripted doubles, which answer what it does not know.
    DemoHomebrew(std::shared_ptr<TestableShell> shell, std::shared_ptr<TestableCommand> command);

    std::optional<DemoAnswer> brew(const QStringList &arguments, bool sudo);
    // "ls <folder> | grep <word>" of the made-up disk.
    std::optional<DemoAnswer> list(const QStringList &arguments) const;
    // A PHP binary's command (the linked php or php-config, a keg's php, php-cgi), given its
    // words and its whole line.
    std::optional<DemoAnswer> php(const QStringList &words, const QString &line);
    // The command runner's answer: the PHP binaries' from the state, the document's otherwise.
    QString execute(const QString &path, const QStringList &arguments, CommandProtocol::Newlines newlines,
                    CommandProtocol::StandardError standardError);

    QString linkedFormula() const { return m_linked; }
    bool serviceRuns(const QString &formula) const { return m_services.value(formula); }
    void setServiceRuns(const QString &formula, bool runs) { m_services.insert(formula, runs); }
    // Whether the PHP formula ("php@8.2", "php") has a keg.
    bool hasKeg(const QString &formula) const { return m_kegs.contains(formula); }

    // The formula's keg name: a tap's prefix dropped, the plain formula's alias as the plain one.
    QString kegName(const QString &formula) const;

private:
    static QString shortVersion(const QString &version);
    bool isExtension(const QString &formula) const;

    // Runs `act` for each formula's keg in order.
    DemoAnswer eachKeg(const QStringList &formulae,
                       const std::function<void(DemoAnswer &, const QString &formula)> &act) const;
    DemoAnswer install(const QStringList &formulae);
    DemoAnswer upgrade(const QStringList &formulae);
    DemoAnswer reinstall(const QStringList &formulae);
    DemoAnswer remove(const QStringList &formulae);
    DemoAnswer tap(const QStringList &arguments);
    std::optional<DemoAnswer> services(const QStringList &arguments, bool sudo);

    void relinkBinaries() const;
    void pour(DemoAnswer &answer, const QString &formula, const QString &version, const QString &verb) const;
    void putKeg(const QString &formula, const QString &version);
    void putExtension(const QString &formula);
    QString listingText() const;
    QString outdatedText() const;
    QString phpInfoText() const;
    // The ini files the keg's PHP loads, and the value they give a key.
    QStringList iniFiles(const QString &formula) const;
    QString iniValue(const QString &formula, const QString &key) const;
    std::optional<DemoAnswer> phpCgi(const QStringList &arguments) const;

    std::shared_ptr<TestableShell> m_shell;
    std::shared_ptr<TestableCommand> m_command;
    // The PHP formulae with a keg of their own, each with the version its php-config prints.
    QMap<QString, QString> m_kegs;
    QString m_linked;
    QMap<QString, bool> m_services;
    // The services listing as the document has it; started services not in it are added.
    QJsonArray m_listing;
    // The version of Homebrew's plain `php` formula, whose alias names that version's formula.
    QString m_plainVersion;
    // The formulae Homebrew can upgrade, each with its newer version.
    QMap<QString, QString> m_outdated;
};
