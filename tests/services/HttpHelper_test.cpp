/*
 * Tests the HTTP helper against a loopback server, with process-wide state reset before and after
 * each test and a per-process temporary folder of files to upload. Table-driven suites compare the
 * GET, form POST and multipart builders byte for byte, including how the multipart builder refuses
 * names and contents that would break its framing. Further tests send through the class-level and
 * instance forms, both blocking and asynchronous. They check that failures leave an error on the
 * helper, that refused schemes and filtered hosts never reach the server, and how a configured
 * instance picks its method and parameters.
 */
#include "services/HttpHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/ClientProcess.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/net/Errors.h"
#include "platform/net/UrlCache.h"
#include "platform/runloop/RunLoop.h"
#include "support/http/LoopbackServer.h"
#include "web/DomainList.h"
#include "web/FilteredWebCache.h"

namespace {

namespace fs = std::filesystem;
using platform::net::CachePolicy;
using platform::net::UrlRequest;

// The expected bodies are built around the same boundary constant the builder uses.
const std::string B = kHttpMultipartBoundary;

// Searches every log line, not just the last, so a match holds however many lines follow it.
bool logged(const std::string& line) {
    const auto lines = platform::Log::shared().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A fresh process state, a loopback server and a folder of files to upload.
class HttpHelperTest : public ::testing::Test {
protected:
    // Resetting first keeps process-wide changes from an earlier test out of this one; /echo then
    // answers "answer" to any method.
    void SetUp() override {
        app::resetProcessWideState(true);
        // The process id in the name keeps parallel test processes apart, and remove_all clears
        // what an earlier run with the same id left.
        folder_ = fs::temp_directory_path() / ("http-helper-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        server_.route("/echo", testsupport::Reply{.body = "answer"});
    }
    void TearDown() override {
        fs::remove_all(folder_);
        app::resetProcessWideState(true);
    }

    // Binary mode keeps CR, LF and NUL bytes in a case's content unchanged in the file; the path
    // comes back as text for the parameter maps.
    std::string file(const std::string& name, const std::string& bytes) const {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // No test creates this file, so it stands for an unreadable path.
    std::string missing() const { return (folder_ / "missing.jpg").string(); }
    std::string echo(const std::string& query = "") const { return server_.url("/echo" + query); }
    // Expects exactly one request; when there is none it returns an empty record so the caller's
    // checks fail instead of reading past the end.
    testsupport::RecordedRequest only() const {
        const auto requests = server_.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testsupport::RecordedRequest{} : requests.back();
    }
    // Asynchronous deliveries happen on the main run loop, so tests drain it here and require it
    // to go idle.
    static void idle() { EXPECT_TRUE(platform::RunLoop::main().runUntilIdle(20)); }

    // Each test has its own server, so its recorded requests start empty.
    testsupport::LoopbackServer server_;
    fs::path folder_;
};

// --- The three request builders ---

struct GetCase {
    std::string name;
    HttpParams params;
    std::string expectedSuffix;
};

class GetRequestTable : public ::testing::TestWithParam<GetCase> {};

// The parameters follow "?" in map order without escaping, on an uncached GET with a 10-second
// timeout and no headers or body.
TEST_P(GetRequestTable, AddressCarriesTheParameterTextUnescaped) {
    const auto request = HttpHelper::buildGetRequestToURL("http://127.0.0.1:9/x", GetParam().params);
    EXPECT_EQ(request.url.absoluteString(), "http://127.0.0.1:9/x" + GetParam().expectedSuffix);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.cachePolicy, CachePolicy::ReloadIgnoringCache);
    EXPECT_EQ(request.timeoutSeconds, 10);
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.body.empty());
}

// The value "x&y=z" is kept as it is, and b then a comes out as a then b because the map orders by
// key.
INSTANTIATE_TEST_SUITE_P(
    Builders, GetRequestTable,
    ::testing::Values(GetCase{"NoParameters", {}, ""}, GetCase{"OneParameter", {{"a", "1"}}, "?a=1"},
                      GetCase{"AmpersandAndEqualsStay", {{"q", "x&y=z"}}, "?q=x&y=z"},
                      GetCase{"TwoParametersInMapOrder", {{"b", "2"}, {"a", "1"}}, "?a=1&b=2"},
                      GetCase{"EmptyValue", {{"a", ""}}, "?a="}),
    [](const auto& info) { return info.param.name; });

TEST(GetRequest, AnAddressThatCannotBeParsedLeavesTheRequestWithoutTarget) {
    // A blank is no part of an address: the query text is not escaped, so this request has no target.
    const auto request = HttpHelper::buildGetRequestToURL("http://127.0.0.1:9/x", {{"q", "a b"}});
    // An address that cannot be parsed gives an empty absolute string.
    EXPECT_EQ(request.url.absoluteString(), "");
}

struct FormCase {
    std::string name;
    HttpParams params;
    std::string expectedBody;
};

class FormPostTable : public ::testing::TestWithParam<FormCase> {};

// A form POST uses the protocol's cache policy and a 60-second timeout, and carries exactly these
// two headers.
TEST_P(FormPostTable, BodyIsTheParameterTextInLossyAscii) {
    const auto request = HttpHelper::buildPostRequestToURL("http://127.0.0.1:9/form", GetParam().params);
    EXPECT_EQ(request.url.absoluteString(), "http://127.0.0.1:9/form");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.cachePolicy, CachePolicy::UseProtocol);
    EXPECT_EQ(request.timeoutSeconds, 60);
    EXPECT_EQ(request.body, GetParam().expectedBody);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(GetParam().expectedBody.size()));
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.headers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Builders, FormPostTable,
    ::testing::Values(FormCase{"NoParameters", {}, ""}, FormCase{"TwoFields", {{"b", "2"}, {"a", "1"}}, "a=1&b=2"},
                      FormCase{"ValuesAreNotEscaped", {{"t", "x y&z=%"}}, "t=x y&z=%"},
                      FormCase{"EachNonAsciiCharacterBecomesOneQuestionMark", {{"n", "名字é!"}}, "n=??" "?!"},
                      FormCase{"BytesThatAreNoUtf8BecomeQuestionMarks", {{"n", "a\xff\xc3"}}, "n=a??"}),
    [](const auto& info) { return info.param.name; });

