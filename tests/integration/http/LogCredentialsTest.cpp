#include "BigFileSource.h"
#include "WebServer.h"

#include "support/HttpbinServer.h"
#include "support/ScriptedServer.h"
#include "support/TinyproxyServer.h"

#include <gmock/gmock.h>

#include <map>
#include <regex>

using kel::P;
using kel::String;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testsupport::NginxServer;
using testsupport::Script;
using testsupport::ScriptedServer;
using vantra::CNetRequest;

namespace {

constexpr unsigned int all = 1000000;

P<CNetRequest> makeLoggedRequest(const std::string& url) {
    P<CNetRequest> request = makeRequest(url);
    request->setVerbose(true);
    request->setVerboseSettings(CNetRequest::VerboseLogDataContent, CNetRequest::VerboseLogDataSize);
    return request;
}

void setLogin(CNetRequest& request, unsigned long methods) {
    request.setHTTPAuthMethods(static_cast<unsigned int>(methods));
    request.setUserName("user");
    request.setUserPassword("secret");
}

std::string getLog(const CNetRequest& request) { return request.getVerboseOutput(all)->toXML().toUTF8(); }

/// What follows each "authorization:" of a log up to the end of the line.
std::vector<std::string> getAuthorizations(const std::string& log) {
    static const std::regex pattern("authorization:([^\n<]*)", std::regex::icase);
    std::vector<std::string> values;
    for (std::sregex_iterator found(log.begin(), log.end(), pattern), end; found != end; ++found)
        values.push_back((*found)[1]);
    return values;
}

/// Nothing that a login by "user" and "secret" consists of.
void expectNoCredentials(const std::string& log) {
    for (const char* const credential : {"secret", "dXNlcjpzZWNyZXQ=", "c2VjcmV0", "AHVzZXIAc2VjcmV0"})
        EXPECT_THAT(log, Not(HasSubstr(credential)));
    EXPECT_THAT(getAuthorizations(log), Each(std::string(" ~stripped~")));
}

class LogCredentials : public OverHTTPAndHTTPS {};

INSTANTIATE_TEST_SUITE_P(Scheme, LogCredentials, testing::Values("HTTP", "HTTPS"),
                         [](const auto& scheme) { return std::string(scheme.param); });

TEST_P(LogCredentials, OfBasicAuthenticationAreNotShown) {
    const P<CNetRequest> request = makeLoggedRequest(url("/basic/hello.txt"));
    setLogin(*request, CURLAUTH_BASIC);
    webServer().clearAccessLog();
    EXPECT_EQ(performForBody(*request), NginxServer::helloContent());
    EXPECT_EQ(webServer().accessLog().back().authorization, "Basic dXNlcjpzZWNyZXQ=");
    expectNoCredentials(getLog(*request));
    EXPECT_THAT(getAuthorizations(getLog(*request)), Not(IsEmpty()));
}

TEST_P(LogCredentials, OfAChosenMethodAreNotShown) {
    const P<CNetRequest> request = makeLoggedRequest(url("/basic/hello.txt"));
    setLogin(*request, CURLAUTH_ANY);
    EXPECT_EQ(performForBody(*request), NginxServer::helloContent());
    expectNoCredentials(getLog(*request));
    EXPECT_THAT(getAuthorizations(getLog(*request)), Not(IsEmpty()));
}

TEST_P(LogCredentials, OfABearerTokenAreNotShown) {
    const P<CNetRequest> request = makeLoggedRequest(url("/hello.txt"));
    request->setHTTPAuthMethods(CURLAUTH_BEARER);
    request->setOptionString(CURLOPT_XOAUTH2_BEARER, "token-that-is-secret");
    webServer().clearAccessLog();
    request->perform();
    EXPECT_EQ(webServer().accessLog().back().authorization, "Bearer token-that-is-secret");
    expectNoCredentials(getLog(*request));
}

TEST_P(LogCredentials, OfACustomHeaderAreNotShown) {
    const P<CNetRequest> request = makeLoggedRequest(url("/hello.txt"));
    const P<vantra::CNetHeaders> headers = new vantra::CNetHeaders();
    headers->add("authorization", "AWS key:c2VjcmV0");
    request->setCustomHTTPHeaders(headers);
    webServer().clearAccessLog();
    request->perform();
    EXPECT_EQ(webServer().accessLog().back().authorization, "AWS key:c2VjcmV0");
    expectNoCredentials(getLog(*request));
}

TEST_P(LogCredentials, OfAProxyAreNotShown) {
    testsupport::TinyproxyOptions options;
    options.userName = "user";
    options.password = "secret";
    const testsupport::TinyproxyServer proxy(options);
    const P<CNetRequest> request = makeLoggedRequest(url("/hello.txt"));
    request->setProxy(String::fromUTF8(proxy.url()));
    request->setOptionString(CURLOPT_PROXYUSERNAME, "user");
    request->setOptionString(CURLOPT_PROXYPASSWORD, "secret");
    EXPECT_EQ(performForBody(*request), NginxServer::helloContent());
    expectNoCredentials(getLog(*request));
    EXPECT_THAT(getLog(*request), HasSubstr("Proxy-Authorization: ~stripped~\n"));
}

TEST_P(LogCredentials, OfProxyAndServerAtOnceAreNotShown) {
    testsupport::TinyproxyOptions options;
    options.userName = "user";
    options.password = "secret";
    const testsupport::TinyproxyServer proxy(options);
    const P<CNetRequest> request = makeLoggedRequest(url("/basic/hello.txt"));
    setLogin(*request, CURLAUTH_BASIC);
    request->setProxy(String::fromUTF8("http://user:secret@127.0.0.1:" + std::to_string(proxy.port())));
    EXPECT_EQ(performForBody(*request), NginxServer::helloContent());
    expectNoCredentials(getLog(*request));
    EXPECT_GE(getAuthorizations(getLog(*request)).size(), 2U);
}

class LogCredentialsOfDigest : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Algorithm, LogCredentialsOfDigest, testing::Values("MD5", "SHA-256"),
                         [](const auto& algorithm) {
                             return algorithm.param == std::string_view("MD5") ? "MD5" : "SHA256";
                         });

