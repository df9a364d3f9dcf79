/*
 * Checks the decoding of Homebrew's service answers, one by one and as an array. Unlike the other
 * models, a service comes back through a shared pointer to const, so the tests read its fields
 * through that pointer. Name, service name, running and loaded are required. The pid and four
 * texts may be missing or null but must otherwise have the right type, and one bad service fails
 * the whole array.
 */
#include "homebrew/HomebrewService.h"

#include "JsonDocuments.h"

#include <QJsonArray>

#include <limits>

namespace {

// The base that tests alter one member at a time; as it stands it must decode.
const char *const validService = R"({"name": "php", "service_name": "homebrew.mxcl.php", "running": true,
    "loaded": true, "schedulable": false, "pid": 404, "exit_code": 0, "user": "root", "status": "started",
    "file": "/Library/LaunchDaemons/homebrew.mxcl.php.plist", "log_path": "/opt/homebrew/var/log/php-fpm.log",
    "error_log_path": "/opt/homebrew/var/log/php-fpm-error.log"})";

// Keeps the order of the array, on which the recorded answer's test relies when it picks services
// by index.
QList<std::shared_ptr<const HomebrewService>> decodeServices(const QJsonValue &document)
{
    return JsonCoding::decodeArray(document, QStringLiteral("services"), HomebrewService::fromJson);
}

} // namespace

TEST(HomebrewServiceTest, ReadsEveryMember)
{
    const auto service = HomebrewService::fromJson(jsonObject(validService));
    EXPECT_EQ(service->name, "php");
    EXPECT_EQ(service->service_name, "homebrew.mxcl.php");
    EXPECT_TRUE(service->running);
    EXPECT_TRUE(service->loaded);
    EXPECT_EQ(service->pid, 404);
    EXPECT_EQ(service->user, "root");
    EXPECT_EQ(service->status, "started");
    EXPECT_EQ(service->log_path, "/opt/homebrew/var/log/php-fpm.log");
    EXPECT_EQ(service->error_log_path, "/opt/homebrew/var/log/php-fpm-error.log");
}

TEST(HomebrewServiceTest, ReadsARecordedAnswerInOrder)
{
    const auto services = decodeServices(homebrewFixture(QStringLiteral("services-info-all.json")));
    QStringList names;
    for (const auto &service : services)
        names.append(service->name);
    // Stops the test on a mismatch, since the checks below index entries 0 to 4.
    ASSERT_EQ(names, QStringList({"dnsmasq", "nginx", "php", "php@8.2", "mailpit"}));
    // dnsmasq writes its logs nowhere; php@8.2 is not loaded and has nulls; mailpit lacks pid.
    EXPECT_EQ(services[0]->pid, 381);
    EXPECT_EQ(services[0]->log_path, std::nullopt);
    EXPECT_EQ(services[3]->pid, std::nullopt);
    EXPECT_EQ(services[3]->user, std::nullopt);
    EXPECT_EQ(services[3]->status, "none");
    EXPECT_FALSE(services[3]->loaded);
    EXPECT_EQ(services[4]->pid, std::nullopt);
    EXPECT_EQ(services[4]->status, "error");
    EXPECT_EQ(services[4]->user, "ada");
}

TEST(HomebrewServiceTest, AnEmptyArrayIsNoServices)
{
    EXPECT_TRUE(decodeServices(JsonCoding::parse("[]")).isEmpty());
}

TEST(HomebrewServiceTest, AcceptsWholePidsThatFit64Bits)
{
    // The limits are the edges of qint64. A double cannot tell 9223372036854775807 from the next
    // whole number, so the value has to stay an integer on its way through the parser. A fraction
    // of zero is allowed: 404.0 reads as 404.
    const struct
    {
        const char *raw;
        std::optional<qint64> pid;
    } accepted[] = {
        {nullptr, std::nullopt},
        {"null", std::nullopt},
        {"0", 0},
        {"404.0", 404},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const auto &entry : accepted) {
        // A null raw removes pid from the object, so the first row tests a missing key and the
        // second an explicit null.
        const MemberChange change{"pid", entry.raw};
        SCOPED_TRACE(change.label());
        EXPECT_EQ(HomebrewService::fromJson(change.appliedTo(jsonObject(validService)))->pid, entry.pid);
    }
}

TEST(HomebrewServiceTest, OptionalTextsMissingOrNullGiveNoValue)
{
    // Pointers to members let one loop check four fields of the same type; a new optional text
    // needs only a row here.
    const struct
    {
        const char *key;
        std::optional<QString> HomebrewService::*field;
    } texts[] = {
        {"user", &HomebrewService::user},
        {"status", &HomebrewService::status},
        {"log_path", &HomebrewService::log_path},
        {"error_log_path", &HomebrewService::error_log_path},
    };
    for (const auto &text : texts) {
        // The cast gives both list elements the type const char *. A bare nullptr beside a string
        // literal would leave the loop's list without a single element type, and it would not
        // compile.
        for (const char *raw : {static_cast<const char *>(nullptr), "null"}) {
            const MemberChange change{text.key, raw};
            SCOPED_TRACE(change.label());
            const auto service = HomebrewService::fromJson(change.appliedTo(jsonObject(validService)));
            // std::shared_ptr has no ->* operator, so the service is dereferenced before the
            // member pointer is applied.
            EXPECT_EQ((*service).*text.field, std::nullopt);
        }
    }
}

TEST(HomebrewServiceTest, RefusesAMissingNullOrMistypedMember)
{
    // The pid rows cover wrong types, a fraction, and numbers out of range: 9223372036854775808 is
    // one above the largest qint64, and 1e19 and -1e19 lie beyond either end. They must fail
    // instead of wrapping or being cut to fit.
    const MemberChange broken[] = {
        {"name"},
        {"name", "null"},
        {"name", "1"},
        {"service_name"},
        {"service_name", "null"},
        {"service_name", "{}"},
        {"running"},
        {"running", "null"},
        {"running", "1"},
        {"running", "\"true\""},
        {"loaded"},
        {"loaded", "null"},
        {"loaded", "0"},
        {"pid", "\"404\""},
        {"pid", "12.5"},
        {"pid", "true"},
        {"pid", "[404]"},
        {"pid", "9223372036854775808"},
        {"pid", "1e19"},
        {"pid", "-1e19"},
        {"user", "0"},
        {"status", "0"},
        {"status", "false"},
        {"log_path", "[]"},
        {"error_log_path", "1"},
    };
    for (const auto &change : broken) {
        SCOPED_TRACE(change.label());
        EXPECT_THROW(HomebrewService::fromJson(change.appliedTo(jsonObject(validService))), DecodingError);
    }
}

TEST(HomebrewServiceTest, OneBrokenServiceFailsTheWholeDocument)
{
    const auto valid = jsonObject(validService);
    // Quotes turn the pid into text. It is refused even though the digits would make a valid
    // number.
    const auto textPid = MemberChange{"pid", "\"392\""}.appliedTo(valid);
    EXPECT_EQ(decodeServices(QJsonArray{valid, valid}).size(), 2);
    EXPECT_THROW(decodeServices(QJsonArray{valid, textPid}), DecodingError);
}
