#include "Doubles.h"
#include "Thrown.h"
#include "WireFixture.h"

#include "vantra/NetRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantra::test {

namespace {

using kel::P;
using kel::String;
using testing::ElementsAre;
using testing::IsEmpty;
using testsupport::HttpRequest;
using testsupport::okResponse;
using testsupport::Script;

using WireResponse = Wire;
using WireRedirect = Wire;

TEST_F(WireResponse, GivesStatusHeadersLinesAndBody) {
    performAndGetBytes("HTTP/1.1 201 Created\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nX-Long: part one\r\n"
                       "\tpart two\r\nServer: s/1\r\nContent-Length: 4\r\n\r\nbody");
    EXPECT_EQ(request_->getHTTPStatusLine(), "HTTP/1.1 201 Created");
    EXPECT_EQ(request_->getResponseCode(), 201);
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{{"set-cookie", "a=1,b=2"},
                                                  {"x-long", "part one part two"},
                                                  {"server", "s/1"},
                                                  {"content-length", "4"}}));
    EXPECT_THAT(getResponseInfo(*request_),
                ElementsAre("HTTP/1.1 201 Created\r\n", "Set-Cookie: a=1\r\n", "Set-Cookie: b=2\r\n",
                            "X-Long: part one\r\n", "\tpart two\r\n", "Server: s/1\r\n",
                            "Content-Length: 4\r\n", "\r\n"));
    EXPECT_EQ(getBody(*request_), "body");
    EXPECT_EQ(request_->getDownloadSize(), 4);
    EXPECT_EQ(request_->getDownloadedBytes(), 4);
}

TEST_F(WireResponse, MayComeByteByByte) {
    server_.play(Script().expectRequest().sendInChunks(
        "HTTP/1.1 200 OK\r\nA: b\r\nContent-Length: 4\r\n\r\nbody", 1, std::chrono::milliseconds(0)));
    request_->perform();
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{{"a", "b"}, {"content-length", "4"}}));
    EXPECT_EQ(getBody(*request_), "body");
}

TEST_F(WireResponse, WithoutBodySucceeds) {
    performAndGetBytes("HTTP/1.1 204 No Content\r\n\r\n");
    EXPECT_EQ(request_->getHTTPStatusLine(), "HTTP/1.1 204 No Content");
    EXPECT_EQ(getBody(*request_), "");
}

TEST_F(WireResponse, InChunksHasABodyOfUnknownSizeAndTrailersOutsideTheMap) {
    performAndGetBytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                       "5\r\nfirst\r\n8\r\n, second\r\n0\r\nX-Trailer: t\r\n\r\n");
    EXPECT_EQ(getBody(*request_), "first, second");
    EXPECT_EQ(request_->getDownloadSize(), -1);
    EXPECT_EQ(request_->getDownloadedBytes(), 13);
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{{"transfer-encoding", "chunked"}}));
    EXPECT_THAT(getResponseInfo(*request_), testing::Contains("X-Trailer: t\r\n"));
}

TEST_F(WireResponse, MayEndWithTheConnection) {
    server_.play(Script().expectRequest().send("HTTP/1.0 200 OK\r\n\r\nall until the end").close());
    request_->perform();
    EXPECT_EQ(getBody(*request_), "all until the end");
    EXPECT_EQ(request_->getDownloadSize(), -1);
}

TEST_F(WireResponse, MayHaveInterimResponsesBefore) {
    performAndGetBytes(
        "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n" +
        okResponse("body", "A: b\r\n"));
    EXPECT_EQ(request_->getHTTPStatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{{"content-length", "4"}, {"a", "b"}}));
    EXPECT_THAT(getResponseInfo(*request_),
                ElementsAre("HTTP/1.1 103 Early Hints\r\n", "Link: </a>\r\n", "\r\n",
                            "HTTP/1.1 102 Processing\r\n", "X: y\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                            "Content-Length: 4\r\n", "A: b\r\n", "\r\n"));
    EXPECT_EQ(getBody(*request_), "body");
}

TEST_F(WireResponse, WithAHeaderLineThatIsNotUTF8KeepsAllHeaders) {
    const LogCapture log;
    performAndGetBytes("HTTP/1.1 200 OK\r\nA: before\r\nX-Name: gr\xFC\xDF"
                       "e\r\nB: nach hér\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{
                  {"a", "before"}, {"x-name", "grüße"}, {"b", "nach hér"}, {"content-length", "0"}}));
    EXPECT_THAT(log.getEntries(), IsEmpty());
}

