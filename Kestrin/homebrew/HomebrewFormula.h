#pragma once

#include "foundation/Privileges.h"
#include "homebrew/FormulaName.h"

#include <QHashFunctions>
#include <QString>

// A Homebrew formula that runs as a service, and whether its service commands need "sudo".
// Values never change after they are made; one is made wherever one is needed. Its name was
// checked where its text entered, so a service command needs no check of its own.
class HomebrewFormula
{
public:
    HomebrewFormula(FormulaName name, Privileges privileges) : m_name(std::move(name)), m_privileges(privileges) {}

    // The formula of the linked PHP ("php" or "php@" + major.minor), read anew on each call;
    // "php" while nothing is linked or Homebrew's `php` formula has not been read yet.
    static HomebrewFormula php();
    // Homebrew's nginx, "nginx-full" where that formula provides it, else "nginx"; elevated.
    static HomebrewFormula nginx();
    // "dnsmasq", elevated.
    static HomebrewFormula dnsmasq();

    // Whether a name may reach a command line: letters, digits and "@", ".", "+", "-", "_", "/",
    // not starting with "-".
    static bool isValidName(const QString &name);

    const QString &name() const { return m_name.text(); }
    const FormulaName &formulaName() const { return m_name; }
    Privileges privileges() const { return m_privileges; }
    bool elevated() const { return m_privileges == Privileges::administrator; }
    // The text form is the name.
    const QString &description() const { return m_name.text(); }

    bool operator==(const HomebrewFormula &other) const = default;

private:
    FormulaName m_name;
    Privileges m_privileges;
};

size_t qHash(const HomebrewFormula &formula, size_t seed = 0);
