#pragma once

#include "app/SwitchFixture.h"
#include "homebrew/CommandMachine.h"

#include "foundation/TestableCommand.h"

// A made-up machine for the PHP version commands: its versions loaded, the taps the start-up
// found, a streaming shell, a fresh menu controller for the switch back, recorded alerts.
class VersionCommandFixture : public SwitchFixture
{
public:
    void TearDown() override
    {
        SwitchFixture::TearDown();
        BrewDiagnostics::reset();
    }

    void onMachine(const TestableConfiguration &document)
    {
        MainMenu::resetShared();
        BrewDiagnostics::reset();
        machine.emplace(document);
        PhpMachine::loadVersions();
        BrewDiagnostics::loadInstalledTaps();
        streaming = StreamingShell::install();
        shell = streaming;
        for (const auto &version : environments().availablePhpVersions())
            linkTakesEffect(PhpEnvironments::formulaFor(version));
        MainMenu::shared();
    }
    void onMachine(const QString &name = QStringLiteral("brew4-php-commands"))
    {
        onMachine(MadeUpMachine::document(name));
    }

    // What a Homebrew install does to the link: the linked PHP becomes another keg.
    static void linkedPhpBecomes(const QString &fullVersion)
    {
        dynamic_cast<TestableCommand &>(ActiveCommand::shared())
            .commands.insert(QStringLiteral("/opt/homebrew/bin/php-config --version"), fullVersion + QLatin1Char('\n'));
    }

    // The lines that change Homebrew: taps, installs, upgrades, repairs, removals, links.
    QStringList changes() const
    {
        QStringList lines;
        for (const auto &line : streaming->lines()) {
            if (line.startsWith(QLatin1String("brew tap")) || line.contains(QLatin1String("export HOMEBREW"))
                || line.contains(QLatin1String(" link ")) || line.contains(QLatin1String(" unlink ")))
                lines.append(line);
        }
        return lines;
    }

    // Runs the command on a worker while the GUI thread serves the switch back; the error it
    // threw, if any.
    std::optional<BrewCommandError> execute(BrewCommand &command)
    {
        std::optional<BrewCommandError> error;
        onWorker([&] {
            try {
                command.execute(progress.handler());
            } catch (const BrewCommandError &thrown) {
                error = thrown;
            }
        });
        return error;
    }

    std::shared_ptr<StreamingShell> streaming;
    RecordedProgress progress;
};