TEST_P(LogCredentialsOfDigest, AreNotShown) {
    static const testsupport::HttpbinServer server;
    const P<CNetRequest> request = makeLoggedRequest("http://unused/");
    // The path of this server holds the password, so that it is not looked for.
    request->setURL(
        String::fromUTF8(server.url("/digest-auth/auth/user/password/" + std::string(GetParam()))));
    setLogin(*request, CURLAUTH_DIGEST);
    request->setUserPassword("password");
    EXPECT_THAT(performForBody(*request), HasSubstr("\"authenticated\":true"));
    const std::string log = getLog(*request);
    EXPECT_THAT(getAuthorizations(log), SizeIs(1));
    EXPECT_THAT(getAuthorizations(log), Each(std::string(" ~stripped~")));
    for (const char* const part : {"response=", "cnonce=", "username="})
        EXPECT_THAT(log, Not(HasSubstr(part)));
}

TEST(LogCredentialsAtAProxy, OfDigestAreNotShown) {
    ScriptedServer server;
    server.play(
        Script()
            .expectRequest()
            .send("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Digest realm=\"r\", "
                  "nonce=\"n\", qop=\"auth\"\r\nContent-Length: 0\r\n\r\n")
            .expectRequest()
            .send(testsupport::okResponse("in")));
    P<CNetRequest> request = makeLoggedRequest("http://example.invalid/");
    request->setProxy(String::fromUTF8(server.url()));
    request->setOptionInt64(CURLOPT_PROXYAUTH, static_cast<kel::int64>(CURLAUTH_DIGEST));
    request->setOptionString(CURLOPT_PROXYUSERPWD, "user:secret");
    EXPECT_EQ(performForBody(*request), "in");
    EXPECT_THAT(server.requests().back().header("Proxy-Authorization").value_or(""),
                testing::StartsWith("Digest username=\"user\""));
    const std::string log = getLog(*request);
    expectNoCredentials(log);
    EXPECT_THAT(log, Not(HasSubstr("response=")));
    request = nullptr;
    EXPECT_THAT(server.finish(), IsEmpty());
}

/// The texts of what a transfer sent, body aside.
std::vector<std::string> getSentLines(const CNetRequest& request) {
    std::vector<std::string> lines;
    const P<kel::CXMLElement> log = request.getVerboseOutput(all);
    for (const P<kel::CXMLElement>& message : log->getChildren()) {
        if (message->getName() == "send" && message->getAttribute("type") == "header")
            lines.push_back(message->getText().toUTF8());
    }
    return lines;
}

TEST(LogCredentialsOfARequestSentInPieces, AreNotShown) {
    const P<CNetRequest> request =
        makeLoggedRequest(NginxServer::httpsUrl(webServer().ports().https1, "/hello.txt"));
    // Over TLS libcurl sends no more at once than this buffer holds, whose end lies in the credentials.
    request->setOptionInt(CURLOPT_UPLOAD_BUFFERSIZE, 16384);
    std::string credentials;
    while (credentials.size() < 7000) credentials += "c2VjcmV0";
    const P<vantra::CNetHeaders> headers = new vantra::CNetHeaders();
    headers->add("X-First", String::fromLatin1(std::string(6000, 'x')));
    headers->add("X-Second", String::fromLatin1(std::string(6000, 'x')));
    headers->add("Authorization", String::fromLatin1(credentials));
    request->setCustomHTTPHeaders(headers);
    webServer().clearAccessLog();
    EXPECT_EQ(performForBody(*request), NginxServer::helloContent());
    EXPECT_EQ(webServer().accessLog().back().authorization, credentials);
    EXPECT_THAT(getSentLines(*request), SizeIs(2)) << "The request was not sent in two pieces.";
    expectNoCredentials(getLog(*request));
}