struct MultipartCase {
    std::string name;
    HttpParams fields;
    // File parameter name -> (file name, bytes); an empty file name stands for an unreadable path.
    std::vector<std::tuple<std::string, std::string, std::string>> files;
    std::string expectedBody;
    std::string expectedLog;
};

// Multipart cases need the fixture's folder, so this table derives from HttpHelperTest and takes
// its parameter through WithParamInterface.
class MultipartTable : public HttpHelperTest, public ::testing::WithParamInterface<MultipartCase> {};

TEST_P(MultipartTable, BodyIsByteForByte) {
    HttpParams files;
    // An empty file name maps to the missing path; otherwise the bytes are written to a file of
    // that name.
    for (const auto& [param, fileName, bytes] : GetParam().files)
        files[param] = fileName.empty() ? missing() : file(fileName, bytes);
    const auto request = HttpHelper::buildPostRequestToURL("http://127.0.0.1:9/up", GetParam().fields, files);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, GetParam().expectedBody);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(GetParam().expectedBody.size()));
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=" + B);
    // Only the start of the last log line is compared, since the rest names a path that differs
    // from run to run.
    if (!GetParam().expectedLog.empty()) {
        const auto lines = platform::Log::shared().lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind(GetParam().expectedLog, 0), 0u) << lines.back();
    }
}

// The length is given because the bytes hold a NUL that would otherwise end the string; the CR LF
// inside shows file content is copied raw.
const std::string kJpegBytes("\xFF\xD8\r\n\x00z", 6);

