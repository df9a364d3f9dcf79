/*
 * Reads and writes the JSON description of a scripted machine and puts that machine in place of
 * the real one. fromJson() checks the document and throws DecodingError where its form is wrong;
 * toJson() writes the same five entries back. install() swaps the program-wide file system, shell
 * and command, then has the paths chosen again and applies the preferences. uninstall() resets the
 * same state.
 */
#include "foundation/TestableConfiguration.h"

#include "foundation/ActiveCommand.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/JsonCoding.h"
#include "foundation/OrderedJson.h"
#include "foundation/Paths.h"
#include "foundation/Preferences.h"
#include "foundation/RealFileSystem.h"
#include "foundation/TestableCommand.h"
#include "foundation/TestableShell.h"
#include "platform/Platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QMap<PreferenceName, bool> overridesFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        throw DecodingError(QStringLiteral("\"preferenceOverrides\" must alternate keys and booleans in an array."));
    const auto array = value.toArray();
    // Keys and values lie flat, as in [key, true, key, false]. The even size makes index i + 1
    // valid in the loop below.
    if (array.size() % 2 != 0)
        throw DecodingError(QStringLiteral("\"preferenceOverrides\" holds a key without a value."));
    QMap<PreferenceName, bool> overrides;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        // An entry that is not a string is reported like an unknown name.
        const auto name = array.at(i).isString() ? PreferenceNames::fromRawValue(array.at(i).toString()) : std::nullopt;
        if (!name)
            throw DecodingError(QStringLiteral("\"preferenceOverrides\" names an unknown preference."));
        if (!array.at(i + 1).isBool())
            throw DecodingError(QStringLiteral("\"preferenceOverrides\" gives a value that is not a boolean."));
        // When a key is repeated, its last value wins.
        overrides.insert(*name, array.at(i + 1).toBool());
    }
    return overrides;
}

} // namespace

TestableConfiguration TestableConfiguration::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(error.errorString());
    // A valid document can also be an array, for which object() would return an empty object and
    // hide the real mistake.
    if (!document.isObject())
        throw DecodingError(QStringLiteral("A configuration is a JSON object."));
    const auto root = document.object();

    TestableConfiguration configuration;
    configuration.architecture = JsonCoding::requireString(root, QStringLiteral("architecture"));
    const auto files = JsonCoding::requireObject(root, QStringLiteral("filesystem"));
    for (auto it = files.begin(); it != files.end(); ++it)
        configuration.filesystem.insert(it.key(), FakeFile::fromJson(JsonCoding::asObject(it.value(), it.key())));
    const auto shell = JsonCoding::requireObject(root, QStringLiteral("shellOutput"));
    for (auto it = shell.begin(); it != shell.end(); ++it)
        configuration.shellOutput.insert(it.key(), BatchFakeShellOutput::fromJson(it.value()));
    const auto commands = JsonCoding::requireObject(root, QStringLiteral("commandOutput"));
    for (auto it = commands.begin(); it != commands.end(); ++it) {
        // toString() would turn a number or an object into an empty text without notice, so the
        // type is checked first.
        if (!it.value().isString())
            throw DecodingError(QStringLiteral("Expected a string for \"%1\".").arg(it.key()));
        configuration.commandOutput.insert(it.key(), it.value().toString());
    }
    configuration.preferenceOverrides =
        overridesFromJson(JsonCoding::require(root, QStringLiteral("preferenceOverrides")));
    return configuration;
}

QByteArray TestableConfiguration::toJson() const
{
    QJsonObject files;
    // The pointer is followed without a test, here and in install(), so each entry must hold a
    // file.
    for (auto it = filesystem.begin(); it != filesystem.end(); ++it)
        files.insert(it.key(), it.value()->toJson());
    QJsonObject shell;
    for (auto it = shellOutput.begin(); it != shellOutput.end(); ++it)
        shell.insert(it.key(), it.value().toJson());
    QJsonObject commands;
    for (auto it = commandOutput.begin(); it != commandOutput.end(); ++it)
        commands.insert(it.key(), it.value());
    QJsonArray overrides;
    // This writes the alternating form that overridesFromJson() expects, each key directly before
    // its value.
    for (auto it = preferenceOverrides.begin(); it != preferenceOverrides.end(); ++it) {
        overrides.append(PreferenceNames::rawValue(it.key()));
        overrides.append(it.value());
    }
    return OrderedJson::object({
        {QStringLiteral("architecture"), architecture},
        {QStringLiteral("filesystem"), files},
        {QStringLiteral("shellOutput"), shell},
        {QStringLiteral("commandOutput"), commands},
        {QStringLiteral("preferenceOverrides"), overrides},
    });
}

TestableConfiguration TestableConfiguration::loadFromFile(const QString &path)
{
    // A real file system is made here on purpose: the active one may be a scripted machine that
    // does not hold this document.
    return fromJson(RealFileSystem().getStringFromFile(path).toUtf8());
}

void TestableConfiguration::install(const QString &homeDirectory) const
{
    Platform::setMachineNameOverride(architecture);
    // Documents name the user's files with "~", so that one machine serves any home folder.
    QMap<QString, std::shared_ptr<FakeFile>> files;
    // The files are copied, so the installed machine does not share its FakeFile objects with this
    // configuration.
    for (auto it = filesystem.begin(); it != filesystem.end(); ++it)
        files.insert(FileSystemProtocol::expandTilde(it.key(), homeDirectory), std::make_shared<FakeFile>(*it.value()));
    ActiveFileSystem::set(std::make_shared<TestableFileSystem>(files, homeDirectory));
    ActiveShell::set(std::make_shared<TestableShell>(shellOutput));
    ActiveCommand::set(std::make_shared<TestableCommand>(commandOutput));
    // The paths were chosen for the machine that was active before.
    Paths::reset();
    // Only the listed preferences are updated here; the loop does not touch the others.
    for (auto it = preferenceOverrides.begin(); it != preferenceOverrides.end(); ++it)
        Preferences::update(it.key(), it.value());
}

void TestableConfiguration::uninstall()
{
    ActiveShell::reset();
    ActiveFileSystem::reset();
    ActiveCommand::reset();
    // The override is cleared before Paths::reset(), so that paths are not chosen again for the
    // scripted architecture.
    Platform::setMachineNameOverride({});
    Paths::reset();
    // Forgetting the shared object drops the values that install() put into it.
    Preferences::resetShared();
}
