#pragma once

#include "homebrew/BrewCommand.h"

// A command that does nothing, for windows shown without Homebrew.
class FakeCommand : public BrewCommand
{
public:
    explicit FakeCommand(QString version) : version(std::move(version)) {}

    QString version;

    QString getCommandTitle() const override { return QStringLiteral("PHP ") + version; }

protected:
    void perform(const BrewCommandProgressHandler &) override {}
};