TEST_F(WireResponse, WithAHeaderLineOf64KiBKeepsIt) {
    const std::string value(64U * 1024U, 'v');
    performAndGetBytes(okResponse("body", "X-Huge: " + value + "\r\n"));
    EXPECT_EQ(plain(request_->getResponseHeaderMap()).at("x-huge"), value);
    EXPECT_EQ(getBody(*request_), "body");
}

TEST_F(WireResponse, GoesToTheSinkWithStatusAndHeaders) {
    const P<CRecordingSink> sink = new CRecordingSink();
    request_->setReceiveDataSink(sink);
    performAndGetBytes(okResponse("body", "A: b\r\n"));
    EXPECT_EQ(sink->getBytes(), "body");
    for (const CRecordingSink::Block& block : sink->blocks) {
        EXPECT_EQ(block.httpStatusCode, 200);
        EXPECT_EQ(block.headers, (std::map<std::string, std::string>{{"content-length", "4"}, {"a", "b"}}));
    }
}

TEST_F(WireResponse, UpdatesTheServerRecord) {
    const P<CServerInfo> info = new CServerInfo();
    request_->setServerInfoToUpdate(info);
    performAndGetBytes(okResponse("body", "Server: DAV/2 Python/3.6\r\n"));
    EXPECT_EQ(info->getServerHeader(), "DAV/2 Python/3.6");
    EXPECT_TRUE(info->areGetRangesBroken());
}

TEST_F(WireResponse, WithAnErrorStatusRaisesItWithTheBodysMessage) {
    request_->setHTTPMethod("GET");
    const std::string url = server_.url("/path");
    EXPECT_EQ(thrownBy([&] {
                  performAndGetBytes(
                      "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 26\r\n\r\n"
                      "<html><p>Not here.</html>\n");
              }),
              curlError(CURLE_HTTP_RETURNED_ERROR, "",
                        {{"responseCodeDomain", "http"},
                         {"responseCode", "404"},
                         {"serverMessage", "Not here."},
                         {"httpStatusLine", "HTTP/1.1 404 Not Found"},
                         {"url", url},
                         {"httpMethod", "GET"}}));
}

// Redirects

TEST_F(WireRedirect, IsFollowedAndOnlyTheLastResponseRemains) {
    server_.play(
        Script()
            .expectRequest()
            .send("HTTP/1.1 302 Found\r\nLocation: /next\r\nA: first\r\nContent-Length: 8\r\n\r\nredirect")
            .expectRequest()
            .send(okResponse("final", "B: last\r\n")));
    request_->perform();
    EXPECT_EQ(request_->getHTTPStatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{{"content-length", "5"}, {"b", "last"}}));
    EXPECT_EQ(getBody(*request_), "final");
    EXPECT_THAT(getResponseInfo(*request_),
                ElementsAre("HTTP/1.1 302 Found\r\n", "Location: /next\r\n", "A: first\r\n",
                            "Content-Length: 8\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n",
                            "B: last\r\n", "\r\n"));
    EXPECT_EQ(server_.requests().at(1).startLine, "GET /next HTTP/1.1");
}

TEST_F(WireRedirect, IsAnErrorWhenItIsNotFollowed) {
    request_->setFollowRedirects(false);
    const std::string url = server_.url("/path");
    EXPECT_EQ(thrownBy([&] {
                  performAndGetBytes(
                      "HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 4\r\n\r\nmove");
              }),
              curlError(CURLE_HTTP_RETURNED_ERROR, "",
                        {{"responseCodeDomain", "http"},
                         {"responseCode", "302"},
                         {"serverMessage", "move"},
                         {"httpStatusLine", "HTTP/1.1 302 Found"},
                         {"url", url}}));
}

