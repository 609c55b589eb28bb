/*
 * Tests the host allow-list in three forms that must agree: a DomainList built from entries, the
 * engine-side functions hostEntryMatches and hostAllowedBy, and the process-wide list driven by
 * replaceDomainList, domainListAllows and domainListEntries. A host is allowed when some entry
 * occurs in it with a dot or the host's end on each side, compared byte for byte with no trimming
 * or case folding. Hosts past 253 bytes in total or 63 in a label are refused. The global fixtures
 * reset the shared list, and the log where one is checked, so tests cannot see each other's state.
 */
#include "web/DomainList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/web/HostRule.h"
#include "support/CaseName.h"

namespace {

using web::DomainList;
using Entries = std::vector<std::string>;

// One row of the boundary table, where matches is the answer both the list and hostEntryMatches
// must give; PrintTo makes gtest print only the case name instead of the raw strings, some of
// which hold line feeds.
struct MatchCase {
    const char* name;
    const char* entry;
    const char* host;
    bool matches;
    friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class DomainMatch : public testing::TestWithParam<MatchCase> {};

// The client's list and the browser engine's own copy of the rule (its web
// process extension cannot call into the client) give the same answers.
TEST_P(DomainMatch, MatchesOnLabelBoundariesOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(DomainList({c.entry}).allows(c.host), c.matches) << c.entry << " in " << c.host;
    EXPECT_EQ(platform::web::hostEntryMatches(c.entry, c.host), c.matches) << c.entry << " in " << c.host;
}

// Traced: "vendor.com" in "evilvendor.com" is preceded by 'l', so it is refused, while in
// "vendor.com.cn" it is followed by '.', so it is allowed. Only the bytes around the occurrence
// are checked, not those inside the entry, so ".com" in "a.com" is refused (preceded by 'a') but
// in "a..com" is allowed (preceded by '.'). An empty entry never matches, not even an empty host.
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
                    MatchCase{"entry_longer_than_label", "aa", "aaa", false},
                    MatchCase{"entry_with_dots", ".com", "a..com", true},
                    MatchCase{"entry_ending_in_dot", "com.", "a.com.", true},
                    MatchCase{"host_ending_in_dot", "com", "a.com.", true},
                    MatchCase{"entry_glued_to_a_longer_label", "vendor.com", "vendor.community", false},
                    MatchCase{"entry_starting_with_a_dot", ".com", "a.com", false},
                    MatchCase{"entry_of_inner_labels", "a.b", "x.a.b.y", true},
                    MatchCase{"empty_label_before_entry", "b", "a..b", true},
                    MatchCase{"whole_address", "127.0.0.1", "127.0.0.1", true},
                    MatchCase{"trailing_octets", "0.0.1", "127.0.0.1", true},
                    MatchCase{"octet_cut_in_the_middle", "27.0.0.1", "127.0.0.1", false}),
    testsupport::CaseName());

// Random hosts and lists over a tiny alphabet, so that dots, empty labels and
// repeated labels all occur; the list's lookup must give the answer of the
// engine's plain scan every time.
TEST(DomainListLookup, AgreesWithTheEnginesScanOnRandomHostsAndLists) {
    // A fixed seed makes every run draw the same 20000 cases, so a failing case comes back on the
    // next run.
    std::mt19937 random(7);
    const auto text = [&](int maxLength) {
        std::string s(std::uniform_int_distribution<int>(0, maxLength)(random), 'a');
        // The length is drawn from 0 up to maxLength and each byte from 'a', 'b' and '.' with
        // equal chance, so empty entries and empty hosts occur as well.
        for (auto& c : s) c = "ab."[std::uniform_int_distribution<int>(0, 2)(random)];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        Entries entries(std::uniform_int_distribution<int>(1, 4)(random));
        for (auto& e : entries) e = text(5);
        const auto host = text(12);
        // hostAllowedBy is the reference answer; the failure message names only the first entry of
        // the list.
        const bool expected = platform::web::hostAllowedBy(entries, host);
        ASSERT_EQ(DomainList(entries).allows(host), expected) << "host '" << host << "' entries '" << entries[0] << "'...";
    }
}