// When a file part comes first the body opens with CR LF before the delimiter, and after a field
// it opens with "--" and the boundary. An unreadable file, or a quote, CR or LF in a name, drops
// that part with a log line, leaving an empty body when no part remains. A delimiter after CR LF,
// or at the very start of a value, refuses the whole request, while the boundary after other text
// is kept.
INSTANTIATE_TEST_SUITE_P(
    Builders, MultipartTable,
    ::testing::Values(
        MultipartCase{"OneFileNoFields",
                      {},
                      {{"pic", "a.jpg", kJpegBytes}},
                      "\r\n--" + B +
                          "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"a.jpg\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n" +
                          kJpegBytes + "\r\n--" + B + "--\r\n",
                      ""},
        MultipartCase{"OnlyFileUnreadable", {}, {{"pic", "", ""}}, "", "Error: error loading file: "},
        MultipartCase{"FieldsOnly",
                      {{"a", "1"}, {"b", "x\r\ny"}},
                      {},
                      "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + B +
                          "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nx\r\ny\r\n--" + B + "--\r\n",
                      ""},
        MultipartCase{"FieldThenFile",
                      {{"a", "1"}},
                      {{"pic", "b.png", "PNG"}},
                      "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + B +
                          "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"b.png\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\nPNG\r\n--" +
                          B + "--\r\n",
                      ""},
        MultipartCase{"TwoFilesOneUnreadable",
                      {},
                      {{"a", "x.bin", "1"}, {"b", "", ""}, {"c", "y.bin", "2"}},
                      "\r\n--" + B +
                          "\r\nContent-Disposition: form-data; name=\"a\"; filename=\"x.bin\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n1\r\n--" +
                          B +
                          "\r\nContent-Disposition: form-data; name=\"c\"; filename=\"y.bin\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\n2\r\n--" +
                          B + "--\r\n",
                      ""},
        MultipartCase{"FileNameWithQuoteGivesNoPart", {}, {{"pic", "a\".jpg", "x"}}, "", "Error: file name not allowed: "},
        MultipartCase{"FileNameWithLineFeedGivesNoPart", {}, {{"pic", "a\n.jpg", "x"}}, "", "Error: file name not allowed: "},
        MultipartCase{"FileNameWithCarriageReturnGivesNoPart", {}, {{"pic", "a\r.jpg", "x"}}, "",
                      "Error: file name not allowed: "},
        MultipartCase{"FieldNameWithQuoteGivesNoPart", {{"a\"b", "1"}}, {}, "", "Error: form field name not allowed: "},
        // Content holding the delimiter would split into parts of its own: the whole request is refused.
        MultipartCase{"FieldValueHoldingTheDelimiterRefused", {{"a", "x\r\n--" + B + "\r\nContent-Disposition: x"}}, {},
                      "", "Error: form field holds the multipart boundary: a"},
        MultipartCase{"FieldValueOpeningWithTheDelimiterRefused", {{"a", "--" + B + "--"}}, {}, "",
                      "Error: form field holds the multipart boundary: a"},
        MultipartCase{"FileContentHoldingTheDelimiterRefused", {{"a", "1"}}, {{"pic", "c.bin", "1\r\n--" + B + "--\r\n"}},
                      "", "Error: file holds the multipart boundary: "},
        MultipartCase{"BoundaryWithoutItsLineBreakKept",
                      {{"a", "x--" + B}},
                      {},
                      "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx--" + B + "\r\n--" + B + "--\r\n",
                      ""}),
    [](const auto& info) { return info.param.name; });

// Three fields and the file each hold the delimiter, yet the refusal writes a single log line and
// sends nothing.
TEST_F(HttpHelperTest, ARefusedMultipartRequestFailsWithOneLogLineAndNeverReachesTheServer) {
    const std::string delimiter = "\r\n--" + B;
    const auto before = platform::Log::shared().lines().size();
    auto helper = HttpHelper::create();
    EXPECT_FALSE(helper->sendPostRequestToURL(echo(), {{"a", "x" + delimiter}, {"b", delimiter}},
                                              {{"f", file("f.txt", "data" + delimiter)}}));
    ASSERT_TRUE(helper->error);
    // A refused build still leaves an error with a nonzero code, just as a failed connection does.
    EXPECT_NE(helper->error->code, 0);
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(platform::Log::shared().lines().size(), before + 1);
}

TEST_F(HttpHelperTest, TheUnsafeFileNameStaysOnOneLogLine) {
    // The path holds CR LF, and the log line naming it must hold neither, so the name cannot start
    // a log line of its own.
    const auto path = file("evil\r\nX-Injected: 1.jpg", "x");
    HttpHelper::buildPostRequestToURL("http://127.0.0.1:9/up", {}, {{"pic", path}});
    const auto lines = platform::Log::shared().lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos);
}