/// Plays a redirect of a request with a body, and gives the start lines and bodies that the server received.
class WirePostRedirect : public Wire {
protected:
    WirePostRedirect() { request_->setCustomHTTPHeaders(makeHeadersWithoutExpect()); }

    std::vector<std::string> performRedirected(const std::string& statusLine) {
        server_.play(Script()
                         .expectRequest()
                         .send(statusLine + "\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n")
                         .expectRequest()
                         .send(okResponse("final", "Connection: close\r\n")));
        request_->perform();
        std::vector<std::string> requests;
        for (const HttpRequest& request : server_.requests()) {
            requests.push_back(request.startLine + ": " + request.body);
        }
        return requests;
    }
};

TEST_F(WirePostRedirect, MakesA302AGet) {
    request_->setHTTPMethod("POST");
    request_->setSendDataAsUTF8("data");
    EXPECT_THAT(performRedirected("HTTP/1.1 302 Found"),
                ElementsAre("POST /path HTTP/1.1: data", "GET /next HTTP/1.1: "));
}

TEST_F(WirePostRedirect, KeepsThePostWhereAsked) {
    for (const char* statusLine : {"HTTP/1.1 301 Moved", "HTTP/1.1 302 Found", "HTTP/1.1 303 See"}) {
        const std::size_t before = server_.requests().size();
        request_->setHTTPMethod("POST");
        request_->setSendDataAsUTF8("data");
        request_->setKeepPostOnRedirect(true);
        std::vector<std::string> requests = performRedirected(statusLine);
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_THAT(requests, ElementsAre("POST /path HTTP/1.1: data", "POST /next HTTP/1.1: data"))
            << statusLine;
        request_->reset();
        request_->setURL(String(server_.url("/path")));
        request_->setCustomHTTPHeaders(makeHeadersWithoutExpect());
    }
}

TEST_F(WirePostRedirect, RewindsTheSourceOfA307) {
    request_->setHTTPMethod("POST");
    const P<CRecordingSource> source = new CRecordingSource("data");
    request_->setSendDataSource(source);
    request_->setSendDataSize(4);
    EXPECT_THAT(performRedirected("HTTP/1.1 307 Temporary Redirect"),
                ElementsAre("POST /path HTTP/1.1: data", "POST /next HTTP/1.1: data"));
    EXPECT_THAT(source->takeCalls(), testing::Contains("seek 0").Times(1));
}

TEST_F(WirePostRedirect, SendsThePutAgainFromItsStart) {
    request_->setHTTPMethod("PUT");
    request_->setSendDataAsUTF8("data");
    EXPECT_THAT(performRedirected("HTTP/1.1 308 Permanent Redirect"),
                ElementsAre("PUT /path HTTP/1.1: data", "PUT /next HTTP/1.1: data"));
}

// Authentication

using WireAuthentication = Wire;

TEST_F(WireAuthentication, HandsOnlyTheFinalResponseToTheSink) {
    request_->setHTTPAuthMethods(static_cast<unsigned int>(CURLAUTH_ANY));
    request_->setUserName("user");
    request_->setUserPassword("pass");
    const P<CRecordingSink> sink = new CRecordingSink();
    request_->setReceiveDataSink(sink);
    server_.play(Script()
                     .expectRequest()
                     .send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                           "Content-Length: 6\r\n\r\ndenied")
                     .expectRequest()
                     .send(okResponse("answer", "A: b\r\n")));
    request_->perform();
    EXPECT_EQ(sink->getBytes(), "answer");
    for (const CRecordingSink::Block& block : sink->blocks) EXPECT_EQ(block.httpStatusCode, 200);
    EXPECT_EQ(plain(request_->getResponseHeaderMap()),
              (std::map<std::string, std::string>{{"content-length", "6"}, {"a", "b"}}));
    EXPECT_EQ(server_.requests().at(0).header("Authorization"), std::nullopt);
    EXPECT_EQ(server_.requests().at(1).header("Authorization"), "Basic dXNlcjpwYXNz");
}