// Splitting keeps empty pieces, surrounding blanks, line feeds and case, and an empty text still
// yields one empty entry rather than an empty list.
TEST(DomainListText, SplitsAtEveryAmpersandKeepingEntriesAsGiven) {
    EXPECT_EQ(DomainList::fromText("vendor.com&&Other.org & x\n&").entries(), (Entries{"vendor.com", "", "Other.org ", " x\n", ""}));
    EXPECT_EQ(DomainList::fromText("").entries(), Entries{""});
}

struct HostLengthCase {
    const char* name;
    std::string host;
    bool isHost;
    friend void PrintTo(const HostLengthCase& c, std::ostream* out) { *out << c.name; }
};

// SetUp and TearDown both clear the shared log and the process-wide list, so the log lines a case
// checks come only from its own calls.
class HostNameLimits : public testing::TestWithParam<HostLengthCase> {
protected:
    void SetUp() override {
        platform::Log::reset();
        web::resetDomainList();
    }
    void TearDown() override {
        web::resetDomainList();
        platform::Log::reset();
    }
};

// A host longer than a host name may be is refused by every lookup, with one log
// line from the process-wide one; the limits themselves still pass.
TEST_P(HostNameLimits, LongerThanAHostNameIsNoHost) {
    const auto& c = GetParam();
    web::replaceDomainList("vendor.com");
    EXPECT_EQ(DomainList({"vendor.com"}).allows(c.host), c.isHost);
    EXPECT_EQ(platform::web::hostAllowedBy({"vendor.com"}, c.host), c.isHost);
    EXPECT_EQ(web::domainListAllows(c.host), c.isHost);
    // The valid cases expect no lines at all, so neither replaceDomainList nor any of the three
    // lookups may log for a host within the limits; for a refused host the three lookups together
    // leave exactly one line.
    const auto lines = platform::Log::shared().lines();
    if (c.isHost) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "refused a host of " + std::to_string(c.host.size()) +
                                " bytes: longer than a host name may be (253 bytes, 63 per label)");
    }
}

// Labels of 63, 63, 63 and `last` bytes before ".vendor.com": 203 + `last` bytes.
std::string hostWithLastLabel(std::size_t last) {
    // With last = 50 this is 192 bytes of labels and dots, 50 more and 11 for ".vendor.com", 253
    // in all, the largest allowed; 51 gives 254.
    return std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(last, 'd') +
           ".vendor.com";
}

// Appends "a." until the prefix reaches `bytes`, so every label is one byte and only the total
// length breaks the limit; for 1 << 20 the host is 1048576 + 10 bytes.
std::string manyShortLabels(std::size_t bytes) {
    std::string host;
    while (host.size() < bytes) host += "a.";
    return host + "vendor.com";
}

// bytes_253_and_a_final_dot is 254 bytes yet allowed, so one trailing dot does not count toward
// the 253; last_label_of_64 shows the per-label limit also holds for labels after the entry.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostNameLimits,
    testing::Values(HostLengthCase{"bytes_253", hostWithLastLabel(50), true},
                    HostLengthCase{"bytes_253_and_a_final_dot", hostWithLastLabel(50) + ".", true},
                    HostLengthCase{"bytes_254", hostWithLastLabel(51), false},
                    HostLengthCase{"label_of_63", std::string(63, 'a') + ".vendor.com", true},
                    HostLengthCase{"label_of_64", std::string(64, 'a') + ".vendor.com", false},
                    HostLengthCase{"last_label_of_64", "m.vendor." + std::string(64, 'c'), false},
                    HostLengthCase{"one_mebibyte_of_short_labels", manyShortLabels(1 << 20), false}),
    testsupport::CaseName());

class DomainListGlobal : public testing::Test {
protected:
    void SetUp() override { web::resetDomainList(); }
    void TearDown() override { web::resetDomainList(); }
};