TEST(LogCredentialsOfFTP, AreNotShown) {
    ScriptedServer server;
    server.play(Script()
                    .send("220 ready\r\n")
                    .expectLine("USER user")
                    .send("331 password, please\r\n")
                    .expectLine("PASS secret")
                    .send("332 account, please\r\n")
                    .expectLine("ACCT c2VjcmV0")
                    .send("230 in\r\n")
                    .expectLine("PWD")
                    .send("257 \"/\" is here\r\n")
                    .expectLine("QUIT")
                    .send("221 bye\r\n"));
    P<CNetRequest> request = makeLoggedRequest("ftp://127.0.0.1:" + std::to_string(server.port()) + "/");
    request->setUserName("user");
    request->setUserPassword("secret");
    request->setOptionString(CURLOPT_FTP_ACCOUNT, "c2VjcmV0");
    request->setOptionInt(CURLOPT_NOBODY, 1);
    request->perform();
    expectNoCredentials(getLog(*request));
    EXPECT_THAT(getSentLines(*request),
                testing::ElementsAre("USER user", "PASS ~stripped~", "ACCT ~stripped~", "PWD"));
    request = nullptr;
    EXPECT_THAT(server.finish(), IsEmpty());
}

/// What the server says of its logins, how it goes, and what the log shows of it.
struct MailLogin {
    const char* name;
    const char* mechanism;
    Script exchange;
    std::vector<std::string> shown;
};

std::vector<MailLogin> getMailLogins() {
    return {
        {"Plain",
         "PLAIN",
         Script().expectLine("AUTH PLAIN").send("334 \r\n").expectLine("AHVzZXIAc2VjcmV0").send("235 in\r\n"),
         {"AUTH PLAIN", "~stripped~"}},
        {"Login",
         "LOGIN",
         Script()
             .expectLine("AUTH LOGIN")
             .send("334 VXNlcm5hbWU6\r\n")
             .expectLine("dXNlcg==")
             .send("334 UGFzc3dvcmQ6\r\n")
             .expectLine("c2VjcmV0")
             .send("235 in\r\n"),
         {"AUTH LOGIN", "~stripped~", "~stripped~"}},
        {"CramMD5",
         "CRAM-MD5",
         Script()
             .expectLine("AUTH CRAM-MD5")
             .send("334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n")
             .expectAnyLine()
             .send("235 in\r\n"),
         {"AUTH CRAM-MD5", "~stripped~"}}};
}

TEST(LogCredentialsOfSMTP, AreNotShown) {
    for (const MailLogin& login : getMailLogins()) {
        ScriptedServer server;
        Script script;
        script.send("220 mail.example\r\n")
            .expectLine("EHLO client")
            .send("250-mail.example\r\n250 AUTH " + std::string(login.mechanism) + "\r\n");
        script.then("logs in", [exchange = login.exchange](testsupport::ScriptedConnection& connection) {
            exchange.playOn(connection, [](const std::string&) {});
        });
        script.expectLine("MAIL FROM:<a@example.org>")
            .send("250 fine\r\n")
            .expectLine("RCPT TO:<b@example.org>")
            .send("250 fine\r\n")
            .expectLine("DATA")
            .send("354 go on\r\n")
            .expectUntil("\r\n.\r\n")
            .send("250 taken\r\n")
            .expectLine("QUIT")
            .send("221 bye\r\n");
        server.play(script);
        P<CNetRequest> request =
            makeLoggedRequest("smtp://127.0.0.1:" + std::to_string(server.port()) + "/client");
        request->setUserName("user");
        request->setUserPassword("secret");
        request->setUpload(true);
        request->setSendDataAsUTF8("Subject: AUTH PLAIN\r\n\r\nPASS the parcel\r\n");
        request->setOptionString(CURLOPT_MAIL_FROM, "a@example.org");
        curl_slist* const recipients = curl_slist_append(nullptr, "b@example.org");
        request->setOptionPtr(CURLOPT_MAIL_RCPT, recipients);
        request->perform();
        expectNoCredentials(getLog(*request));
        std::vector<std::string> expected{"EHLO client"};
        expected.insert(expected.end(), login.shown.begin(), login.shown.end());
        for (const char* const command : {"MAIL FROM:<a@example.org>", "RCPT TO:<b@example.org>", "DATA"})
            expected.emplace_back(command);
        EXPECT_EQ(getSentLines(*request), expected) << login.name;
        EXPECT_THAT(getLog(*request), HasSubstr("PASS%20the%20parcel"));
        request = nullptr;
        EXPECT_THAT(server.finish(), IsEmpty()) << login.name;
        curl_slist_free_all(recipients);
    }
}

} // namespace