TEST_F(HttpHelperTest, TheFileNameIsThePathsLastComponent) {
    fs::create_directories(folder_ / "sub");
    const auto path = (folder_ / "sub" / "photo.jpg").string();
    std::ofstream(path) << "J";
    const auto request = HttpHelper::buildPostRequestToURL("http://127.0.0.1:9/up", {}, {{"pic", path}});
    // Only the last path component goes into filename, so the folder layout is never sent.
    EXPECT_NE(request.body.find("; filename=\"photo.jpg\"\r\n"), std::string::npos);
    EXPECT_EQ(request.body.find(folder_.string()), std::string::npos);
}

// --- Sending ---

TEST_F(HttpHelperTest, EachClassFormReachesTheServerAndAnswersTheBody) {
    // The class-level forms return the answer body directly; the requests below are checked in
    // send order.
    EXPECT_EQ(HttpHelper::Class::sendGetRequestToURL(echo(), {{"a", "1"}}), "answer");
    EXPECT_EQ(HttpHelper::Class::sendPostRequestToURL(echo(), {{"a", "1"}}), "answer");
    EXPECT_EQ(HttpHelper::Class::sendPostRequestToURL(echo(), {}, {{"f", file("f.txt", "data")}}), "answer");
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/echo?a=1");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, "a=1");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[2].header("Content-Type"), "multipart/form-data; boundary=" + B);
    // Content-Length must equal the size of the multipart body the server actually received.
    EXPECT_EQ(requests[2].header("Content-Length"), std::to_string(requests[2].body.size()));
    EXPECT_NE(requests[2].body.find("\r\n\r\ndata\r\n--" + B + "--\r\n"), std::string::npos);
}

TEST_F(HttpHelperTest, AsyncFormsDeliverOnTheMainThreadAfterRecordingTheOutcome) {
    std::vector<std::string> bodies;
    auto helper = HttpHelper::create();
    std::weak_ptr<HttpHelper> weak = helper;
    helper->sendAsyncPostRequestToURL(echo(), {{"k", "v"}}, [&, weak](const HttpResponse& response, const HttpData& data,
                                                                      const std::optional<HttpError>& error) {
        // Callbacks run on the main thread and only while idle() drains the loop, which is why
        // bodies is still empty before it.
        EXPECT_TRUE(platform::RunLoop::main().isMainThread());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode, 200);
        EXPECT_FALSE(error);
        // The helper has stored the response before calling back, so the instance and the callback
        // see the same outcome.
        const auto self = weak.lock();
        ASSERT_TRUE(self);
        EXPECT_EQ(self->response->statusCode, 200);
        bodies.push_back(data.value_or("none"));
    });
    // weak.expired() at the end checks that the helper is released once delivery is done.
    helper.reset();  // the send keeps the helper until delivery
    HttpHelper::Class::sendAsyncGetRequestToURL(echo(), {}, [&](const HttpResponse&, const HttpData& data, const auto&) {
        bodies.push_back(data.value_or("none"));
    });
    HttpHelper::Class::sendAsyncPostRequestToURL(echo(), {}, {{"f", file("g.txt", "G")}},
                                                 [&](const auto&, const HttpData& data, const auto&) {
                                                     bodies.push_back(data.value_or("none"));
                                                 });
    EXPECT_TRUE(bodies.empty());
    idle();
    EXPECT_EQ(bodies, (std::vector<std::string>{"answer", "answer", "answer"}));
    EXPECT_TRUE(weak.expired());
}