TEST_F(DomainListGlobal, StartsEmptyAndAllowsNothing) {
    // After a reset the list holds no entries at all, unlike fromText(""), which gives one empty
    // entry.
    EXPECT_TRUE(web::domainListEntries().empty());
    EXPECT_FALSE(web::domainListAllows("vendor.com"));
}

TEST_F(DomainListGlobal, ReplacementIsSeenWholeByTheNextLookup) {
    // The empty piece between the two ampersands stays in the entries but matches nothing, so the
    // empty host is still refused.
    web::replaceDomainList("a.org&&vendor.com");
    EXPECT_EQ(web::domainListEntries(), (Entries{"a.org", "", "vendor.com"}));
    EXPECT_TRUE(web::domainListAllows("m.vendor.com"));
    EXPECT_TRUE(web::domainListAllows("a.org"));
    EXPECT_FALSE(web::domainListAllows("b.org"));
    EXPECT_FALSE(web::domainListAllows(""));
    web::replaceDomainList("b.org");
    EXPECT_FALSE(web::domainListAllows("a.org"));
    EXPECT_TRUE(web::domainListAllows("b.org"));
}

// A thread that looked the host up once and then waits keeps no list alive.
TEST_F(DomainListGlobal, ReplacedListIsFreedWhileOtherThreadsIdle) {
    web::replaceDomainList("old.com");
    // before is taken with old.com already installed, so after the switch to new.com an equal
    // count means the old list was freed and only the new one is alive.
    const auto before = DomainList::alive();
    std::mutex mutex;
    std::condition_variable changed;
    bool looked = false, release = false;
    // The idle thread does one lookup, reports it, then sleeps on the condition variable until
    // released; a list kept alive by that thread would leave the count one higher at the check.
    std::thread idle([&] {
        EXPECT_TRUE(web::domainListAllows("old.com"));
        std::unique_lock lock(mutex);
        looked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return looked; });
    }
    web::replaceDomainList("new.com");
    EXPECT_EQ(DomainList::alive(), before);
    {
        // release is set under the mutex so the idle thread's wait predicate cannot miss it
        // between its check and its sleep.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    idle.join();
}

// Every published list is 64 entries carrying one generation number; a reader
// that saw a list being built or taken apart would see fewer entries or two
// generations. The writer keeps replacing until every reader has read many
// times during the replacements.
TEST_F(DomainListGlobal, ReadersSeeWholeListsWhileWriterReplaces) {
    constexpr int kReaders = 4;
    constexpr int kEntries = 64;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::atomic<int>> reads(kReaders);
    const auto listText = [](int generation) {
        std::string text;
        for (int i = 0; i < kEntries; ++i) text += (i ? "&e" : "e") + std::to_string(i) + ".g" + std::to_string(generation);
        return text;
    };
    web::replaceDomainList(listText(0));
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&, r] {
            while (!stop.load()) {
                const auto entries = web::domainListEntries();
                // The generation is the suffix from the first dot of the first entry, such as
                // ".g12" for "e0.g12"; an empty list leaves it empty and then fails the size
                // check.
                const auto generation = entries.empty() ? std::string() : entries[0].substr(entries[0].find('.'));
                const bool whole = entries.size() == kEntries && std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
                                       // Each entry must end in that suffix and hold no dot before
                                       // it; with ".g12", "e5.g12" passes and "e5.g11" fails.
                                       return e.ends_with(generation) && e.find('.') == e.size() - generation.size();
                                   });
                if (!whole) ++torn;
                ++reads[r];
            }
        });
    const auto everyReaderRead = [&](int times) {
        return std::all_of(reads.begin(), reads.end(), [&](const auto& n) { return n.load() >= times; });
    };
    // Generations 1 to 199 are always published, and the loop then goes on until each reader has
    // finished 200 reads, so a slow reader still overlaps many replacements.
    for (int generation = 1; generation < 200 || !everyReaderRead(200); ++generation) web::replaceDomainList(listText(generation));
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
