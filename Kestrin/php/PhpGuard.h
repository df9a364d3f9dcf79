#pragma once

#include <QString>

#include <functional>
#include <optional>

// Notices a linked PHP version changed behind the program's back: it compares the version
// linked when the guard was made with the last one the program set or accepted, and asks the
// user to switch back or to keep the new one. The version manager also keeps one as a note of
// the version to return to after a command.
class PhpGuard
{
public:
    // Asks for a switch to the major.minor version, not silently.
    using SwitchBack = std::function<void(const QString &version)>;

    // Notes the linked version.
    PhpGuard();

    // The major.minor text of the version linked when the guard was made; none when no PHP was.
    const std::optional<QString> &currentVersion() const { return m_currentVersion; }

    // Remembers the linked version on first use; when another one was remembered, queues the
    // alert on the GUI thread and returns at once. Its switch-back button closes the alert and
    // then queues `switchBack` with the remembered version.
    void compareToLastGlobalVersion(SwitchBack switchBack) const;

private:
    std::optional<QString> m_currentVersion;
};
