#pragma once

#include <QString>

// The party told, on the GUI thread, when a switch of the linked PHP version has ended.
class PhpSwitcherDelegate
{
public:
    virtual ~PhpSwitcherDelegate() = default;

    virtual void switcherDidFinishSwitching() = 0;
    // `tookEffect`: whether `version` is the linked one now. A switch that did not take effect
    // is reported as such, never announced as done.
    virtual void switcherDidCompleteSwitch(const QString &version, bool tookEffect) = 0;
};
