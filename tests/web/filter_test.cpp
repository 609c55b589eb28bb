// The filtering URL cache: hosts outside the domain list get a one-blank
// answer that is never stored; allowed hosts and host-less addresses get the
// cache's own answer; a reset cache filters nothing.
#include <sys/stat.h>

#include "platform/net/UrlCache.h"
#include "platform/net/UrlLoader.h"
#include "platform/store/AppDirectories.h"
#include "support/TestDevice.h"
#include "web/DomainList.h"
#include "web/FilteredWebCache.h"

namespace {

namespace net = platform::net;
namespace fs = std::filesystem;

net::UrlRequest requestFor(const std::string& address) {
    auto url = net::Url::parse(address);
    EXPECT_TRUE(url) << address;
    return net::UrlRequest{url.value_or(*net::Url::parse("http://invalid/"))};
}

bool isBlockedAnswer(const std::shared_ptr<const net::CachedUrlResponse>& answer) {
    return answer && answer->data == " " && answer->response.mimeType == "text/plain" &&
           answer->response.expectedContentLength == 1 && !answer->response.textEncodingName;
}

class FilterLookupTest : public ::testing::Test {
protected:
    void TearDown() override { web::resetDomainList(); }
    void store(const net::UrlRequest& request, std::string body) {
        net::CachedUrlResponse stored;
        stored.response.url = request.url;
        stored.response.statusCode = 200;
        stored.response.mimeType = "text/html";
        stored.data = std::move(body);
        cache_.storeCachedResponse(stored, request);
    }
    FilteredWebCache cache_{1024 * 1024, 0, std::nullopt};
};

// How an entry matches a host is the domain list's rule (its own suite holds the
// table); here the cache applies the current list to the request's host.
TEST_F(FilterLookupTest, HostsTheListBlocksGetTheBlankAnswerOthersTheCachesOwn) {
    struct Case {
        const char* list;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"vendor.com", "m.vendor.com", true},
        {"vendor.com", "evilvendor.com", false},
        {"other.net&vendor.com", "m.vendor.com", true},
        {"other.net&vendor.com", "third.org", false},
        // The host as the address writes it: no case folding on the way.
        {"vendor.com", "M.VENDOR.COM", false},
        // An empty fetched text, or one of empty entries, blocks every host.
        {"", "m.vendor.com", false},
        {"&&", "m.vendor.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " / " + c.host);
        web::replaceDomainList(c.list);
        const auto answer = cache_.cachedResponseForRequest(requestFor(std::string("http://") + c.host + "/page.html"));
        if (c.allowed) EXPECT_FALSE(answer);
        else EXPECT_TRUE(isBlockedAnswer(answer));
    }
}

TEST_F(FilterLookupTest, TheBlockedAnswerCarriesTheRequestAddressAndIsNotStored) {
    web::replaceDomainList("vendor.com");
    const auto request = requestFor("http://blocked.example/a.js");
    const auto answer = cache_.cachedResponseForRequest(request);
    ASSERT_TRUE(isBlockedAnswer(answer));
    EXPECT_EQ(answer->response.url.absoluteString(), "http://blocked.example/a.js");
    EXPECT_EQ(cache_.currentMemoryUsage(), 0u);

    // Once the host is allowed the cache has nothing for it: it loads at once.
    web::replaceDomainList("vendor.com&blocked.example");
    EXPECT_FALSE(cache_.cachedResponseForRequest(request));
}

TEST_F(FilterLookupTest, AnAddressWithoutHostGetsTheCachesOwnAnswer) {
    web::replaceDomainList("");
    const auto request = requestFor("file:///app/wifi.html");
    EXPECT_FALSE(cache_.cachedResponseForRequest(request));

    store(request, "<p>kept</p>");
    const auto answer = cache_.cachedResponseForRequest(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data, "<p>kept</p>");
    // Every address with a host is blocked by a list of one empty entry.
    EXPECT_TRUE(isBlockedAnswer(cache_.cachedResponseForRequest(requestFor("http://anything.example/"))));
}

TEST_F(FilterLookupTest, AllowedHostsGetStoredAnswers) {
    web::replaceDomainList("vendor.com");
    const auto request = requestFor("http://m.vendor.com/page.html");
    store(request, "<p>cached</p>");
    const auto answer = cache_.cachedResponseForRequest(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->data, "<p>cached</p>");
}

// The filter as the pages meet it: real loads through the shared cache.
class FilterScenarioTest : public testsupport::TestDevice {
protected:
    net::LoadResult loadThroughSharedCache(const std::string& address) {
        net::UrlLoader::LoadOptions options;
        options.cache = net::UrlCache::shared();
        return net::UrlLoader::loadSync(requestFor(address), options);
    }
};

TEST_F(FilterScenarioTest, ABlockedHostIsNeverContactedAndLoadsAtOnceWhenAllowed) {
    launch();
    idle();
    const auto before = server_->requests().size();
    web::replaceDomainList("vendor.com");

    const auto blocked = loadThroughSharedCache(site("/page/blocked.html"));
    ASSERT_TRUE(blocked.ok());
    EXPECT_EQ(blocked.data, " ");
    EXPECT_EQ(blocked.response->mimeType, "text/plain");
    EXPECT_EQ(server_->requests().size(), before);

    // A page of the blocked host shows the blank answer.
    delegate()->tabBarController->tapTab(2);
    idle();
    EXPECT_EQ(tabPage(2)->webView()->documentBody(), " ");
    EXPECT_EQ(server_->requests().size(), before);

    web::replaceDomainList("vendor.com&127.0.0.1");
    const auto allowed = loadThroughSharedCache(site("/page/blocked.html"));
    ASSERT_TRUE(allowed.ok());
    EXPECT_NE(allowed.data, " ");
    EXPECT_EQ(server_->requestCount("/page/blocked.html"), 1u);
}

TEST_F(FilterScenarioTest, ARedirectToABlockedHostIsAnsweredByTheFilter) {
    launch();
    idle();
    testsupport::Reply redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", siteOnLocalhost("/page/evil.html")}, {"Cache-Control", "max-age=600"}};
    server_->route("/page/redirect.html", redirect);

    // "localhost" is in no entry: the hop it redirects to never reaches the server.
    tabPage(1)->webView()->navigate(site("/page/redirect.html"), platform::web::NavigationType::Other);
    idle();
    EXPECT_EQ(server_->requestCount("/page/redirect.html"), 1u);
    EXPECT_EQ(server_->requestCount("/page/evil.html"), 0u);
    EXPECT_EQ(tabPage(1)->webView()->documentBody(), " ");
    EXPECT_EQ(tabPage(1)->webView()->documentUrl(), siteOnLocalhost("/page/evil.html"));
}

TEST_F(FilterScenarioTest, ResetEmptiesTheOldCacheAndKeepsFilteringWithoutStoring) {
    launch();
    idle();
    testsupport::Reply cacheable;
    cacheable.body = "kept";
    cacheable.headers = {{"Cache-Control", "max-age=600"}};
    server_->route("/page/cached.html", cacheable);
    ASSERT_TRUE(loadThroughSharedCache(site("/page/cached.html")).ok());
    const auto old = net::UrlCache::shared();
    ASSERT_GT(old->currentMemoryUsage(), 0u);

    web::replaceDomainList("vendor.com");
    resetURLCache();
    EXPECT_EQ(old->currentMemoryUsage(), 0u);
    EXPECT_EQ(old->currentDiskUsage(), 0u);
    const auto shared = net::UrlCache::shared();
    ASSERT_TRUE(std::dynamic_pointer_cast<FilteredWebCache>(shared));
    EXPECT_EQ(shared->memoryCapacity(), 0u);
    EXPECT_EQ(shared->diskCapacity(), 0u);
    // Still filtered: the host is in no entry now.
    EXPECT_EQ(loadThroughSharedCache(site("/page/after-reset.html")).data, " ");
    EXPECT_EQ(server_->requestCount("/page/after-reset.html"), 0u);

    // Allowed again: loaded from the site every time, never stored.
    web::replaceDomainList("127.0.0.1");
    EXPECT_EQ(loadThroughSharedCache(site("/page/cached.html")).data, "kept");
    EXPECT_EQ(loadThroughSharedCache(site("/page/cached.html")).data, "kept");
    EXPECT_EQ(server_->requestCount("/page/cached.html"), 3u);
    EXPECT_EQ(shared->currentMemoryUsage(), 0u);
}

TEST_F(FilterScenarioTest, TheInstalledCacheFiltersAndKeepsItsStoreInThePrivateTemporaryFolder) {
    launch();
    idle();
    const auto shared = net::UrlCache::shared();
    ASSERT_TRUE(std::dynamic_pointer_cast<FilteredWebCache>(shared));
    EXPECT_EQ(shared->memoryCapacity(), 4u * 1024 * 1024);
    EXPECT_EQ(shared->diskCapacity(), 20u * 1024 * 1024);
    const auto temporary = platform::store::AppDirectories::current().temporary();
    EXPECT_EQ(fs::relative(temporary, dataDir()).begin()->string(), "tmp");
    EXPECT_TRUE(fs::exists(temporary / "url.cache"));
    struct stat info {};
    ASSERT_EQ(stat(temporary.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