TEST_F(HttpHelperTest, AFailedSendAnswersNothingAndKeepsTheError) {
    // With this behaviour the server closes the connection instead of answering.
    server_.route("/closed", testsupport::Reply{.behaviour = testsupport::Behaviour::Close});
    auto helper = HttpHelper::create();
    EXPECT_FALSE(helper->sendGetRequestToURL(server_.url("/closed"), {}));
    ASSERT_TRUE(helper->error);
    EXPECT_NE(helper->error->code, 0);
    EXPECT_FALSE(helper->response);

    // A later successful send replaces both.
    EXPECT_EQ(helper->sendGetRequestToURL(echo(), {}), "answer");
    EXPECT_FALSE(helper->error);
    ASSERT_TRUE(helper->response);

    bool called = false;
    // The asynchronous form also records its error on the instance.
    helper->sendAsyncGetRequestToURL(server_.url("/closed"), {},
                                     [&](const HttpResponse&, const HttpData& data, const std::optional<HttpError>& e) {
                                         called = true;
                                         EXPECT_FALSE(data);
                                         EXPECT_TRUE(e);
                                     });
    idle();
    EXPECT_TRUE(called);
    EXPECT_TRUE(helper->error);
}

TEST_F(HttpHelperTest, AnAddressWithoutTargetFailsWithTheLoadingError) {
    auto helper = HttpHelper::create();
    // An address that cannot be parsed fails with a loading error before any request is made.
    EXPECT_FALSE(helper->sendPostRequestToURL("not an address", {}));
    ASSERT_TRUE(helper->error);
    EXPECT_NE(helper->error->code, 0);
    EXPECT_TRUE(server_.requests().empty());
}

// Only web addresses are sent (a local file is never read), and never to a host
// the shared cache's filter refuses, also at the end of a redirect: each fails
// with an error, never a 200 answer of the filter's one blank byte.
TEST_F(HttpHelperTest, RefusedAddressesFailWithAnError) {
    // The filtering cache becomes the shared URL cache; the domain list set in each case decides
    // which hosts it lets through.
    platform::net::UrlCache::setShared(std::make_shared<FilteredWebCache>(1024 * 1024, 0, std::nullopt));
    // localhost reaches the same server under a host name outside the list, so the redirect's
    // second hop is refused.
    const auto blockedHost = "http://localhost:" + std::to_string(server_.port()) + "/echo";
    server_.route("/away", testsupport::Reply{.status = 302, .headers = {{"Location", blockedHost}}});
    struct Case {
        std::string domains;
        std::string address;
        int code;
        std::size_t requestsEach;  // that reach the server: the allowed first hop only
    };
    // file and ftp addresses, with the scheme in either case, fail as unsupported; a host outside
    // the list, whether first or after the 302, fails as unavailable.
    const std::vector<Case> cases{{"127.0.0.1", "file:///etc/hostname", platform::net::kUnsupportedUrl, 0},
                                  {"127.0.0.1", "FILE:///etc/hostname", platform::net::kUnsupportedUrl, 0},
                                  {"127.0.0.1", "ftp://127.0.0.1:9/x", platform::net::kUnsupportedUrl, 0},
                                  {"example.org", echo(), platform::net::kResourceUnavailable, 0},
                                  {"127.0.0.1", server_.url("/away"), platform::net::kResourceUnavailable, 1}};
    std::size_t expectedRequests = 0;
    for (const auto& [domains, address, code, requestsEach] : cases) {
        web::replaceDomainList(domains);
        auto helper = HttpHelper::create();
        EXPECT_FALSE(helper->sendGetRequestToURL(address, {})) << address;
        ASSERT_TRUE(helper->error) << address;
        EXPECT_EQ(helper->error->code, code) << address;
        EXPECT_FALSE(helper->response);

        std::optional<HttpError> asyncError;
        HttpHelper::Class::sendAsyncPostRequestToURL(address, {}, [&](const auto&, const HttpData& data, const auto& e) {
            EXPECT_FALSE(data);
            asyncError = e;
        });
        idle();
        ASSERT_TRUE(asyncError) << address;
        EXPECT_EQ(asyncError->code, code) << address;
        // Each case sends twice, blocking and asynchronous, so the count grows by twice the
        // allowed first hops: only the redirect case adds 2.
        expectedRequests += 2 * requestsEach;
        EXPECT_EQ(server_.requests().size(), expectedRequests) << address;
    }
}

