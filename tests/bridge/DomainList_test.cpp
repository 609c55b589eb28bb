#include "web/DomainList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/CaseName.h"

namespace {

using web::domainMatches;

struct MatchCase {
    const char* name;
    const char* entry;
    const char* host;
    bool matches;
    friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class DomainMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(DomainMatch, MatchesOnLabelBoundariesOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(domainMatches(c.entry, c.host), c.matches) << c.entry << " in " << c.host;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, DomainMatch,
    testing::Values(MatchCase{"same_host", "vendor.com", "vendor.com", true},
                    MatchCase{"subdomain", "vendor.com", "m.vendor.com", true},
                    MatchCase{"country_suffix", "vendor.com", "vendor.com.cn", true},
                    MatchCase{"inside_host", "vendor.com", "a.vendor.com.b", true},
                    MatchCase{"glued_prefix", "vendor.com", "evilvendor.com", false},
                    MatchCase{"glued_suffix", "vendor.com", "vendor.comevil.net", false},
                    MatchCase{"upper_case_host", "vendor.com", "VENDOR.com", false},
                    MatchCase{"shorter_host", "vendor.com", "vendor.co", false},
                    MatchCase{"empty_host", "vendor.com", "", false},
                    MatchCase{"entry_with_line_feed", "vendor.com\n", "vendor.com", false},
                    MatchCase{"entry_with_blank", " vendor.com", "vendor.com", false},
                    MatchCase{"empty_entry", "", "vendor.com", false},
                    MatchCase{"both_empty", "", "", false},
                    // The first occurrence fails the boundary test, a later one passes.
                    MatchCase{"later_occurrence", "vendor.com", "xvendor.com.vendor.com", true},
                    MatchCase{"repeated_label", "aa", "aaa.aa", true},
                    MatchCase{"entry_longer_than_label", "aa", "aaa", false}),
    testsupport::CaseName());

class DomainListGlobal : public testing::Test {
protected:
    void SetUp() override { web::resetDomainList(); }
    void TearDown() override { web::resetDomainList(); }
};

TEST_F(DomainListGlobal, StartsEmptyAndAllowsNothing) {
    const auto list = web::currentDomainList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(web::hostAllowed(*list, "vendor.com"));
}

TEST_F(DomainListGlobal, ReplaceSplitsAtEveryAmpersandKeepingEntriesAsGiven) {
    web::replaceDomainList("vendor.com&&Other.org & x\n&");
    EXPECT_EQ(*web::currentDomainList(), (web::DomainList{"vendor.com", "", "Other.org ", " x\n", ""}));
    web::replaceDomainList("");
    EXPECT_EQ(*web::currentDomainList(), web::DomainList{""});
    EXPECT_EQ(gDomainList.load(), web::currentDomainList());
}

TEST_F(DomainListGlobal, HostAllowedWhenAnyEntryMatches) {
    web::replaceDomainList("a.org&&vendor.com");
    const auto list = web::currentDomainList();
    EXPECT_TRUE(web::hostAllowed(*list, "m.vendor.com"));
    EXPECT_TRUE(web::hostAllowed(*list, "a.org"));
    EXPECT_FALSE(web::hostAllowed(*list, "b.org"));
    EXPECT_FALSE(web::hostAllowed(*list, ""));
}

TEST_F(DomainListGlobal, SnapshotSurvivesReplacement) {
    web::replaceDomainList("old.com");
    const auto snapshot = web::currentDomainList();
    web::replaceDomainList("new.com");
    EXPECT_EQ(*snapshot, web::DomainList{"old.com"});
    EXPECT_EQ(*web::currentDomainList(), web::DomainList{"new.com"});
}

TEST_F(DomainListGlobal, ReadersSeeWholeListsWhileWriterReplaces) {
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                const auto list = web::currentDomainList();
                // Every published list holds two equal entries; a torn read would not.
                if (!list->empty() && (list->size() != 2 || (*list)[0] != (*list)[1])) ++torn;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        const auto entry = "h" + std::to_string(i) + ".com";
        web::replaceDomainList(entry + "&" + entry);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
