// The web process extension judges hosts with its own copy of the allow-list
// rule; it must agree with the client's domain list everywhere.
#include <gtest/gtest.h>

#include "platform/web/HostRule.h"
#include "web/DomainList.h"

namespace {

TEST(EngineHostRuleTest, AgreesWithTheClientsDomainList) {
    struct Case {
        const char* entry;
        const char* host;
    };
    const Case cases[] = {
        {"vendor.com", "vendor.com"},       {"vendor.com", "m.vendor.com"},     {"vendor.com", "vendor.com.cn"},
        {"vendor.com", "evilvendor.com"},   {"vendor.com", "vendor.community"}, {"vendor.com", "VENDOR.com"},
        {"", "vendor.com"},                 {"com", "a.b.com"},                  {"a.b", "x.a.b.y"},
        {"vendor.com\n", "vendor.com"},     {".com", "a.com"},                   {"127.0.0.1", "127.0.0.1"},
        {"0.0.1", "127.0.0.1"},             {"vendor.com", "vendor.com.vendor.com"}, {"b", "a..b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " in " + c.host);
        const web::DomainList list({c.entry});
        EXPECT_EQ(platform::web::hostAllowedBy({c.entry}, c.host), list.allows(c.host));
    }
}

}  // namespace
