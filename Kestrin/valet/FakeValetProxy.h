#pragma once

#include "valet/ValetProxy.h"

// A demonstration proxy: made without the favourites or the disk, and it keeps the secured
// flag it is given.
class FakeValetProxy : public ValetProxy
{
public:
    FakeValetProxy(QString domain, QString tld, QString target);

    void determineSecured() override;
};