TEST_F(WireAuthentication, ThatIsRefusedRaisesTheStatusWithTheServersMessage) {
    request_->setUserName("user");
    request_->setUserPassword("wrong");
    const std::string url = server_.url("/path");
    EXPECT_EQ(thrownBy([&] {
                  performAndGetBytes("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
                                     "Content-Length: 6\r\n\r\ndenied");
              }),
              curlError(CURLE_HTTP_RETURNED_ERROR, "",
                        {{"responseCodeDomain", "http"},
                         {"responseCode", "401"},
                         {"serverMessage", "denied"},
                         {"httpStatusLine", "HTTP/1.1 401 Unauthorized"},
                         {"url", url}}));
}

// The log of a transfer by libcurl itself

TEST_F(Wire, LogsTheConversationWithoutCredentials) {
    request_->setVerbose(true);
    request_->setHTTPMethod("GET");
    request_->setUserName("user");
    request_->setUserPassword("pass");
    performAndGetBytes(okResponse("body", "X-Echo: Authorization: Basic dXNlcjpwYXNz\r\n"));

    std::vector<std::string> conversation;
    const P<kel::CXMLElement> log = request_->getVerboseOutput(1000);
    for (const P<kel::CXMLElement>& message : log->getChildren()) {
        if (message->getName() == "info") continue;
        conversation.push_back(message->getName().toUTF8() + " " + message->getAttribute("type").toUTF8() +
                               " " + message->getText().toUTF8());
    }
    EXPECT_THAT(conversation,
                ElementsAre("send header GET /path HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(server_.port()) + "\r\nAuthorization: ~stripped~\nAccept: */*",
                            "receive header HTTP/1.1 200 OK", "receive header Content-Length: 4",
                            "receive header X-Echo: Authorization: ~stripped~", "receive header ",
                            "receive data body"));
    EXPECT_FALSE(log->toXML().contains("dXNlcjpwYXNz"));
    EXPECT_FALSE(log->toXML().contains("pass"));
}

TEST_F(Wire, LogsAConversationWithAProxyWithoutCredentials) {
    request_->setVerbose(true);
    request_->setProxy(String("http://user:pass@127.0.0.1:" + std::to_string(server_.port())));
    request_->setURL("http://example.invalid/path");
    performAndGetBytes();
    EXPECT_EQ(server_.requests().at(0).header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_FALSE(request_->getVerboseOutput(1000)->toXML().contains("dXNlcjpwYXNz"));
    EXPECT_TRUE(request_->getVerboseOutput(1000)->toXML().contains("Proxy-Authorization: ~stripped~"));
}

TEST_F(Wire, LogsSizesOfAPutAndThenTheContentOfAGet) {
    request_->setVerbose(true);
    const auto getBodies = [&] {
        std::vector<std::string> bodies;
        const P<kel::CXMLElement> log = request_->getVerboseOutput(1000);
        for (const P<kel::CXMLElement>& message : log->getChildren()) {
            if (message->getAttribute("type") != "data") continue;
            bodies.push_back(message->getName().toUTF8() + " " + message->getAttribute("bytes").toUTF8() +
                             " " + message->getText().toUTF8());
        }
        return bodies;
    };
    request_->setHTTPMethod("PUT");
    request_->setSendDataAsUTF8("data");
    performAndGetBytes(okResponse("stored"));
    EXPECT_THAT(getBodies(), ElementsAre("send 4 ~stripped~", "receive 6 ~stripped~"));
    request_->setHTTPMethod("GET");
    performAndGetBytes(okResponse("stored"));
    EXPECT_THAT(getBodies(), ElementsAre("receive 6 stored"));
}

} // namespace

} // namespace vantra::test
