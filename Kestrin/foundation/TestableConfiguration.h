#pragma once

#include "foundation/BatchFakeShellOutput.h"
#include "foundation/PreferenceName.h"
#include "foundation/TestableFileSystem.h"
#include "foundation/VersionNumber.h"

#include <QByteArray>
#include <QMap>

#include <memory>
#include <optional>

// A whole made-up machine in one JSON document: processor, file tree, answers of the shell and
// of the command runner, and forced boolean settings.
struct TestableConfiguration
{
    QString architecture;
    QMap<QString, std::shared_ptr<FakeFile>> filesystem;
    QMap<QString, BatchFakeShellOutput> shellOutput;
    QMap<QString, QString> commandOutput;
    QMap<PreferenceName, bool> preferenceOverrides;
    // Not part of the document.
    std::optional<VersionNumber> primaryPhpVersion;
    QList<VersionNumber> secondaryPhpVersions;

    static TestableConfiguration fromJson(const QByteArray &json);
    QByteArray toJson() const;
    // Reads a document from the machine's own files, before any double is in place.
    static TestableConfiguration loadFromFile(const QString &path);

    // Puts the doubles built from this machine into the shared holders, makes its processor the
    // one the paths are chosen for, and writes the forced settings into the current settings store.
    // A leading "~" in the tree's paths stands for `homeDirectory`; the tree is copied, so that
    // one configuration can be installed again unchanged.
    void install(const QString &homeDirectory = QStringLiteral("/Users/user")) const;
    // Every holder `install` filled back to the live machine: the real shell, file system and
    // command runner, this machine's processor and paths, and the settings store of the user.
    static void uninstall();
};