TEST_F(HttpHelperTest, HeaderValuesWithLineBreaksOrNulAreNeverSent) {
    // The NUL case needs the explicit length to keep its byte; setHeader accepts each value, but
    // sendRequest refuses to send it.
    for (const std::string& bad : {std::string("a\r\nX-Evil: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
        auto request = HttpHelper::buildPostRequestToURL(echo(), {{"a", "1"}});
        request.setHeader("X-Custom", bad);
        auto helper = HttpHelper::create();
        EXPECT_FALSE(helper->sendRequest(request));
        EXPECT_TRUE(helper->error);
    }
    EXPECT_TRUE(server_.requests().empty());
}

// --- The configurable instance ---

TEST_F(HttpHelperTest, ANewHelperWithOnlyAnAddressSendsAnEmptyFormPost) {
    // With only the address set, the helper sends a form POST with an empty body and
    // Content-Length 0.
    auto helper = HttpHelper::create();
    helper->url = echo();
    EXPECT_EQ(helper->send(), "answer");
    const auto request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.header("Content-Length"), "0");
}

struct MethodCase {
    std::string name;
    std::optional<std::string> method;
    std::string expectedMethod;  // empty: nothing is sent
};

class MethodTable : public HttpHelperTest, public ::testing::WithParamInterface<MethodCase> {};

// The method is upper-cased before comparing; any other method, or none, logs and sends nothing,
// and the asynchronous callback is never called.
TEST_P(MethodTable, MethodIsComparedInUpperCase) {
    auto helper = HttpHelper::create();
    helper->url = echo();
    helper->method = GetParam().method;
    helper->addValue("1", "a");
    bool called = false;
    // The same helper sends twice, blocking then asynchronous, so success means two requests.
    const auto data = helper->send();
    helper->sendAsync([&](const auto&, const auto&, const auto&) { called = true; });
    idle();
    if (GetParam().expectedMethod.empty()) {
        EXPECT_FALSE(data);
        EXPECT_FALSE(called);
        EXPECT_TRUE(server_.requests().empty());
        EXPECT_TRUE(logged("sendRequest error: unknown method: " + platform::describe(GetParam().method)));
        return;
    }
    EXPECT_EQ(data, "answer");
    EXPECT_TRUE(called);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, GetParam().expectedMethod);
        if (request.method == "GET") EXPECT_EQ(request.target, "/echo?a=1");
        else EXPECT_EQ(request.body, "a=1");
    }
}

INSTANTIATE_TEST_SUITE_P(Instance, MethodTable,
                         ::testing::Values(MethodCase{"LowerPost", "post", "POST"}, MethodCase{"MixedGet", "gEt", "GET"},
                                           MethodCase{"Put", "PUT", ""}, MethodCase{"Missing", std::nullopt, ""}),
                         [](const auto& info) { return info.param.name; });

// addFileName checks the method at the time of the call: the file added with no method set is kept
// and the one under "get" is refused, yet a send with that file still goes out as a multipart
// POST.
TEST_F(HttpHelperTest, FilesRefusedUnderGetButThoseAddedBeforeStillMakeAMultipartPost) {
    auto helper = HttpHelper::create();
    helper->url = echo();
    EXPECT_TRUE(helper->addFileName(file("a.txt", "A"), "first"));
    helper->method = "get";
    EXPECT_FALSE(helper->addFileName(file("b.txt", "B"), "second"));
    EXPECT_TRUE(logged("addFileName error: cannot send file with GET request"));
    EXPECT_EQ(helper->fileParams->size(), 1u);

    EXPECT_TRUE(helper->addValue("v", "field"));
    EXPECT_TRUE(helper->addValue("w", "field"));  // replaces
    // A missing value adds nothing and leaves the fields already there untouched.
    EXPECT_TRUE(helper->addValue(std::nullopt, "other"));
    EXPECT_EQ(helper->formParams, (HttpParams{{"field", "w"}}));

    EXPECT_EQ(helper->send(), "answer");
    const auto request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_NE(request.body.find("name=\"field\"\r\n\r\nw\r\n"), std::string::npos);
    EXPECT_NE(request.body.find("name=\"first\"; filename=\"a.txt\""), std::string::npos);
    EXPECT_EQ(helper->fileParams->size(), 1u);  // a send empties nothing
}

}  // namespace
