/*
 * Checks the two value-like sides of Service: the conversion of its status to and from text, and
 * its equality and hashing. Both matter where services are read from text or kept in sets.
 */
#include "valet/Service.h"

#include "support/KnownFormula.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ServiceTest, StatusesReadExactlyTheirFourWords)
{
    for (const auto status :
         {Service::Status::active, Service::Status::inactive, Service::Status::error, Service::Status::missing})
        EXPECT_EQ(Service::statusFromRawValue(Service::rawValue(status)), status);
    EXPECT_EQ(Service::rawValue(Service::Status::inactive), "inactive");
    // The match is exact: a capital letter, a leading space or an empty text gives no status at
    // all, not a fallback such as missing.
    for (const char *text : {"Active", "started", "none", "", " error"})
        EXPECT_EQ(Service::statusFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(ServiceTest, ServicesAreEqualFieldByField)
{
    const Service nginx{HomebrewFormula(knownFormula("nginx"), Privileges::administrator), Service::Status::active};
    EXPECT_EQ(nginx,
              (Service{HomebrewFormula(knownFormula("nginx"), Privileges::administrator), Service::Status::active}));
    EXPECT_NE(nginx, (Service{HomebrewFormula(knownFormula("nginx"), Privileges::user), Service::Status::active}));
    EXPECT_NE(nginx,
              (Service{HomebrewFormula(knownFormula("nginx"), Privileges::administrator), Service::Status::error}));
    EXPECT_NE(
        nginx,
        (Service{HomebrewFormula(knownFormula("nginx-full"), Privileges::administrator), Service::Status::active}));
    // The repeated nginx collapses into one element while the one with another status stays, which
    // makes two. This needs qHash to agree with the equality operator.
    EXPECT_EQ(QSet<Service>({nginx, nginx,
                             Service{HomebrewFormula(knownFormula("nginx"), Privileges::administrator),
                                     Service::Status::missing}})
                  .size(),
              2);
}

} // namespace
