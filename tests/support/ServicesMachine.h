/*
 * Puts a made-up machine in place for tests of Homebrew's service commands and records the command
 * lines they run; a helper swaps the document's nginx for the one from nginx-full.
 */
#pragma once

#include "php/PhpMachine.h"
#include "support/RecordingShell.h"

#include "homebrew/BrewDiagnostics.h"

namespace {

const QString sudoBrew = QStringLiteral("sudo /opt/homebrew/bin/brew services ");

inline TestableConfiguration withNginxFull(TestableConfiguration document)
{
    const QString target = QStringLiteral("/opt/homebrew/Cellar/nginx-full/1.27.3/bin/nginx");
    document.filesystem.insert(target, std::make_shared<FakeFile>(FakeFileType::binary));
    // Inserting under an existing path replaces its entry, so the link now leads to nginx-full.
    // The document is a copy, and the caller's keeps its own link.
    document.filesystem.insert(QStringLiteral("/opt/homebrew/bin/nginx"),
                               std::make_shared<FakeFile>(FakeFileType::symlink, target));
    return document;
}

// A made-up machine, its PHP versions loaded unless told otherwise, with the recording shell
// that the service commands write to.
class ServicesMachine
{
public:
    explicit ServicesMachine(const TestableConfiguration &document, bool loadVersions = true) : m_machine(document)
    {
        BrewDiagnostics::reset();
        if (loadVersions)
            PhpMachine::loadVersions();
        // Comes last: install() takes over the answers of the shell active now, and lines run
        // while loading versions stay out of the record.
        shell = RecordingShell::install();
    }
    explicit ServicesMachine(const QString &name = QStringLiteral("valet4-php-81-82-83"), bool loadVersions = true)
        : ServicesMachine(MadeUpMachine::document(name), loadVersions)
    {}
    ~ServicesMachine() { BrewDiagnostics::reset(); }

    std::shared_ptr<RecordingShell> shell;

private:
    PhpMachine m_machine;
};

} // namespace
