#pragma once

#include <QString>

#include <optional>

// What differs between the operating systems the program runs on. Nothing else asks which
// system this is.
class Platform
{
public:
    static bool isMacOS();
    // macOS 13 or later names the preferences window "Settings".
    static bool usesSettingsWording();

    // Whether a window system can be reached: always on macOS; elsewhere a Wayland display, an
    // X11 display whose socket is there, or a Qt platform chosen by the environment (which Qt
    // itself then checks).
    static bool hasGraphicalSession();
    // Whether the program's windows are a Wayland compositor's: there a program grabs no keys,
    // and it may open a popup only beside a window of its own, in answer to a click or key there.
    static bool isWayland();
    // Makes isWayland() answer so; none gives the session's own answer back (tests only).
    static void setWaylandOverride(std::optional<bool> wayland);

    // The processor's machine name from uname ("x86_64", "arm64"), unless a fake machine set another.
    static QString machineName();
    static void setMachineNameOverride(const QString &machine);

    // The program that runs command lines with "--noprofile -norc --login -c": /bin/sh where it
    // is bash-compatible, else /bin/bash (Debian's /bin/sh is dash).
    static QString commandShell();
    // The login shell that prints the user's PATH: /bin/zsh where present, else the user's own.
    static QString pathShell();
    // The search path of a login shell without the user's own additions.
    static QString defaultPath();
    // The group that Homebrew's folders are given back to with the user: "admin" on macOS; Linux
    // has no such group, so there the user's primary group from the user database (its number
    // when the group has no name).
    static QString ownershipGroup();
    // A command line that prints the user's login shell (directory service or user database).
    static QString loginShellQuery();
    // The in-place flags of the system's sed: "-i --follow-symlinks" for GNU sed, "-i ''" for BSD sed.
    static QString sedInPlaceFlag();
    // Whether what a program printed says that a shared library it needs could not be loaded:
    // macOS's loader writes "dyld... Library not loaded", Linux's "error while loading shared
    // libraries".
    static bool reportsMissingLibrary(const QString &output);
};
